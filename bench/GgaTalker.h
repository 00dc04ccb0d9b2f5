#pragma once

#include "PtyPair.h"

#include <QByteArrayView>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace bench {

// A receiver's talk: a GGA sentence a second into the pseudo-terminal's master side, from the
// moment it is made until it is destroyed.
class GgaTalker
{
public:
    explicit GgaTalker(test::PtyPair& receiver)
        : m_thread([this, &receiver] {
              static const char sentence[] = "$GPGGA,120000.00,4807.0380000,N,01131.0000000,E,4,14,0.8,"
                                             "545.400,M,0.000,M,1.0,2345*7A\r\n";
              std::unique_lock lock(m_mutex);
              while (!m_stop) {
                  receiver.Send(QByteArrayView(sentence, sizeof sentence - 1));
                  m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; });
              }
          })
    {
    }

    ~GgaTalker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    GgaTalker(const GgaTalker&) = delete;
    GgaTalker& operator=(const GgaTalker&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace bench

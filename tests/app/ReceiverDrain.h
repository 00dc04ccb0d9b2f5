#pragma once

#include "PtyPair.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace test {

// Reads on the receiver's side of a pseudo-terminal for as long as it lives, so that the port
// never waits for room while the window goes on, and keeps what came.
class ReceiverDrain
{
public:
    explicit ReceiverDrain(PtyPair& receiver)
        : m_thread([this, &receiver] {
              while (!m_stop) {
                  const QByteArray bytes = receiver.ReceiveAvailable(std::chrono::milliseconds(20));
                  std::lock_guard lock(m_lock);
                  m_received += bytes;
              }
          })
    {
    }
    ~ReceiverDrain()
    {
        m_stop = true;
        m_thread.join();
    }

    ReceiverDrain(const ReceiverDrain&) = delete;
    ReceiverDrain& operator=(const ReceiverDrain&) = delete;

    QByteArray Received() const
    {
        std::lock_guard lock(m_lock);
        return m_received;
    }

private:
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    QByteArray m_received;
    std::thread m_thread;
};

} // namespace test

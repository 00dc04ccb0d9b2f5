#include "platform/MessageWorker.h"

#include "WaitFor.h"
#include "platform/PostedMessage.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kMessage = 1076;

// What a receiver saw of each message: its tag, and whether it came on the receiver's thread
// while no other message was being handled.
struct Seen
{
    quint64 tag;
    bool rightThread;
    bool alone;
};

class Recorder
{
public:
    void Handle(quint64 tag, const QThread* expectedThread)
    {
        const bool alone = m_inside.fetch_add(1) == 0;
        std::this_thread::yield();
        {
            std::lock_guard lock(m_mutex);
            m_seen.push_back({tag, QThread::currentThread() == expectedThread, alone});
        }
        m_inside.fetch_sub(1);
    }

    std::vector<Seen> Seen_()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::atomic<int> m_inside{0};
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

class RecordingWorker : public platform::MessageWorker
{
public:
    RecordingWorker() : MessageWorker(QStringLiteral("Recording")) {}
    Recorder recorder;

private:
    void OnMessage(int message, quint64 tag) override
    {
        if (message == kMessage) {
            recorder.Handle(tag, Thread());
        }
    }
};

class RecordingWindow : public QObject
{
public:
    Recorder recorder;

protected:
    bool event(QEvent* event) override
    {
        if (const auto* message = platform::AsPostedMessage(this, event)) {
            recorder.Handle(message->tag(), thread());
            return true;
        }
        return QObject::event(event);
    }
};

// Several threads post numbered messages; the numbers are drawn under the same lock as the post,
// so the posting order is the order of the numbers.
void PostFromThreads(QObject* receiver, int threads, int perThread)
{
    std::mutex order;
    quint64 next = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                std::lock_guard lock(order);
                platform::Post(receiver, kMessage, next++);
            }
        });
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
}

void ExpectInPostingOrderOnItsThread(const std::vector<Seen>& seen, size_t count)
{
    ASSERT_EQ(seen.size(), count);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].tag, i);
        EXPECT_TRUE(seen[i].rightThread) << "message " << i;
        EXPECT_TRUE(seen[i].alone) << "message " << i;
    }
}

constexpr int kThreads = 4;
constexpr int kPerThread = 250;
constexpr size_t kTotal = kThreads * kPerThread;

TEST(MessageWorkerTest, WorkerHandlesMessagesFromManyThreadsInPostingOrder)
{
    RecordingWorker worker;
    worker.Start();
    PostFromThreads(&worker, kThreads, kPerThread);
    ASSERT_TRUE(test::WaitFor([&] { return worker.recorder.Seen_().size() == kTotal; }));
    worker.Stop();
    ExpectInPostingOrderOnItsThread(worker.recorder.Seen_(), kTotal);
}

TEST(MessageWorkerTest, WindowHandlesMessagesFromManyThreadsInPostingOrder)
{
    RecordingWindow window;
    PostFromThreads(&window, kThreads, kPerThread);
    ASSERT_TRUE(test::WaitFor([&] { return window.recorder.Seen_().size() == kTotal; }));
    ExpectInPostingOrderOnItsThread(window.recorder.Seen_(), kTotal);
}

TEST(MessageWorkerTest, MessagesPostedBeforeStartWaitForTheLoop)
{
    RecordingWorker worker;
    platform::Post(&worker, kMessage, 0);
    platform::Post(&worker, kMessage, 1);
    EXPECT_TRUE(worker.recorder.Seen_().empty());
    worker.Start();
    ASSERT_TRUE(test::WaitFor([&] { return worker.recorder.Seen_().size() == 2; }));
    worker.Stop();
    ExpectInPostingOrderOnItsThread(worker.recorder.Seen_(), 2);
}

} // namespace

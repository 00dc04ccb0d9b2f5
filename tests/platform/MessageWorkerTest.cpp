#include "platform/MessageWorker.h"

#include "WaitFor.h"
#include "platform/PostedMessage.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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

// The start does not wait for the threads: what is posted while they come up is handled, and a
// stop that comes before a loop runs still ends its thread.
TEST(MessageWorkerTest, WorkersStartedTogetherTakeMessagesAndStopAtOnce)
{
    RecordingWorker first;
    RecordingWorker second;
    platform::MessageWorker::StartAll({&first, &second});
    platform::Post(&second, kMessage, 0);
    platform::Post(&first, kMessage, 0);
    ASSERT_TRUE(test::WaitFor(
        [&] { return first.recorder.Seen_().size() == 1 && second.recorder.Seen_().size() == 1; }));
    first.Stop();
    second.Stop();
    ExpectInPostingOrderOnItsThread(first.recorder.Seen_(), 1);
    ExpectInPostingOrderOnItsThread(second.recorder.Seen_(), 1);

    RecordingWorker stoppedAtOnce;
    stoppedAtOnce.Start();
    stoppedAtOnce.Stop();
    EXPECT_FALSE(stoppedAtOnce.IsRunning());
}

// A worker whose handler is given by the test, and which counts the messages that came through
// its loop rather than as a step that went on at once.
class ChainWorker : public platform::MessageWorker
{
public:
    using Step = std::function<void(ChainWorker& worker, quint64 tag)>;

    explicit ChainWorker(Step step) : MessageWorker(QStringLiteral("Chain")), m_step(std::move(step)) {}

    using MessageWorker::Continue;

    std::vector<quint64> Handled()
    {
        std::lock_guard lock(m_mutex);
        return m_handled;
    }
    int ThroughTheLoop() const { return m_throughTheLoop; }

private:
    void OnMessage(int, quint64 tag) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_handled.push_back(tag);
        }
        m_step(*this, tag);
    }

    bool event(QEvent* event) override
    {
        if (event->type() == static_cast<QEvent::Type>(kMessage)) {
            ++m_throughTheLoop;
        }
        return MessageWorker::event(event);
    }

    Step m_step;
    std::mutex m_mutex;
    std::vector<quint64> m_handled;
    std::atomic<int> m_throughTheLoop{0};
};

constexpr quint64 kOutside = 1000000;

// A chain that nothing interrupts goes on without the loop, and without the stack growing with
// it (a hundred thousand nested handlers would overflow it).
TEST(MessageWorkerTest, ContinuedStepsGoOnWithoutTheLoop)
{
    constexpr quint64 kSteps = 100000;
    ChainWorker worker([](ChainWorker& self, quint64 tag) {
        if (tag + 1 < kSteps) {
            self.Continue(kMessage, tag + 1);
        }
    });
    worker.Start();
    platform::Post(&worker, kMessage, 0);
    ASSERT_TRUE(test::WaitFor([&] { return worker.Handled().size() == kSteps; }));
    worker.Stop();
    const std::vector<quint64> handled = worker.Handled();
    for (quint64 i = 0; i < kSteps; ++i) {
        ASSERT_EQ(handled[i], i);
    }
    EXPECT_EQ(worker.ThroughTheLoop(), 1);
}

struct WaitingCase
{
    const char* name;
    int steps; // continued by the first handler, after it posted the outside message
};

void PrintTo(const WaitingCase& c, std::ostream* out)
{
    *out << c.name;
}

class ContinueBehindWaitingTest : public ::testing::TestWithParam<WaitingCase>
{
};

// What was posted before a step goes on comes first, as it would for a step that was posted; two
// steps of one handler keep their order.
TEST_P(ContinueBehindWaitingTest, WaitingMessagesComeFirst)
{
    const int steps = GetParam().steps;
    ChainWorker worker([steps](ChainWorker& self, quint64 tag) {
        if (tag != 0) {
            return;
        }
        platform::Post(&self, kMessage, kOutside);
        for (int step = 1; step <= steps; ++step) {
            self.Continue(kMessage, static_cast<quint64>(step));
        }
    });
    worker.Start();
    platform::Post(&worker, kMessage, 0);
    const size_t total = 2 + static_cast<size_t>(steps);
    ASSERT_TRUE(test::WaitFor([&] { return worker.Handled().size() == total; }));
    worker.Stop();
    std::vector<quint64> expected{0, kOutside};
    for (int step = 1; step <= steps; ++step) {
        expected.push_back(static_cast<quint64>(step));
    }
    EXPECT_EQ(worker.Handled(), expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, ContinueBehindWaitingTest,
                         ::testing::Values(WaitingCase{"OneStep", 1}, WaitingCase{"TwoSteps", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A chain that never ends by itself lets the worker stop.
TEST(MessageWorkerTest, StopEndsAnEndlessChain)
{
    ChainWorker worker([](ChainWorker& self, quint64 tag) { self.Continue(kMessage, tag + 1); });
    worker.Start();
    platform::Post(&worker, kMessage, 0);
    ASSERT_TRUE(test::WaitFor([&] { return worker.Handled().size() > 1000; }));
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
}

} // namespace

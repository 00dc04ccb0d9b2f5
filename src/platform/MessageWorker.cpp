#include "MessageWorker.h"

#include "PostedMessage.h"
#include "ThreadSanitizer.h"

#include <future>
#include <utility>
#include <vector>

namespace platform {

MessageWorker::MessageWorker(const QString& name)
{
    m_thread.setObjectName(name);
    moveToThread(&m_thread);
    // Whatever the thread did happens before the owner's return from Stop().
    connect(
        &m_thread, &QThread::finished, this, [this] { CORVANE_TSAN_RELEASE(&m_thread); },
        Qt::DirectConnection);
}

MessageWorker::~MessageWorker()
{
    Stop();
}

void MessageWorker::Start()
{
    StartAll({this});
}

void MessageWorker::StartAll(std::initializer_list<MessageWorker*> workers)
{
    for (MessageWorker* worker : workers) {
        worker->m_stopping = false;
    }
#if defined(__SANITIZE_THREAD__)
    // Qt hands each thread's event dispatcher to the threads that post to it with an acquire and a
    // release of its own, so a message may be posted at once, and one posted before the loop runs
    // waits in the queue. ThreadSanitizer does not see that hand-over inside Qt: here the start
    // waits until each thread has made its dispatcher, so that everything made there happens
    // before the first wake-up of its loop by another thread.
    std::vector<std::promise<void>> started(workers.size());
    std::vector<QMetaObject::Connection> connections;
    std::size_t i = 0;
    for (MessageWorker* worker : workers) {
        std::promise<void>* promise = &started[i++];
        connections.push_back(connect(
            &worker->m_thread, &QThread::started, worker,
            [promise] {
                CORVANE_TSAN_RELEASE(promise);
                promise->set_value();
            },
            Qt::DirectConnection));
        worker->m_thread.start();
    }
    for (std::promise<void>& promise : started) {
        promise.get_future().wait();
        CORVANE_TSAN_ACQUIRE(&promise);
    }
    for (const QMetaObject::Connection& connection : connections) {
        disconnect(connection);
    }
#else
    // Not waiting for the threads to run spares the owner a wake-up per thread before its first
    // message: the threads start while it goes on.
    for (MessageWorker* worker : workers) {
        worker->m_thread.start();
    }
#endif
}

void MessageWorker::Stop()
{
    if (!m_thread.isRunning()) {
        return;
    }
    // A chain of steps stops going on at once, so that the loop comes round to the quit.
    m_stopping = true;
    m_thread.quit();
    m_thread.wait();
    CORVANE_TSAN_ACQUIRE(&m_thread);
}

bool MessageWorker::event(QEvent* event)
{
    if (const PostedMessage* message = AsPostedMessage(this, event)) {
        m_waiting.fetch_sub(1);
        Handle(message->message(), message->tag());
        return true;
    }
    return QObject::event(event);
}

void MessageWorker::Handle(int message, quint64 tag)
{
    m_handling = true;
    OnMessage(message, tag);
    while (m_next) {
        const Next next = *std::exchange(m_next, std::nullopt);
        if (m_waiting > 0 || m_stopping) {
            Post(this, next.message, next.tag);
            break;
        }
        OnMessage(next.message, next.tag);
    }
    m_handling = false;
}

void MessageWorker::Continue(int message, quint64 tag)
{
    if (m_handling && !m_next) {
        m_next = Next{message, tag};
        return;
    }
    // A second step of the same handler goes behind the first, both through the queue.
    if (m_next) {
        Post(this, m_next->message, m_next->tag);
        m_next.reset();
    }
    Post(this, message, tag);
}

} // namespace platform

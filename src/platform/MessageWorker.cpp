#include "MessageWorker.h"

#include "PostedMessage.h"
#include "ThreadSanitizer.h"

#include <future>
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
    // Waits until each thread has made its event dispatcher, so that everything it made there
    // happens before the first wake-up of its loop by another thread.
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
}

void MessageWorker::Stop()
{
    if (!m_thread.isRunning()) {
        return;
    }
    m_thread.quit();
    m_thread.wait();
    CORVANE_TSAN_ACQUIRE(&m_thread);
}

bool MessageWorker::event(QEvent* event)
{
    if (const PostedMessage* message = AsPostedMessage(this, event)) {
        OnMessage(message->message(), message->tag());
        return true;
    }
    return QObject::event(event);
}

} // namespace platform

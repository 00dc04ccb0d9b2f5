#include "MessageWorker.h"

#include "PostedMessage.h"
#include "ThreadSanitizer.h"

#include <future>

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
    // Waits until the thread has made its event dispatcher, so that everything it made there
    // happens before the first wake-up of its loop by another thread.
    std::promise<void> started;
    const QMetaObject::Connection connection = connect(
        &m_thread, &QThread::started, this,
        [&started] {
            CORVANE_TSAN_RELEASE(&started);
            started.set_value();
        },
        Qt::DirectConnection);
    m_thread.start();
    started.get_future().wait();
    CORVANE_TSAN_ACQUIRE(&started);
    disconnect(connection);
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

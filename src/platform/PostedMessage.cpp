#include "PostedMessage.h"

#include "MessageWorker.h"
#include "ThreadSanitizer.h"

#include <QCoreApplication>

namespace platform {

PostedMessage::PostedMessage(int message, quint64 tag)
    : QEvent(static_cast<QEvent::Type>(message)), m_tag(tag)
{
}

void Post(QObject* receiver, int message, quint64 tag)
{
    CORVANE_TSAN_RELEASE(receiver);
    // A worker counts what waits for it, so that a chain of its own steps goes behind it.
    if (auto* worker = dynamic_cast<MessageWorker*>(receiver)) {
        ++worker->m_waiting;
    }
    QCoreApplication::postEvent(receiver, new PostedMessage(message, tag));
}

const PostedMessage* AsPostedMessage(const QObject* receiver, const QEvent* event)
{
    if (event->type() < QEvent::User || event->type() > QEvent::MaxUser) {
        return nullptr;
    }
    const auto* message = dynamic_cast<const PostedMessage*>(event);
    if (message) {
        CORVANE_TSAN_ACQUIRE(receiver);
    }
    return message;
}

} // namespace platform

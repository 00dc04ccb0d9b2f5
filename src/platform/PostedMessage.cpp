#include "PostedMessage.h"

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

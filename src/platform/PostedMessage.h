#pragma once

#include <QEvent>
#include <QObject>

namespace platform {

// A message number posted to an object's thread, with a tag chosen by the poster.
// The number is the event type, so messages lie in Qt's user range (1000 and up).
class PostedMessage : public QEvent
{
public:
    PostedMessage(int message, quint64 tag);

    int message() const { return static_cast<int>(type()); }
    quint64 tag() const { return m_tag; }

private:
    quint64 m_tag;
};

// Queues `message` for `receiver` without waiting; safe from any thread. Messages posted to one
// receiver are handled one at a time, on the receiver's thread, in the order they were posted.
void Post(QObject* receiver, int message, quint64 tag = 0);

// The posted message in `event`, or null when it is some other event. Call it on the receiver's thread.
const PostedMessage* AsPostedMessage(const QObject* receiver, const QEvent* event);

} // namespace platform

#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <chrono>

namespace test {

// Handles the window thread's events until `done()` holds or `limit` has passed; returns done().
template <class Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired()) {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Handles the window thread's events for `duration`.
inline void HandleEventsFor(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// Returns once `receiver` has handled every event posted to it before this call, so that a test can
// tell that a message did nothing without waiting for a time: an object of the calling thread
// handles them at once; one of another thread has handled them once an empty call, queued behind
// them, has run there. That thread must not be waiting for the caller meanwhile.
inline void HandlePostedEvents(QObject* receiver)
{
    if (receiver->thread() == QThread::currentThread()) {
        QCoreApplication::sendPostedEvents(receiver);
    } else {
        QMetaObject::invokeMethod(
            receiver, [] {}, Qt::BlockingQueuedConnection);
    }
}

} // namespace test

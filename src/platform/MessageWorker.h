#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <initializer_list>
#include <optional>

namespace platform {

// An object with a thread and a message loop of its own. It is made not running, so that its owner
// can wire it first; messages posted before Start() wait in its queue and are handled once it runs.
class MessageWorker : public QObject
{
public:
    ~MessageWorker() override;

    void Start();
    // Starts each of `workers`, their threads side by side, and returns without waiting for them to
    // run: what is posted meanwhile waits in the queues.
    static void StartAll(std::initializer_list<MessageWorker*> workers);
    // Ends the message loop after the handler that is running, and waits for the thread to end.
    void Stop();

    bool IsRunning() const { return m_thread.isRunning(); }
    const QThread* Thread() const { return &m_thread; }

protected:
    explicit MessageWorker(const QString& name);

    // Runs on the worker's thread, once per posted message, in posting order.
    virtual void OnMessage(int message, quint64 tag) = 0;

    // From a handler on the worker's thread: `message` is handled next, once this handler has
    // returned, as a post to itself would be when nothing waits in the queue; otherwise it is
    // posted behind what waits. A chain of steps so goes on without a wake-up of the loop per
    // step, and without growing the stack.
    void Continue(int message, quint64 tag);

    bool event(QEvent* event) override;

private:
    friend void Post(QObject* receiver, int message, quint64 tag);

    struct Next
    {
        int message;
        quint64 tag;
    };

    void Handle(int message, quint64 tag);

    QThread m_thread;
    // Messages posted to this worker and not yet handled.
    std::atomic<int> m_waiting{0};
    std::atomic<bool> m_stopping{false};
    // Only on the worker's thread.
    bool m_handling = false;
    std::optional<Next> m_next;
};

} // namespace platform

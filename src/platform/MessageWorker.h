#pragma once

#include <QObject>
#include <QThread>

#include <initializer_list>

namespace platform {

// An object with a thread and a message loop of its own. It is made not running, so that its owner
// can wire it first; messages posted before Start() wait in its queue and are handled once it runs.
class MessageWorker : public QObject
{
public:
    ~MessageWorker() override;

    void Start();
    // Starts each of `workers` and waits until all of them run: their threads start side by side.
    static void StartAll(std::initializer_list<MessageWorker*> workers);
    // Ends the message loop after the handler that is running, and waits for the thread to end.
    void Stop();

    bool IsRunning() const { return m_thread.isRunning(); }
    const QThread* Thread() const { return &m_thread; }

protected:
    explicit MessageWorker(const QString& name);

    // Runs on the worker's thread, once per posted message, in posting order.
    virtual void OnMessage(int message, quint64 tag) = 0;

    bool event(QEvent* event) override;

private:
    QThread m_thread;
};

} // namespace platform

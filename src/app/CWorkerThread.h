#pragma once

#include "app/RunControl.h"
#include "platform/MessageWorker.h"

#include <functional>

class CClientDlg;

// What both workers share: the back pointers to the controller and its window, and the run of
// the message being handled, which every message they post carries on. Messages of a run that
// has ended are dropped before they reach a handler.
class CWorkerThread : public platform::MessageWorker
{
public:
    void SetOwner(CClientDlg* owner) { m_pOwner = owner; }
    void SetOwnerWindow(QObject* window) { m_hWndOwner = window; }

    // Called on the worker's thread with each message it is about to handle; for diagnostics.
    void SetTrace(std::function<void(int message)> trace) { m_trace = std::move(trace); }

protected:
    using MessageWorker::MessageWorker;

    // One switch from message number to handler.
    virtual void Dispatch(int message) = 0;

    void PostToWindow(int message) const;
    void PostToInThread(int message) const;
    void PostToOutThread(int message) const;
    void PostToSelf(int message);

    // Runs `report` (status text, counters, posts) only while the run is still open.
    bool ReportIfCurrent(const std::function<void()>& report) const;

    CClientDlg* m_pOwner = nullptr;
    QObject* m_hWndOwner = nullptr;
    RunId m_run = 0;

private:
    void OnMessage(int message, quint64 tag) final;

    std::function<void(int)> m_trace;
};

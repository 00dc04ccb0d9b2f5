#pragma once

#include "control/RunControl.h"
#include "control/RunFailure.h"
#include "control/RunState.h"
#include "platform/MessageWorker.h"

#include <QString>

#include <cstdint>
#include <functional>

class CClientState;

// What both workers share: the back pointers to the controller's widget-free part and to its
// window, and the run of the message being handled, whose id every message they post carries on
// and whose parameters its handler reads. Messages of a run that has ended are dropped before
// they reach a handler.
class CWorkerThread : public platform::MessageWorker
{
public:
    void SetOwner(CClientState* owner) { m_pOwner = owner; }
    void SetOwnerWindow(QObject* window) { m_hWndOwner = window; }

    // Called on the worker's thread with each message it is about to handle; for diagnostics.
    void SetTrace(std::function<void(int message)> trace) { m_trace = std::move(trace); }

protected:
    using MessageWorker::MessageWorker;

    // One switch from message number to handler.
    virtual void Dispatch(int message) = 0;

    // The parameters of the run whose message is being handled.
    const RunParameters& Run() const { return *m_parameters; }

    void PostToWindow(int message) const;
    void PostToInThread(int message) const;
    void PostToOutThread(int message) const;
    // The run's next step on this thread, once the handler has returned (MessageWorker::Continue).
    void PostToSelf(int message);
    // Handles `message` of this run now, as if it had been posted and come up next: nothing once
    // the run has ended.
    void RunAtOnce(int message);

    // The way a step reports how it goes on: while its run is open, shows `status` (see
    // ShowLocked), in one step under the run lock. Returns whether the run was still open.
    bool Report(const QString& status) const;
    // The way a step that cannot go on reports: while its run is open, runs `first`, shows
    // `status` (with `detail`), notes `failure`, and by the run's retry rule either starts the
    // countdown to the next attempt (WM_START_RECONNECT_TIMER) or ends the run (WM_STOP_ALL), all in
    // one step under the run lock. Returns whether the run was still open.
    bool Fail(RunFailure failure, const QString& status, const QString& detail = QString(),
              const std::function<void()>& first = {}) const;
    // Moves the run to `state` while it is open.
    void Enter(RunState state) const;
    // Runs `report` (counters, attempts, posts) only while the run is still open, under the run
    // lock; false when it has ended.
    bool ReportIfCurrent(const std::function<void()>& report) const;
    bool IsCurrent() const;
    // Call under the run lock: adds `bytes` received from the caster to the total, and posts the
    // progress and the counter text to the window when it shows them.
    void CountReceived(int32_t bytes) const;

    CClientState* m_pOwner = nullptr;
    QObject* m_hWndOwner = nullptr;
    RunId m_run = 0;

private:
    // Call under the run lock: shows `status`, with `detail` in the status line's tooltip, and
    // posts WM_REFRESH_VIEW, for a front end without counters only when the status changed.
    void ShowLocked(const QString& status, const QString& detail) const;

    void OnMessage(int message, quint64 tag) final;

    RunControl::Parameters m_parameters;
    std::function<void(int)> m_trace;
};

/*
 * Ties a worker's messages to their run: one whose tag yields no parameters is dropped, any other
 * goes to Dispatch, and what the handler posts carries the same tag on. Status, failure and state
 * changes go through ReportIfCurrent, which applies them only while that run is current.
 */
#include "CWorkerThread.h"

#include "control/CClientState.h"
#include "control/InThread.h"
#include "control/Messages.h"
#include "control/OutThread.h"
#include "platform/PostedMessage.h"
#include "serial/CounterText.h"

namespace {

// The counter starts again from 0 above this total.
constexpr int32_t kTotalWrap = 999999999;

} // namespace

void CWorkerThread::OnMessage(int message, quint64 tag)
{
    RunControl::Parameters parameters = m_pOwner->m_runControl.ParametersOf(tag);
    if (!parameters) {
        return;
    }
    m_run = tag;
    m_parameters = std::move(parameters);
    if (m_trace) {
        m_trace(message);
    }
    Dispatch(message);
}

void CWorkerThread::PostToWindow(int message) const
{
    platform::Post(m_hWndOwner, message, m_run);
}

void CWorkerThread::PostToInThread(int message) const
{
    platform::Post(m_pOwner->m_pInThread.get(), message, m_run);
}

void CWorkerThread::PostToOutThread(int message) const
{
    platform::Post(m_pOwner->m_pOutThread.get(), message, m_run);
}

void CWorkerThread::PostToSelf(int message)
{
    Continue(message, m_run);
}

// Handles the message within the present one, without the queue, so m_run and m_parameters stay as
// they are; the run is tested again because it may have ended since OnMessage looked.
void CWorkerThread::RunAtOnce(int message)
{
    if (!IsCurrent()) {
        return;
    }
    if (m_trace) {
        m_trace(message);
    }
    Dispatch(message);
}

void CWorkerThread::ShowLocked(const QString& status, const QString& detail) const
{
    // Compared before SetStatusLocked overwrites the old text.
    const bool changed = status != m_pOwner->m_strStatus;
    m_pOwner->SetStatusLocked(status, detail);
    if (changed || m_pOwner->m_bShowsCounters) {
        PostToWindow(WM_REFRESH_VIEW);
    }
}

bool CWorkerThread::Report(const QString& status) const
{
    return ReportIfCurrent([&] { ShowLocked(status, QString()); });
}

bool CWorkerThread::Fail(RunFailure failure, const QString& status, const QString& detail,
                         const std::function<void()>& first) const
{
    // One hold of the run lock covers `first`, the status and the retry decision, so a stop cannot
    // fall between them; exactly one of the two messages follows.
    return ReportIfCurrent([&] {
        if (first) {
            first();
        }
        ShowLocked(status, detail);
        PostToWindow(m_pOwner->RetryAfterLocked(failure, Run().attempts) ? WM_START_RECONNECT_TIMER
                                                                         : WM_STOP_ALL);
    });
}

void CWorkerThread::Enter(RunState state) const
{
    ReportIfCurrent([&] { m_pOwner->m_state = state; });
}

bool CWorkerThread::ReportIfCurrent(const std::function<void()>& report) const
{
    return m_pOwner->m_runControl.WhileCurrent(m_run, report);
}

bool CWorkerThread::IsCurrent() const
{
    return m_pOwner->m_runControl.IsCurrent(m_run);
}

// Call inside ReportIfCurrent: m_strBytes is written here without taking the lock.
// m_nProgressRange is a divisor and must not be 0.
void CWorkerThread::CountReceived(int32_t bytes) const
{
    int32_t total = m_pOwner->m_nTotalBytes += bytes;
    m_pOwner->m_nProgressPos = total % m_pOwner->m_nProgressRange;
    const bool shown = m_pOwner->m_bShowsCounters;
    if (shown) {
        PostToWindow(WM_UPDATE_PROGRESS);
    }
    // The excess is dropped, not carried over: 999999990 plus 20 bytes gives 1000000010, and the
    // counter restarts at 0, not 10.
    if (total > kTotalWrap) {
        total = 0;
        m_pOwner->m_nTotalBytes = 0;
    }
    // Only a front end that shows the counter reads its text.
    if (shown) {
        m_pOwner->m_strBytes = CounterText(total);
        PostToWindow(WM_REFRESH_VIEW);
    }
}

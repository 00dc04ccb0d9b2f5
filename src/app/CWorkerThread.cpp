/*
 * Turns each tagged message into a handler call for one run and posts the results to the window,
 * the other worker or itself. OnMessage sets the run and its parameters first, and the handlers
 * and post helpers then rely on them. Reports go through the run control, which drops those of an
 * ended run.
 */
#include "CWorkerThread.h"

#include "app/CClientState.h"
#include "app/InThread.h"
#include "app/Messages.h"
#include "app/OutThread.h"
#include "platform/PostedMessage.h"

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
    platform::Post(this, message, m_run);
}

bool CWorkerThread::Report(const QString& status, std::initializer_list<int> then,
                           const QString& detail) const
{
    // The refresh goes first: with `then` as {A, B} the posts are refresh, A, B.
    return ReportIfCurrent([&] {
        m_pOwner->m_strStatus = status;
        m_pOwner->m_strDetailedStatus = status;
        m_pOwner->m_strStatusDetail = detail;
        PostToWindow(WM_REFRESH_VIEW);
        for (const int message : then) {
            PostToWindow(message);
        }
    });
}

bool CWorkerThread::ReportIfCurrent(const std::function<void()>& report) const
{
    return m_pOwner->m_runControl.WhileCurrent(m_run, report);
}

bool CWorkerThread::IsCurrent() const
{
    // The run may end right after this answer.
    return m_pOwner->m_runControl.IsCurrent(m_run);
}

#include "CWorkerThread.h"

#include "app/CClientDlg.h"
#include "platform/PostedMessage.h"

void CWorkerThread::OnMessage(int message, quint64 tag)
{
    if (!m_pOwner->m_runControl.IsCurrent(tag)) {
        return;
    }
    m_run = tag;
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

bool CWorkerThread::ReportIfCurrent(const std::function<void()>& report) const
{
    return m_pOwner->m_runControl.WhileCurrent(m_run, report);
}

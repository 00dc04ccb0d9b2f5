/*
 * Keeps the status and byte texts behind the run control's mutex; the Locked methods need the
 * caller to hold it already.
 */
#include "CClientState.h"

#include "app/InThread.h"
#include "app/OutThread.h"

CClientState::CClientState() = default;

CClientState::~CClientState() = default;

void CClientState::SetStatus(const QString& status)
{
    SetStatus(status, QString());
}

void CClientState::SetStatus(const QString& status, const QString& detail)
{
    std::lock_guard lock(m_runControl.Mutex());
    SetStatusLocked(status, detail);
}

void CClientState::SetStatusLocked(const QString& status, const QString& detail)
{
    m_strStatus = status;
    m_strDetailedStatus = status;
    m_strStatusDetail = detail;
}

QString CClientState::StatusDetailLocked() const
{
    // A detail counts only beside the status it was set with: once m_strStatus alone changes, the
    // two texts differ and the result is empty.
    return m_strStatus == m_strDetailedStatus ? m_strStatusDetail : QString();
}

QString CClientState::Status() const
{
    std::lock_guard lock(m_runControl.Mutex());
    return m_strStatus;
}

QString CClientState::Bytes() const
{
    std::lock_guard lock(m_runControl.Mutex());
    return m_strBytes;
}

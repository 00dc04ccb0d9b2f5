/*
 * Keeps the status text, its detail and its log under the run lock, so that the workers and the
 * window thread can share them. Functions named Locked expect the caller to hold that lock and
 * take none themselves.
 */
#include "CClientState.h"

#include "control/InThread.h"
#include "control/OutThread.h"

#include <utility>

CClientState::CClientState() = default;

// Defined here because deleting the two workers through their unique_ptr members needs their
// complete types.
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

void CClientState::SetStatusLocked(const QString& status, const QString& detail, StatusKind kind)
{
    // A repeated text adds no entry even when its detail is new, though the detail kept below is
    // still replaced.
    if (m_bKeepStatusLog && status != m_strStatus && kind == StatusKind::Event) {
        m_statusLog.push_back({std::chrono::system_clock::now(), status, detail});
    }
    m_strStatus = status;
    m_strDetailedStatus = status;
    m_strStatusDetail = detail;
}

bool CClientState::RetryAfterLocked(RunFailure failure, int32_t attempts)
{
    m_lastFailure = failure;
    int32_t left = m_nAttemptsLeft;
    const bool retry = m_retry.ShouldRetry(failure, left, attempts, std::chrono::steady_clock::now());
    m_nAttemptsLeft = left;
    return retry;
}

std::vector<CClientState::StatusEntry> CClientState::TakeStatusLog()
{
    std::lock_guard lock(m_runControl.Mutex());
    // Leaves an empty log behind, so each entry is handed out once.
    return std::exchange(m_statusLog, {});
}

QString CClientState::StatusDetailLocked() const
{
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

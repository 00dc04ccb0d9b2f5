#include "CClientState.h"

#include "app/InThread.h"
#include "app/OutThread.h"

CClientState::CClientState() = default;

CClientState::~CClientState() = default;

void CClientState::SetStatus(const QString& status)
{
    std::lock_guard lock(m_runControl.Mutex());
    m_strStatus = status;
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

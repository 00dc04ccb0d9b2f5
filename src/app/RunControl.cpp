/*
 * Hands out rising run ids under one mutex, with 0 for no open run.
 */
#include "RunControl.h"

RunId RunControl::Begin()
{
    std::lock_guard lock(m_mutex);
    m_current = ++m_last;
    return m_current;
}

void RunControl::End()
{
    std::lock_guard lock(m_mutex);
    m_current = 0;
}

RunId RunControl::Current() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

bool RunControl::IsCurrent(RunId run) const
{
    std::lock_guard lock(m_mutex);
    // Without the test for 0, tag 0 would match between runs.
    return run != 0 && run == m_current;
}

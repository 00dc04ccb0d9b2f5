/*
 * Keeps the open run's id and parameters in step by changing both under one mutex.
 */
#include "RunControl.h"

RunId RunControl::Begin(RunParameters parameters)
{
    auto fixed = std::make_shared<const RunParameters>(std::move(parameters));
    std::lock_guard lock(m_mutex);
    // m_last outlives End: after run 1 ends, the next run is 2.
    m_current = ++m_last;
    m_parameters = std::move(fixed);
    return m_current;
}

void RunControl::End()
{
    std::lock_guard lock(m_mutex);
    m_current = 0;
    m_parameters.reset();
}

RunId RunControl::Current() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

bool RunControl::IsCurrent(RunId run) const
{
    std::lock_guard lock(m_mutex);
    // While idle m_current is 0, so id 0 would match without the first test.
    return run != 0 && run == m_current;
}

RunControl::Parameters RunControl::ParametersOf(RunId run) const
{
    std::lock_guard lock(m_mutex);
    if (run == 0 || run != m_current) {
        return nullptr;
    }
    return m_parameters;
}

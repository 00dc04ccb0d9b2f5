#pragma once

#include "control/RunParameters.h"

#include <QtGlobal>

#include <memory>
#include <mutex>

using RunId = quint64;

// Makes Stop final. Start opens a run with a new id and its parameters, and every message of the
// run carries the id; Stop and stop-all close the run before they close the socket and the port.
// A message or a failure of a closed run then finds its id stale and does nothing, and no id is
// ever used twice, so nothing of a stopped run can act on a later one.
//
// The same mutex guards the status and counter texts, so a worker's report is checked and
// written in one step: it either lands before the stop or not at all. Take no other lock
// while holding it.
class RunControl
{
public:
    using Parameters = std::shared_ptr<const RunParameters>;

    // Window thread.
    RunId Begin(RunParameters parameters = {});
    void End();
    // The open run, or 0 when idle.
    RunId Current() const;

    bool IsCurrent(RunId run) const;
    // The parameters of `run` while it is open; null once it has ended.
    Parameters ParametersOf(RunId run) const;

    // Runs `report` under the mutex if `run` is still open; returns whether it ran.
    template <class Report> bool WhileCurrent(RunId run, Report&& report)
    {
        std::lock_guard lock(m_mutex);
        if (run == 0 || run != m_current) {
            return false;
        }
        report();
        return true;
    }

    std::mutex& Mutex() const { return m_mutex; }

private:
    mutable std::mutex m_mutex;
    RunId m_current = 0;
    RunId m_last = 0;
    Parameters m_parameters;
};

#pragma once

#include "control/CClientState.h"
#include "control/RunEngine.h"

#include <QStringList>

// The workers' part of an engine, for tests that drive a worker by hand or look at the port, the
// socket and the counters as the workers see them.
class RunEngineInside
{
public:
    static CClientState& Of(RunEngine& engine) { return engine; }
    // What Start takes, and the countdown, set by hand.
    static QString& Host(RunEngine& engine) { return engine.m_strHost; }
    static int32_t& Port(RunEngine& engine) { return engine.m_nPort; }
    static bool& NeedsPosition(RunEngine& engine) { return engine.m_bNeedsNmea; }
    static int32_t& Countdown(RunEngine& engine) { return engine.m_nCountdown; }
};

namespace test {

inline CClientState& Inside(RunEngine& engine)
{
    return RunEngineInside::Of(engine);
}

// Keeps every status that the run writes, not only those that a test saw on the line: a status
// that lasts a moment on a loaded machine is still there.
inline void KeepStatuses(RunEngine& engine)
{
    Inside(engine).m_bKeepStatusLog = true;
}

// The statuses written since KeepStatuses or the last call, oldest first.
inline QStringList WrittenStatuses(RunEngine& engine)
{
    QStringList texts;
    for (const CClientState::StatusEntry& entry : engine.TakeStatusLog()) {
        texts << entry.text;
    }
    return texts;
}

} // namespace test

#pragma once

#include "control/CClientState.h"
#include "control/RunEngine.h"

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

} // namespace test

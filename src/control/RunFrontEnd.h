#pragma once

#include "control/RunState.h"

#include <QString>

#include <cstdint>

class CSourceTable;

// What the run engine asks of the front end that owns it (the window, or the service), and what it
// tells it. Everything here is called on the engine's thread, the front end's own.
class RunFrontEnd
{
public:
    virtual ~RunFrontEnd() = default;

    // The table that the cache file is read into.
    virtual CSourceTable& Table() = 0;

    // There is something new to draw: the status and the counter, the progress, the health.
    virtual void ShowStatus() {}
    virtual void ShowProgress() {}
    virtual void ShowHealth() {}
    virtual void ClearHealth() {}
    // A run begins, and ends: the controls that would start another are off while it runs.
    virtual void DisableControls() {}
    virtual void EnableControls() {}
    // The settings are about to be written: give the engine what the front end shows of them.
    virtual void BeforeWriteSettings() {}
    // A download has been read into Table(); `asked` is the stream that Start asked for, empty for
    // the table. The front end fills its lists from it before the run ends.
    virtual void TableRead(const QString& /*asked*/) {}
    // The run has moved to `state` (seen as the engine handles the run's next message).
    virtual void StateChanged(RunState /*state*/) {}
    // The service's countdown to attempt `attempt` has begun, of `seconds`.
    virtual void CountdownStarted(int32_t /*seconds*/, int32_t /*attempt*/) {}
    // The run has ended by itself (not by Stop), with `outcome`.
    virtual void RunEnded(RunOutcome /*outcome*/) {}
};

#pragma once

#include "control/RunEngine.h"
#include "settings/SettingsFile.h"

// Changes the engine's settings as a dialog's OK would: `change(values)` edits a copy, which the
// engine takes.
template <class Change> void ChangeSettings(RunEngine& engine, Change change)
{
    SettingsValues values = engine.Settings();
    change(values);
    engine.TakeSettings(values);
}

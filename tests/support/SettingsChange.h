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

// The settings of an engine that a test drives straight to the caster: the defaults, the stream
// only counted, three attempts a second apart.
inline SettingsValues CountingRunSettings()
{
    SettingsValues settings;
    ApplySettingsDefaults(settings);
    settings.output = 1;
    settings.attempts = 3;
    settings.seconds = 1;
    return settings;
}

#pragma once

#include "serial/ComSettings.h"
#include "settings/SettingsFile.h"

// The five serial texts of the settings as the port's settings, with their numbers derived.
ComSettings SerialSettingsOf(const SettingsValues& values);
// Puts the five texts of `serial` into `values`.
void TakeSerialSettings(const ComSettings& serial, SettingsValues& values);

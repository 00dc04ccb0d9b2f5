#pragma once

#include "control/SettingsFile.h"

class CClientDlg;

// Where the controller keeps each of the settings file's values.
SettingsValues SettingsOf(const CClientDlg& dlg);
void ApplySettings(const SettingsValues& values, CClientDlg& dlg);

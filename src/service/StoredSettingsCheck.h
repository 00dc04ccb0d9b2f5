#pragma once

#include "platform/PlainFile.h"
#include "settings/SettingsCheck.h"

#include <QString>

// What a program with no user at hand makes of the folder's Corvane.ini as read.
enum class StoredSettings
{
    Sound,   // read, with no line that the window's reader would have to guess at
    Missing, // nothing stands at the path: the defaults apply
    Refused, // `problem` says why
};

struct StoredSettingsCheck
{
    StoredSettings state = StoredSettings::Refused;
    QString problem; // without "corvane: "; a refused line's ends with where the file is described
};

// The strict check of the service and of --write-settings, with this user's credential key; the
// values of `replaced` come from the command line and are not looked at.
StoredSettingsCheck CheckStoredSettings(const QString& path, const platform::PlainFileRead& file,
                                        const ReplacedSettings& replaced = {});

// Where the lines of Corvane.ini are described, after a refused line's reason.
inline constexpr char kSettingsManual[] = "; see corvane.ini(5)";

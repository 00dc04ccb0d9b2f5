#pragma once

#include "platform/CredentialStore.h"
#include "settings/SettingsKeys.h"

#include <QByteArrayView>
#include <QString>

#include <bitset>
#include <optional>

// The first line of Corvane.ini that the settings reader would not take as it stands.
struct SettingsFault
{
    int line = 0; // 1-based, as an editor counts the file's lines; 0 is the file as a whole
    QString reason;
};

// Reads `text`, the bytes of Corvane.ini, by the reader's rules (empty lines do not count, a byte
// order mark may begin the file, a zero byte ends it, a line ends with a line feed or a carriage
// return and a line feed) and finds the first line that a program
// with no user at hand must not guess at: a header or value line of the 16 missing, out of place
// or with another key, a number that is none or out of range, an output, a serial text (but for a
// port that is a device's path under /dev), a position interval or a fixed position that is not
// offered, a credential that no key of this user opens, a carriage return elsewhere, or a line after the 16
// that the reader passes over. The reason names the line's key and value, never the password. A
// file without such a line gives nothing.
// The settings whose values a run takes from elsewhere (options, the environment): their lines must
// still stand in their places with their keys, but what they hold is not looked at, so that a login
// sealed with another user's key, say, does not stop a run that is given the login anew.
using ReplacedSettings = std::bitset<kSettingCount>;

std::optional<SettingsFault> FindSettingsFault(QByteArrayView text,
                                               const platform::CredentialStore& credentials,
                                               const ReplacedSettings& replaced = {});

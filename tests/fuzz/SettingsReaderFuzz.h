#pragma once

#include "platform/CredentialStore.h"
#include "settings/SettingsFile.h"

#include <QByteArrayView>
#include <QStringList>

// What the settings reader made of some bytes, taken as the first bytes of the file, and what it
// reads back from the file that the writer makes of those values.
struct SettingsRoundTrip
{
    SettingsValues read;
    SettingsValues kept; // what the writer keeps of `read`: texts and unread credential without CRs
    SettingsValues readBack;
    // What the writer and the second read said, and a position setting read that the run cannot
    // use; the first read may say anything else
    QStringList problems;
};

// The one entry point of the settings reader for the replay test and the coverage-guided fuzzer.
// Whatever the bytes, the reader must neither crash nor read or write out of bounds (the sanitizer
// builds check that), the writer must keep what the reader took, and the values read back must be what it
// kept, the credential included. The key lives in the directory of `credentials`.
[[nodiscard]] SettingsRoundTrip FuzzSettingsReader(QByteArrayView bytes,
                                                   const platform::CredentialStore& credentials);

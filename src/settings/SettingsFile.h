#pragma once

#include "nmea/GgaIntervals.h"
#include "ntrip/NtripProtocol.h"
#include "platform/CredentialStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// The twelve values of Corvane.ini's 16 lines, the position settings of its "[Position]" section,
// and the stored credential that the reader could not open. Fresh values are the controller's
// construction values.
struct SettingsValues
{
    QString hostPort;
    QString userPassword; // the plain user-ID:password pair; the file holds it protected
    int32_t attempts = 0;
    int32_t seconds = 0; // the file's signed decimal; the controller keeps it unsigned
    int32_t output = -1;
    QString portText;
    QString baudText;
    QString dataBitsText;
    QString parityText;
    QString stopBitsText;
    QString mountPoint;
    QString network;
    // How often the position goes to the caster again, in seconds; 0 sends it once.
    int32_t ggaInterval = nmea::kDefaultGgaInterval;
    // The fixed position as typed; all three empty is none.
    QString fixedLatitude{};
    QString fixedLongitude{};
    QString fixedHeight{};
    // The caster's protocol: "Protocol=" of the section [Caster], after the 16 lines.
    NtripProtocol protocol = NtripProtocol::Ntrip1;
    // The "Password=" value as read when no key here opened it (a key that is refused or lost may
    // be mended). userPassword is then empty, and while it stays so the writer writes this back.
    QByteArray unreadCredential{};

    bool operator==(const SettingsValues&) const = default;
};

// The reader reads the whole file; a larger one is no settings file of Corvane's, whose values
// at their longest take a few kilobytes.
constexpr qsizetype kSettingsSizeLimit = 64 * 1024;

// What a file that cannot be opened gives: the output mode, the reconnection, the serial and the
// position settings. The caster, the credential, the mount point and the network keep their values.
void ApplySettingsDefaults(SettingsValues& values);

// Takes from `text`, the bytes read of the file, each value that its line gives; every other value
// of the 16 lines keeps what it held. Their four sections are looked for in their order only, value
// lines by their position. The "[Position]" section may stand anywhere after them; its lines are
// taken by name. A position setting that it does not give, gives as a value that is not offered, or
// as a fixed position that is not one, is its default, since the writer leaves defaults out.
// Gives why the stored credential could not be read back, for the user who finds it empty (its
// stored form is then kept in unreadCredential); nothing when it was read or when there was none.
[[nodiscard]] QString ParseSettings(QByteArrayView text, SettingsValues& values,
                                    const platform::CredentialStore& credentials);

// The 16 lines of the file, then the "[Position]" section with those position settings that are
// not their defaults (no section when all are), each line ended by a line feed. The credential is
// protected, or, while there is no pair, the stored credential that could not be read is written
// as it was read. When the pair cannot be protected its line stays empty, since the pair must not
// be written in the clear, and `problem` says why; every other value is written all the same,
// without the carriage returns, line feeds and zero bytes that would break its line.
struct FormattedSettings
{
    QByteArray text;
    QString problem;
};
[[nodiscard]] FormattedSettings FormatSettings(const SettingsValues& values,
                                               const platform::CredentialStore& credentials);

#pragma once

#include "platform/CredentialStore.h"
#include "settings/SettingsValues.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <span>

// Every setting of Corvane.ini, in the order of its lines.
enum class Setting
{
    HostPort,
    Credential,
    Attempts,
    Seconds,
    Output,
    Port,
    BaudRate,
    DataBits,
    Parity,
    StopBits,
    MountPoint,
    Network,
    GgaInterval,
    Latitude,
    Longitude,
    Height,
    LastPosition,
    Protocol,
    TcpServer,
    RecordFolder,
    RecordFiles,
    RecordLimit,
    Udp,
};

inline constexpr std::size_t kSettingCount = static_cast<std::size_t>(Setting::Udp) + 1;

// The fixed position, which is whole or none: no half of one is sent for the receiver's.
inline constexpr Setting kFixedPositionSettings[] = {Setting::Latitude, Setting::Longitude, Setting::Height};

// The sections of Corvane.ini, in the order that the writer writes them.
enum class SettingsSection
{
    NtripCaster,
    Settings,
    ComPort,
    Gnss,
    Position,
    Caster,
    Outputs,
};

enum class SettingsPlacement
{
    // The 16 lines that every reader of the file expects: the four sections in their order and each
    // value line in its place, always written.
    Positional,
    // A section after the 16 lines, which older readers pass over: its lines stand in any order and
    // are found by their keys. A line is written only when its value is not the default, and the
    // section only when it has a line, so that a file that never used it keeps its 16 lines.
    Named,
};

struct SettingsSectionInfo
{
    SettingsSection section;
    QByteArrayView header;
    SettingsPlacement placement;
};

// How the lenient reader takes the value of a line among the 16.
enum class KeyReading
{
    Skipped, // as many bytes as the key has are passed over, whatever they are
    Matched, // the line gives a value only when it begins with the key itself
};

// How the line holds its value.
enum class StoredForm
{
    Plain,
    // Sealed by the credential store: `read` and `write` give the plain bytes, which the file's reader
    // opens and its writer seals. A sealed line is never shown.
    Sealed,
};

// One setting: where its line stands and how the reader, the check and the writer treat its value,
// the bytes after the key.
struct SettingsKey
{
    Setting setting;
    SettingsSection section;
    QByteArrayView key; // as its line begins, with the "="
    KeyReading reading; // Matched for every line of a named section
    StoredForm form;
    // The lenient reader: takes what it can of the value; a named line's value that the run cannot
    // use gives the default, a positional line's leaves the value as it was.
    void (*read)(QByteArrayView value, SettingsValues& values);
    // The service's strict check: why the value is not one that the run takes as it stands, or an
    // empty text.
    QString (*check)(QByteArrayView value, const platform::CredentialStore& credentials);
    // The value as its line holds it, without the bytes that would end the line.
    QByteArray (*write)(const SettingsValues& values);
    // Sets the default; none for a setting that keeps its value when the file cannot be read.
    void (*reset)(SettingsValues& values);

    // The key without its "=", as a command line or a message names it.
    QByteArrayView Name() const { return key.chopped(1); }
    bool HasDefault() const { return reset != nullptr; }
    void ResetToDefault(SettingsValues& values) const;
    // False for a setting without a default.
    bool IsDefault(const SettingsValues& values) const;
};

// Every section and every key, in the order of the file.
std::span<const SettingsSectionInfo> SettingsSections();
std::span<const SettingsKey> SettingsKeys();
// The keys of one section, in the order of its lines.
std::span<const SettingsKey> SettingsKeysOf(SettingsSection section);
const SettingsSectionInfo& SettingsSectionOf(SettingsSection section);
const SettingsKey& SettingsKeyOf(Setting setting);
// The key of the last of the 16 lines, after which the named sections may follow.
const SettingsKey& LastPositionalKey();
// The key named `name`, as Name() gives it; nothing for a name that no setting has.
const SettingsKey* FindSettingsKey(QByteArrayView name);

// Fresh values with each setting that has a default set to it; the caster, the credential, the mount
// point and the network, which have none, are empty.
SettingsValues DefaultSettings();

#include "SettingsKeys.h"

#include "nmea/FixedPosition.h"
#include "nmea/GgaIntervals.h"
#include "ntrip/NtripProtocol.h"
#include "platform/TextNumbers.h"
#include "serial/ComSettings.h"
#include "settings/LastPosition.h"
#include "settings/OutputSettings.h"
#include "settings/SettingsText.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

using V = SettingsValues;

// The lenient reader's ways with a value.

template <QString V::*Member> void ReadText(QByteArrayView value, V& values)
{
    values.*Member = SettingsValueText(value);
}

// As sscanf's "%d" reads it: the C library's leading integer, of at least one digit; a value beyond
// 32 bits saturates, where sscanf's result would be undefined. No number leaves the value as it was.
template <int32_t V::*Member> void ReadLeadingNumber(QByteArrayView value, V& values)
{
    if (const std::optional<int32_t> number = platform::ReadInteger(value, platform::IntegerForm::Leading)) {
        values.*Member = *number;
    }
}

// An interval that the pick list does not offer would leave the dialog without a choice.
void ReadGgaInterval(QByteArrayView value, V& values)
{
    const std::optional<int32_t> seconds = platform::ReadInteger(value, platform::IntegerForm::Padded);
    values.ggaInterval =
        seconds && nmea::GgaIntervalIndex(*seconds) >= 0 ? *seconds : nmea::kDefaultGgaInterval;
}

template <QString V::*Member> void ReadTrimmedText(QByteArrayView value, V& values)
{
    values.*Member = SettingsValueText(value.trimmed());
}

// A position that does not read is none: it only gives distances.
void ReadLastPositionText(QByteArrayView value, V& values)
{
    const QString text = SettingsValueText(value.trimmed());
    values.lastPosition = ReadLastPosition(text) ? text : QString();
}

void ReadProtocol(QByteArrayView value, V& values)
{
    values.protocol = NtripProtocolOf(SettingsValueText(value.trimmed())).value_or(NtripProtocol::Ntrip1);
}

// An output that the run could not use is off, as its key's default is.
template <QString V::*Member, QString (*Fault)(const QString&)>
void ReadOutputText(QByteArrayView value, V& values)
{
    const QString text = SettingsValueText(value.trimmed());
    values.*Member = Fault(text).isEmpty() ? text : QString();
}

void ReadRecordRotation(QByteArrayView value, V& values)
{
    values.recordRotation =
        RecordRotationOf(SettingsValueText(value.trimmed())).value_or(RecordRotation::Hour);
}

void ReadRecordLimit(QByteArrayView value, V& values)
{
    const std::optional<int32_t> limit = platform::ReadInteger(value, platform::IntegerForm::Padded);
    values.recordLimitMb = limit && *limit >= 0 && *limit <= kLargestRecordLimitMb ? *limit : 0;
}

// The strict check's ways with a value: each gives why the value is not as the run needs it, or an
// empty text.

QString CheckUtf8Text(QByteArrayView value, const platform::CredentialStore&)
{
    return StrictSettingsText(value) ? QString() : QStringLiteral("the value is no UTF-8 text");
}

QString CheckCredential(QByteArrayView value, const platform::CredentialStore& credentials)
{
    const platform::CredentialResult revealed = credentials.Reveal(value);
    return revealed.Ok() ? QString() : revealed.failure + QStringLiteral("; the password cannot be read");
}

// A decimal number written as the writer writes one: an optional minus and digits, nothing else.
std::optional<int32_t> DecimalOf(QByteArrayView value)
{
    return platform::ReadInteger(value, platform::IntegerForm::Signed);
}

QString CountUpTo1000(QByteArrayView value, const char* what)
{
    const std::optional<int32_t> number = DecimalOf(value);
    return number && *number >= 0 && *number <= 1000
               ? QString()
               : QStringLiteral("the %1 are a whole number from 0 to 1000").arg(QLatin1StringView(what));
}

QString CheckAttempts(QByteArrayView value, const platform::CredentialStore&)
{
    return CountUpTo1000(value, "attempts");
}

QString CheckSeconds(QByteArrayView value, const platform::CredentialStore&)
{
    return CountUpTo1000(value, "seconds between attempts");
}

QString CheckOutput(QByteArrayView value, const platform::CredentialStore&)
{
    const std::optional<int32_t> number = DecimalOf(value);
    return number == 0 || number == 1 ? QString() : QStringLiteral("the output is 0 (COM port) or 1 (none)");
}

// One of the five serial texts: what the dialog offers for it, and the number that ParseTexts
// derives from it, which it leaves below `lowest` when it cannot read the text.
struct SerialText
{
    QString ComSettings::*text;
    int32_t ComSettings::*number;
    int32_t lowest;
    QStringList ComSettingsItems::*offered;
    const char* what;
};

template <const SerialText& Serial>
QString CheckOffered(QByteArrayView value, const platform::CredentialStore&)
{
    const QStringList& offered = OfferedComSettings().*Serial.offered;
    const std::optional<QString> text = StrictSettingsText(value);
    ComSettings settings;
    if (text) {
        settings.*Serial.text = *text;
    }
    settings.*Serial.number = Serial.lowest - 1;
    settings.ParseTexts();
    if (text && offered.contains(*text) && settings.*Serial.number >= Serial.lowest) {
        return {};
    }
    return QStringLiteral("the %1 is one of %2").arg(QLatin1StringView(Serial.what), offered.join(u", "));
}

constexpr SerialText kPort{&ComSettings::portText, &ComSettings::portNumber, 1, &ComSettingsItems::ports,
                           "port"};
constexpr SerialText kBaud{&ComSettings::baudText, &ComSettings::baudRate, 1, &ComSettingsItems::baudRates,
                           "speed"};
constexpr SerialText kDataBits{&ComSettings::dataBitsText, &ComSettings::dataBits, 1,
                               &ComSettingsItems::dataBits, "data bits text"};
constexpr SerialText kParity{&ComSettings::parityText, &ComSettings::parity, 0, &ComSettingsItems::parities,
                             "parity"};
constexpr SerialText kStopBits{&ComSettings::stopBitsText, &ComSettings::stopBits, 0,
                               &ComSettingsItems::stopBits, "stop bits text"};

// A port that the dialog offers, or a device's path under /dev: the path of a device that the
// dialog offered, which may be away now (the run says so when it opens the port).
QString CheckPort(QByteArrayView value, const platform::CredentialStore& credentials)
{
    const std::optional<QString> text = StrictSettingsText(value);
    if (text && text->startsWith(u"/dev/") && QDir::cleanPath(*text) == *text) {
        return {};
    }
    const QString offered = CheckOffered<kPort>(value, credentials);
    return offered.isEmpty() ? offered : offered + QStringLiteral(", or a device's path under /dev");
}

QString CheckGgaInterval(QByteArrayView value, const platform::CredentialStore&)
{
    const std::optional<int32_t> seconds = platform::ReadInteger(value, platform::IntegerForm::Padded);
    if (seconds && nmea::GgaIntervalIndex(*seconds) >= 0) {
        return {};
    }
    QStringList offered;
    for (const nmea::GgaInterval& interval : nmea::kGgaIntervals) {
        offered << QString::number(interval.seconds);
    }
    return QStringLiteral("the interval is one of %1 seconds (0 sends the position once)")
        .arg(offered.join(u", "));
}

// One of the fixed position's three values, tried beside two that are in range, so that the reason
// names the one at fault. An empty one is the whole position's concern.
template <int Index> QString CheckCoordinate(QByteArrayView value, const platform::CredentialStore&)
{
    const QString text = StrictSettingsText(value).value_or(QStringLiteral("?")).trimmed();
    QString texts[3] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    texts[Index] = text;
    if (text.isEmpty() || nmea::ParseFixedPosition(texts[0], texts[1], texts[2]).valid) {
        return {};
    }
    static const QString kRanges[] = {
        QStringLiteral("the latitude is in decimal degrees from -90 to 90, with . as the decimal point"),
        QStringLiteral("the longitude is in decimal degrees from -180 to 180, with . as the decimal point"),
        QStringLiteral("the height is in metres from -1000 to 100000, with . as the decimal point"),
    };
    return kRanges[Index];
}

QString CheckLastPosition(QByteArrayView value, const platform::CredentialStore&)
{
    const std::optional<QString> text = StrictSettingsText(value.trimmed());
    return text && ReadLastPosition(*text)
               ? QString()
               : QStringLiteral(
                     "the last position is latitude,longitude,height in decimal degrees and metres");
}

// The value trimmed as the reader trims it: of the C library's white space alone. A space of Unicode's
// that the reader keeps would make NTRIP 1.0 of any protocol, TLS too.
QString CheckProtocol(QByteArrayView value, const platform::CredentialStore&)
{
    const std::optional<QString> text = StrictSettingsText(value.trimmed());
    if (text && NtripProtocolOf(*text)) {
        return {};
    }
    QStringList names;
    for (const NtripProtocol protocol : kNtripProtocols) {
        names.append(NtripProtocolText(protocol));
    }
    return QStringLiteral("the protocol is one of ") + names.join(u", ");
}

// An output's text, checked as the Settings dialog checks its field.
template <QString (*Fault)(const QString&)>
QString CheckOutputText(QByteArrayView value, const platform::CredentialStore&)
{
    const std::optional<QString> text = StrictSettingsText(value);
    return text ? Fault(*text) : QStringLiteral("the value is no UTF-8 text");
}

QString CheckRecordRotation(QByteArrayView value, const platform::CredentialStore&)
{
    const std::optional<QString> text = StrictSettingsText(value);
    if (text && RecordRotationOf(*text)) {
        return {};
    }
    return QStringLiteral("the record files are %1 (one file per UTC hour) or %2 (one per UTC day)")
        .arg(RecordRotationText(RecordRotation::Hour), RecordRotationText(RecordRotation::Day));
}

QString CheckRecordLimit(QByteArrayView value, const platform::CredentialStore&)
{
    const std::optional<int32_t> limit = platform::ReadInteger(value, platform::IntegerForm::Digits);
    return limit && *limit <= kLargestRecordLimitMb
               ? QString()
               : QStringLiteral(
                     "the record limit is the folder's size in MB, a whole number from 0 (none) to %1")
                     .arg(kLargestRecordLimitMb);
}

// The writer's ways with a value.

template <QString V::*Member> QByteArray WriteText(const V& values)
{
    return SettingsLineValue((values.*Member).toUtf8());
}

// The pair in the clear, which only the sealing writer may take.
QByteArray WritePair(const V& values)
{
    return values.userPassword.toUtf8();
}

template <int32_t V::*Member> QByteArray WriteNumber(const V& values)
{
    return QByteArray::number(values.*Member);
}

QByteArray WriteProtocol(const V& values)
{
    return NtripProtocolText(values.protocol).toUtf8();
}

QByteArray WriteRecordRotation(const V& values)
{
    return RecordRotationText(values.recordRotation).toUtf8();
}

template <int32_t V::*Member, int32_t Default> void ResetNumber(V& values)
{
    values.*Member = Default;
}

template <QString V::*Member> void ResetEmpty(V& values)
{
    (values.*Member).clear();
}

constexpr SettingsSectionInfo kSections[] = {
    {SettingsSection::NtripCaster, "[NtripCaster]", SettingsPlacement::Positional},
    {SettingsSection::Settings, "[Settings]", SettingsPlacement::Positional},
    {SettingsSection::ComPort, "[COM-Port]", SettingsPlacement::Positional},
    {SettingsSection::Gnss, "[GNSS]", SettingsPlacement::Positional},
    {SettingsSection::Position, "[Position]", SettingsPlacement::Named},
    {SettingsSection::Caster, "[Caster]", SettingsPlacement::Named},
    {SettingsSection::Outputs, "[Outputs]", SettingsPlacement::Named},
};

using enum KeyReading;
using enum StoredForm;

// Every setting, in the order of the file. "Attemps=" is spelt as every file written so far spells it.
// The serial settings' defaults are what the dialog offers first; the caster, the credential, the
// mount point and the network have none.
// clang-format off
constexpr SettingsKey kKeys[] = {
    {Setting::HostPort, SettingsSection::NtripCaster, "IP Port=", Skipped, Plain,
     ReadText<&V::hostPort>, CheckUtf8Text, WriteText<&V::hostPort>, nullptr},
    {Setting::Credential, SettingsSection::NtripCaster, "Password=", Skipped, Sealed,
     ReadText<&V::userPassword>, CheckCredential, WritePair, nullptr},
    {Setting::Attempts, SettingsSection::NtripCaster, "Attemps=", Matched, Plain,
     ReadLeadingNumber<&V::attempts>, CheckAttempts, WriteNumber<&V::attempts>, ResetNumber<&V::attempts, 10>},
    {Setting::Seconds, SettingsSection::NtripCaster, "Time=", Matched, Plain,
     ReadLeadingNumber<&V::seconds>, CheckSeconds, WriteNumber<&V::seconds>, ResetNumber<&V::seconds, 10>},

    {Setting::Output, SettingsSection::Settings, "Output=", Matched, Plain,
     ReadLeadingNumber<&V::output>, CheckOutput, WriteNumber<&V::output>, ResetNumber<&V::output, 1>},

    {Setting::Port, SettingsSection::ComPort, "COM-Port=", Skipped, Plain,
     ReadText<&V::portText>, CheckPort, WriteText<&V::portText>,
     [](V& v) { v.portText = QStringLiteral("COM1"); }},
    {Setting::BaudRate, SettingsSection::ComPort, "Baudrate=", Skipped, Plain,
     ReadText<&V::baudText>, CheckOffered<kBaud>, WriteText<&V::baudText>,
     [](V& v) { v.baudText = QStringLiteral("19200"); }},
    {Setting::DataBits, SettingsSection::ComPort, "Databits=", Skipped, Plain,
     ReadText<&V::dataBitsText>, CheckOffered<kDataBits>, WriteText<&V::dataBitsText>,
     [](V& v) { v.dataBitsText = QStringLiteral("8 data bits"); }},
    {Setting::Parity, SettingsSection::ComPort, "Parity=", Skipped, Plain,
     ReadText<&V::parityText>, CheckOffered<kParity>, WriteText<&V::parityText>,
     [](V& v) { v.parityText = QStringLiteral("no parity"); }},
    {Setting::StopBits, SettingsSection::ComPort, "Stop Bits=", Skipped, Plain,
     ReadText<&V::stopBitsText>, CheckOffered<kStopBits>, WriteText<&V::stopBitsText>,
     [](V& v) { v.stopBitsText = QStringLiteral("1 stop bit"); }},

    {Setting::MountPoint, SettingsSection::Gnss, "Mount Point=", Skipped, Plain,
     ReadText<&V::mountPoint>, CheckUtf8Text, WriteText<&V::mountPoint>, nullptr},
    {Setting::Network, SettingsSection::Gnss, "Network=", Skipped, Plain,
     ReadText<&V::network>, CheckUtf8Text, WriteText<&V::network>, nullptr},

    {Setting::GgaInterval, SettingsSection::Position, "GGA-Interval=", Matched, Plain,
     ReadGgaInterval, CheckGgaInterval, WriteNumber<&V::ggaInterval>,
     ResetNumber<&V::ggaInterval, nmea::kDefaultGgaInterval>},
    {Setting::Latitude, SettingsSection::Position, "Latitude=", Matched, Plain,
     ReadTrimmedText<&V::fixedLatitude>, CheckCoordinate<0>, WriteText<&V::fixedLatitude>,
     ResetEmpty<&V::fixedLatitude>},
    {Setting::Longitude, SettingsSection::Position, "Longitude=", Matched, Plain,
     ReadTrimmedText<&V::fixedLongitude>, CheckCoordinate<1>, WriteText<&V::fixedLongitude>,
     ResetEmpty<&V::fixedLongitude>},
    {Setting::Height, SettingsSection::Position, "Height=", Matched, Plain,
     ReadTrimmedText<&V::fixedHeight>, CheckCoordinate<2>, WriteText<&V::fixedHeight>,
     ResetEmpty<&V::fixedHeight>},

    {Setting::LastPosition, SettingsSection::Position, "Last Position=", Matched, Plain,
     ReadLastPositionText, CheckLastPosition, WriteText<&V::lastPosition>, ResetEmpty<&V::lastPosition>},

    {Setting::Protocol, SettingsSection::Caster, "Protocol=", Matched, Plain,
     ReadProtocol, CheckProtocol, WriteProtocol, [](V& v) { v.protocol = NtripProtocol::Ntrip1; }},

    {Setting::TcpServer, SettingsSection::Outputs, "TCP Server=", Matched, Plain,
     ReadOutputText<&V::tcpServer, TcpServerFault>, CheckOutputText<TcpServerFault>, WriteText<&V::tcpServer>,
     ResetEmpty<&V::tcpServer>},
    {Setting::RecordFolder, SettingsSection::Outputs, "Record Folder=", Matched, Plain,
     ReadOutputText<&V::recordFolder, RecordFolderFault>, CheckOutputText<RecordFolderFault>,
     WriteText<&V::recordFolder>, ResetEmpty<&V::recordFolder>},
    {Setting::RecordFiles, SettingsSection::Outputs, "Record Files=", Matched, Plain,
     ReadRecordRotation, CheckRecordRotation, WriteRecordRotation,
     [](V& v) { v.recordRotation = RecordRotation::Hour; }},
    {Setting::RecordLimit, SettingsSection::Outputs, "Record Limit=", Matched, Plain,
     ReadRecordLimit, CheckRecordLimit, WriteNumber<&V::recordLimitMb>, ResetNumber<&V::recordLimitMb, 0>},
    {Setting::Udp, SettingsSection::Outputs, "UDP=", Matched, Plain,
     ReadOutputText<&V::udpDestination, UdpFault>, CheckOutputText<UdpFault>, WriteText<&V::udpDestination>,
     ResetEmpty<&V::udpDestination>},
};
// clang-format on

constexpr std::string_view BytesOf(QByteArrayView bytes)
{
    return {bytes.data(), static_cast<std::size_t>(bytes.size())};
}

// What the lookups below and the file's readers rely on.
constexpr bool InOrder()
{
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        if (static_cast<std::size_t>(kKeys[i].setting) != i || !BytesOf(kKeys[i].key).ends_with('=') ||
            (i > 0 && kKeys[i].section < kKeys[i - 1].section)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < std::size(kSections); ++i) {
        if (static_cast<std::size_t>(kSections[i].section) != i) {
            return false;
        }
    }
    return true;
}
static_assert(std::size(kKeys) == kSettingCount, "one key for each setting");
static_assert(InOrder(), "the keys stand in the order of their settings, section by section");

constexpr bool NamesAreUnique()
{
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (BytesOf(kKeys[i].key) == BytesOf(kKeys[j].key)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(NamesAreUnique(), "a key is found by its name alone");

} // namespace

void SettingsKey::ResetToDefault(SettingsValues& values) const
{
    if (reset) {
        reset(values);
    }
}

bool SettingsKey::IsDefault(const SettingsValues& values) const
{
    if (!reset) {
        return false;
    }
    // Comparing the whole value with this member reset needs no second function for each key.
    SettingsValues defaulted = values;
    reset(defaulted);
    return defaulted == values;
}

std::span<const SettingsSectionInfo> SettingsSections()
{
    return kSections;
}

std::span<const SettingsKey> SettingsKeys()
{
    return kKeys;
}

std::span<const SettingsKey> SettingsKeysOf(SettingsSection section)
{
    const auto inSection = [section](const SettingsKey& key) { return key.section == section; };
    const SettingsKey* first = std::find_if(std::begin(kKeys), std::end(kKeys), inSection);
    return {first, std::find_if_not(first, std::end(kKeys), inSection)};
}

const SettingsSectionInfo& SettingsSectionOf(SettingsSection section)
{
    return kSections[static_cast<std::size_t>(section)];
}

const SettingsKey& SettingsKeyOf(Setting setting)
{
    return kKeys[static_cast<std::size_t>(setting)];
}

const SettingsKey& LastPositionalKey()
{
    const SettingsKey* named = std::find_if(std::begin(kKeys), std::end(kKeys), [](const SettingsKey& key) {
        return SettingsSectionOf(key.section).placement == SettingsPlacement::Named;
    });
    return *(named - 1);
}

const SettingsKey* FindSettingsKey(QByteArrayView name)
{
    const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                     [name](const SettingsKey& key) { return key.Name() == name; });
    return found == std::end(kKeys) ? nullptr : found;
}

SettingsValues DefaultSettings()
{
    SettingsValues values;
    for (const SettingsKey& key : kKeys) {
        key.ResetToDefault(values);
    }
    return values;
}

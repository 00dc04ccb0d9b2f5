#include "SettingsFile.h"

#include "nmea/FixedPosition.h"
#include "platform/TextNumbers.h"
#include "settings/SettingsText.h"

#include <QList>
#include <QStringDecoder>

#include <optional>
#include <span>
#include <utility>
#include <variant>

namespace {

// One value line: its key and where its value lives. The reader skips as many bytes as the key
// has for a text, whatever they are, and takes a number only where the key itself stands.
struct Field
{
    QByteArrayView key;
    std::variant<QString SettingsValues::*, int32_t SettingsValues::*> member;
    bool secret = false;
};

struct Section
{
    QByteArrayView header;
    std::span<const Field> fields;
};

// clang-format off
constexpr Field kCasterFields[] = {
    {"IP Port=",     &SettingsValues::hostPort},
    {"Password=",    &SettingsValues::userPassword, true},
    {"Attemps=",     &SettingsValues::attempts},
    {"Time=",        &SettingsValues::seconds},
};
constexpr Field kOutputFields[] = {
    {"Output=",      &SettingsValues::output},
};
constexpr Field kComPortFields[] = {
    {"COM-Port=",    &SettingsValues::portText},
    {"Baudrate=",    &SettingsValues::baudText},
    {"Databits=",    &SettingsValues::dataBitsText},
    {"Parity=",      &SettingsValues::parityText},
    {"Stop Bits=",   &SettingsValues::stopBitsText},
};
constexpr Field kStreamFields[] = {
    {"Mount Point=", &SettingsValues::mountPoint},
    {"Network=",     &SettingsValues::network},
};
constexpr Section kSections[] = {
    {"[NtripCaster]", kCasterFields},
    {"[Settings]",    kOutputFields},
    {"[COM-Port]",    kComPortFields},
    {"[GNSS]",        kStreamFields},
};

// The position settings, after the 16 lines: each line is found by its key.
constexpr std::pair<QByteArrayView, QString SettingsValues::*> kFixedPositionFields[] = {
    {"Latitude=",    &SettingsValues::fixedLatitude},
    {"Longitude=",   &SettingsValues::fixedLongitude},
    {"Height=",      &SettingsValues::fixedHeight},
};
// clang-format on

// The lines of the text in order. Line feeds in a row count as one, so no line is empty; a
// carriage return stays part of its line. The text is 8-bit text, which a zero byte ends.
class SettingsLines
{
public:
    explicit SettingsLines(QByteArrayView text)
    {
        ForEachSettingsLine(ReadableSettingsText(text).text,
                            [this](int, QByteArrayView line) { m_lines.append(line); });
    }

    // Passes the current line when it begins with `header`; otherwise it stays current.
    bool Enter(QByteArrayView header)
    {
        if (m_next < m_lines.size() && m_lines[m_next].startsWith(header)) {
            ++m_next;
            return true;
        }
        return false;
    }

    std::optional<QByteArrayView> Next()
    {
        if (m_next < m_lines.size()) {
            return m_lines[m_next++];
        }
        return std::nullopt;
    }

    // Passes the first line from the current one on that begins with `header`, if there is one.
    bool Seek(QByteArrayView header)
    {
        for (qsizetype i = m_next; i < m_lines.size(); ++i) {
            if (m_lines[i].startsWith(header)) {
                m_next = i + 1;
                return true;
            }
        }
        return false;
    }

    // The next line of the current section: none at the next header.
    std::optional<QByteArrayView> NextInSection()
    {
        if (m_next < m_lines.size() && !m_lines[m_next].startsWith('[')) {
            return m_lines[m_next++];
        }
        return std::nullopt;
    }

private:
    QList<QByteArrayView> m_lines;
    qsizetype m_next = 0;
};

// The number of a line "<key>%d" as sscanf reads it: the key itself, then the C library's leading
// integer, of at least one digit. A value beyond 32 bits saturates, where sscanf's result would be
// undefined.
std::optional<int32_t> ScanNumber(QByteArrayView line, QByteArrayView key)
{
    if (!line.startsWith(key)) {
        return std::nullopt;
    }
    return platform::ReadInteger(line.sliced(key.size()), platform::IntegerForm::Leading);
}

// The text of a value's UTF-8. QString::fromUtf8 would drop a byte order mark that begins the value,
// although only a mark that begins the file is an editor's.
QString TextOf(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Gives why the credential of `line` could not be read back, or nothing.
QString TakeValue(const Field& field, QByteArrayView line, SettingsValues& values,
                  const platform::CredentialStore& credentials)
{
    if (const auto* number = std::get_if<int32_t SettingsValues::*>(&field.member)) {
        if (const std::optional<int32_t> value = ScanNumber(line, field.key)) {
            values.** number = *value;
        }
        return {};
    }
    const QByteArrayView text =
        line.size() > field.key.size() ? line.sliced(field.key.size()) : QByteArrayView();
    QString& member = values.*std::get<QString SettingsValues::*>(field.member);
    if (!field.secret) {
        member = TextOf(text);
        return {};
    }
    const platform::CredentialResult revealed = credentials.Reveal(text);
    member = TextOf(revealed.value);
    values.unreadCredential = revealed.Ok() ? QByteArray() : text.toByteArray();
    return revealed.Ok() ? QString()
                         : revealed.failure + QStringLiteral("; the stored password was not read.");
}

// The interval of a "GGA-Interval=" value, when it is one that is offered.
std::optional<int32_t> GgaIntervalOf(QByteArrayView value)
{
    const std::optional<int32_t> seconds = platform::ReadInteger(value, platform::IntegerForm::Padded);
    if (!seconds || nmea::GgaIntervalIndex(*seconds) < 0) {
        return std::nullopt;
    }
    return seconds;
}

void ClearFixedPosition(SettingsValues& values)
{
    for (const auto& [key, member] : kFixedPositionFields) {
        (values.*member).clear();
    }
}

// The position settings as a file without their section gives them.
void ApplyPositionDefaults(SettingsValues& values)
{
    values.ggaInterval = nmea::kDefaultGgaInterval;
    ClearFixedPosition(values);
}

// Takes the position settings from their section wherever it stands after the current line; each
// one that the section does not give well is its default. A fixed position is taken only whole
// and valid, so that no half of one is sent for the receiver's.
void TakePositionSettings(SettingsLines& lines, SettingsValues& values)
{
    ApplyPositionDefaults(values);
    if (!lines.Seek(kPositionHeader)) {
        return;
    }
    while (const std::optional<QByteArrayView> line = lines.NextInSection()) {
        if (line->startsWith(kGgaIntervalKey)) {
            values.ggaInterval =
                GgaIntervalOf(line->sliced(kGgaIntervalKey.size())).value_or(nmea::kDefaultGgaInterval);
        }
        for (const auto& [key, member] : kFixedPositionFields) {
            if (line->startsWith(key)) {
                values.*member = TextOf(line->sliced(key.size()).trimmed());
            }
        }
    }
    if (!nmea::ParseFixedPosition(values.fixedLatitude, values.fixedLongitude, values.fixedHeight).valid) {
        ClearFixedPosition(values);
    }
}

// The protocol from its section wherever it stands after the current line; NTRIP 1.0 without
// it, or for a value that names no protocol.
void TakeProtocolSetting(SettingsLines lines, SettingsValues& values)
{
    values.protocol = NtripProtocol::Ntrip1;
    if (!lines.Seek(kCasterHeader)) {
        return;
    }
    while (const std::optional<QByteArrayView> line = lines.NextInSection()) {
        if (line->startsWith(kProtocolKey)) {
            values.protocol = NtripProtocolOf(TextOf(line->sliced(kProtocolKey.size()).trimmed()))
                                  .value_or(NtripProtocol::Ntrip1);
        }
    }
}

// The sections after the 16 lines, each in whichever order they stand.
void TakeLaterSections(SettingsLines& lines, SettingsValues& values)
{
    TakeProtocolSetting(lines, values);
    TakePositionSettings(lines, values);
}

// A text value as its line holds it. A carriage return or a line feed inside a value would end
// its line early, and the rest would stand in the place of the next value or header (a value
// typed or pasted, or a caster or network name taken from a downloaded table); a zero byte would
// end the reader's text there and lose every line after it. These are dropped, nothing else.
QByteArray LineValue(QByteArray bytes)
{
    bytes.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return bytes;
}

} // namespace

void ApplySettingsDefaults(SettingsValues& values)
{
    values.output = 1;
    values.attempts = 10;
    values.seconds = 10;
    values.portText = QStringLiteral("COM1");
    values.baudText = QStringLiteral("19200");
    values.dataBitsText = QStringLiteral("8 data bits");
    values.parityText = QStringLiteral("no parity");
    values.stopBitsText = QStringLiteral("1 stop bit");
    ApplyPositionDefaults(values);
    values.protocol = NtripProtocol::Ntrip1;
}

QString ParseSettings(QByteArrayView text, SettingsValues& values,
                      const platform::CredentialStore& credentials)
{
    SettingsLines lines(text);
    QString problem;
    for (const Section& section : kSections) {
        if (!lines.Enter(section.header)) {
            continue;
        }
        for (const Field& field : section.fields) {
            const std::optional<QByteArrayView> line = lines.Next();
            if (!line) {
                TakeLaterSections(lines, values);
                return problem;
            }
            if (QString failure = TakeValue(field, *line, values, credentials); !failure.isEmpty()) {
                problem = std::move(failure);
            }
        }
    }
    TakeLaterSections(lines, values);
    return problem;
}

FormattedSettings FormatSettings(const SettingsValues& values, const platform::CredentialStore& credentials)
{
    // A credential that no key here opened stays as it was read (but for a carriage return, the
    // line end of a file saved with CR LF), until a pair of the user's takes its place.
    const platform::CredentialResult credential =
        values.userPassword.isEmpty() && !values.unreadCredential.isEmpty()
            ? platform::CredentialResult{LineValue(values.unreadCredential), QString()}
            : credentials.Protect(values.userPassword.toUtf8());
    FormattedSettings formatted;
    if (!credential.Ok()) {
        formatted.problem = credential.failure + QStringLiteral("; the password was not saved.");
    }
    QByteArray& text = formatted.text;
    for (const Section& section : kSections) {
        text += section.header;
        text += '\n';
        for (const Field& field : section.fields) {
            text += field.key;
            if (field.secret) {
                text += credential.value;
            } else if (const auto* number = std::get_if<int32_t SettingsValues::*>(&field.member)) {
                text += QByteArray::number(values.**number);
            } else {
                text += LineValue((values.*std::get<QString SettingsValues::*>(field.member)).toUtf8());
            }
            text += '\n';
        }
    }
    // A file that keeps the defaults keeps its 16 lines, as readers without the section expect.
    QByteArray position;
    if (values.ggaInterval != nmea::kDefaultGgaInterval) {
        position += kGgaIntervalKey;
        position += QByteArray::number(values.ggaInterval) + '\n';
    }
    for (const auto& [key, member] : kFixedPositionFields) {
        if (!(values.*member).isEmpty()) {
            position += key;
            position += LineValue((values.*member).toUtf8()) + '\n';
        }
    }
    if (!position.isEmpty()) {
        text += kPositionHeader;
        text += '\n' + position;
    }
    if (values.protocol != NtripProtocol::Ntrip1) {
        text += kCasterHeader;
        text += '\n';
        text += kProtocolKey;
        text += NtripProtocolText(values.protocol).toUtf8() + '\n';
    }
    return formatted;
}

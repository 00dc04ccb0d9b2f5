#include "SettingsCheck.h"

#include "nmea/FixedPosition.h"
#include "nmea/GgaIntervals.h"
#include "ntrip/NtripProtocol.h"
#include "platform/TextNumbers.h"
#include "serial/ComSettings.h"
#include "settings/SettingsText.h"

#include <QDir>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <cstdint>
#include <span>
#include <utility>

namespace {

// A line of the file and its number as an editor counts it.
struct FileLine
{
    int number = 0;
    QByteArrayView text;
    bool endsAtZeroByte = false; // the reader's text ends inside this line
};

// The lines of the file that the reader sees, in order: a byte order mark that begins the file is
// the editor's, a zero byte ends the text, and empty lines do not count.
class FileLines
{
public:
    explicit FileLines(QByteArrayView text)
    {
        const SettingsText read = ReadableSettingsText(text);
        const int end = ForEachSettingsLine(read.text, [this](int number, QByteArrayView line) {
            m_lines.append({number, line});
        });
        if (read.cutAtZeroByte) {
            // The zero byte ends the last line read when that line has no line feed; otherwise it
            // begins a line of its own.
            if (!read.text.isEmpty() && !read.text.endsWith('\n')) {
                m_lines.last().endsAtZeroByte = true;
            } else {
                m_lines.append({end, QByteArrayView(), true});
            }
        }
    }

    const FileLine* Next() { return m_next < m_lines.size() ? &m_lines[m_next++] : nullptr; }

    // The number of the file's last line that holds anything; 0 for a file without one.
    int LastNumber() const { return m_lines.isEmpty() ? 0 : m_lines.last().number; }

private:
    QList<FileLine> m_lines;
    qsizetype m_next = 0;
};

constexpr QByteArrayView kPasswordKey = "Password=";

std::optional<QString> Utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// The line as a reason shows it: control bytes escaped, bytes that are no UTF-8 text as numbers,
// a long line cut short, and nothing of a password.
QString Shown(QByteArrayView line)
{
    if (line.startsWith(kPasswordKey)) {
        return QString::fromLatin1(kPasswordKey) +
               (line.size() > kPasswordKey.size() ? QStringLiteral("…") : QString());
    }
    constexpr qsizetype kLongest = 60;
    const std::optional<QString> text = Utf8Text(line);
    const bool utf8 = text.has_value();
    const QString decoded = utf8 ? *text : QString::fromLatin1(line);
    QString shown;
    for (const QChar c : std::as_const(decoded)) {
        if (shown.size() >= kLongest) {
            shown += u'…';
            break;
        }
        const char16_t unit = c.unicode();
        if (unit == u'\r') {
            shown += QStringLiteral("\\r");
        } else if (unit == u'\t') {
            shown += QStringLiteral("\\t");
        } else if (unit < 0x20 || unit == 0x7F || (!utf8 && unit >= 0x80)) {
            shown += QStringLiteral("\\x%1").arg(static_cast<uint>(unit), 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

SettingsFault Fault(const FileLine& line, const QString& reason)
{
    const QString shown = Shown(line.text);
    return {line.number, shown.isEmpty() ? reason : shown + QStringLiteral(": ") + reason};
}

// What every line must be, whatever it holds: all of it read, with its line feed as its only end.
std::optional<SettingsFault> LineFault(const FileLine& line)
{
    if (line.endsAtZeroByte) {
        return Fault(line, QStringLiteral("a zero byte ends the text here; nothing after it is read"));
    }
    if (line.text.contains('\r')) {
        return Fault(
            line, QStringLiteral("a carriage return stands in the line; lines end with a line feed alone"));
    }
    return std::nullopt;
}

// A decimal number written as the writer writes one: an optional minus and digits, nothing else.
std::optional<int32_t> DecimalOf(QByteArrayView value)
{
    return platform::ReadInteger(value, platform::IntegerForm::Signed);
}

// Each check gives why a value is not as the run needs it, or an empty text.
using ValueCheck = QString (*)(QByteArrayView value, const platform::CredentialStore& credentials);

QString AnyText(QByteArrayView value, const platform::CredentialStore&)
{
    return Utf8Text(value) ? QString() : QStringLiteral("the value is no UTF-8 text");
}

QString Credential(QByteArrayView value, const platform::CredentialStore& credentials)
{
    const platform::CredentialResult revealed = credentials.Reveal(value);
    return revealed.Ok() ? QString() : revealed.failure + QStringLiteral("; the password cannot be read");
}

QString CountUpTo1000(QByteArrayView value, const char* what)
{
    const std::optional<int32_t> number = DecimalOf(value);
    return number && *number >= 0 && *number <= 1000
               ? QString()
               : QStringLiteral("the %1 are a whole number from 0 to 1000").arg(QLatin1StringView(what));
}

QString Attempts(QByteArrayView value, const platform::CredentialStore&)
{
    return CountUpTo1000(value, "attempts");
}

QString Seconds(QByteArrayView value, const platform::CredentialStore&)
{
    return CountUpTo1000(value, "seconds between attempts");
}

QString Output(QByteArrayView value, const platform::CredentialStore&)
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

template <const SerialText& Serial> QString Offered(QByteArrayView value, const platform::CredentialStore&)
{
    const QStringList& offered = OfferedComSettings().*Serial.offered;
    const std::optional<QString> text = Utf8Text(value);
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
// A port that the dialog offers, or a device's path under /dev: the path of a device that the
// dialog offered, which may be away now (the run says so when it opens the port).
QString Port(QByteArrayView value, const platform::CredentialStore& credentials)
{
    const std::optional<QString> text = Utf8Text(value);
    if (text && text->startsWith(u"/dev/") && QDir::cleanPath(*text) == *text) {
        return {};
    }
    const QString offered = Offered<kPort>(value, credentials);
    return offered.isEmpty() ? offered : offered + QStringLiteral(", or a device's path under /dev");
}

constexpr SerialText kBaud{&ComSettings::baudText, &ComSettings::baudRate, 1, &ComSettingsItems::baudRates,
                           "speed"};
constexpr SerialText kDataBits{&ComSettings::dataBitsText, &ComSettings::dataBits, 1,
                               &ComSettingsItems::dataBits, "data bits text"};
constexpr SerialText kParity{&ComSettings::parityText, &ComSettings::parity, 0, &ComSettingsItems::parities,
                             "parity"};
constexpr SerialText kStopBits{&ComSettings::stopBitsText, &ComSettings::stopBits, 0,
                               &ComSettingsItems::stopBits, "stop bits text"};

struct Field
{
    QByteArrayView key;
    ValueCheck check;
};

struct Section
{
    QByteArrayView header;
    std::span<const Field> fields;
};

// The 16 lines, in the order that the reader takes them.
// clang-format off
constexpr Field kCasterFields[] = {
    {"IP Port=",     AnyText},
    {kPasswordKey,   Credential},
    {"Attemps=",     Attempts},
    {"Time=",        Seconds},
};
constexpr Field kOutputFields[] = {
    {"Output=",      Output},
};
constexpr Field kComPortFields[] = {
    {"COM-Port=",    Port},
    {"Baudrate=",    Offered<kBaud>},
    {"Databits=",    Offered<kDataBits>},
    {"Parity=",      Offered<kParity>},
    {"Stop Bits=",   Offered<kStopBits>},
};
constexpr Field kStreamFields[] = {
    {"Mount Point=", AnyText},
    {"Network=",     AnyText},
};
constexpr Section kSections[] = {
    {"[NtripCaster]", kCasterFields},
    {"[Settings]",    kOutputFields},
    {"[COM-Port]",    kComPortFields},
    {"[GNSS]",        kStreamFields},
};
// clang-format on

std::optional<SettingsFault> EndsEarly(const FileLines& lines, QByteArrayView missing)
{
    const int last = lines.LastNumber();
    const QString wanted = QString::fromLatin1(missing);
    if (last == 0) {
        return SettingsFault{0, QStringLiteral("the file is empty; %1 is missing").arg(wanted)};
    }
    return SettingsFault{0,
                         QStringLiteral("the file ends after line %1; %2 is missing").arg(last).arg(wanted)};
}

std::optional<SettingsFault> HeaderFault(const FileLine& line, QByteArrayView header)
{
    if (std::optional<SettingsFault> fault = LineFault(line)) {
        return fault;
    }
    if (line.text == header) {
        return std::nullopt;
    }
    return Fault(line, QString::fromLatin1(header) + (line.text.startsWith(header)
                                                          ? QStringLiteral(" stands alone on its line")
                                                          : QStringLiteral(" belongs here")));
}

std::optional<SettingsFault> ValueFault(const FileLine& line, const Field& field,
                                        const platform::CredentialStore& credentials)
{
    if (std::optional<SettingsFault> fault = LineFault(line)) {
        return fault;
    }
    if (!line.text.startsWith(field.key)) {
        // A line without its key may be the password alone.
        if (field.key == kPasswordKey) {
            return SettingsFault{line.number,
                                 QStringLiteral("Password= belongs here; the line is not shown, as it "
                                                "may hold the password")};
        }
        return Fault(line, QString::fromLatin1(field.key) + QStringLiteral(" belongs here"));
    }
    if (const QString reason = field.check(line.text.sliced(field.key.size()), credentials);
        !reason.isEmpty()) {
        return Fault(line, reason);
    }
    return std::nullopt;
}

// The "[Position]" section, one of those that may follow the 16 lines: its settings once each, by
// name.
class PositionSection
{
public:
    std::optional<SettingsFault> Take(const FileLine& line)
    {
        if (line.text.startsWith(kGgaIntervalKey)) {
            return TakeInterval(line);
        }
        for (qsizetype i = 0; i < std::ssize(kFixedKeys); ++i) {
            if (line.text.startsWith(kFixedKeys[i])) {
                return TakeFixed(line, i);
            }
        }
        return Fault(line,
                     QStringLiteral("no setting of [Position]; they are GGA-Interval=, Latitude=, Longitude= "
                                    "and Height="));
    }

    // After its last line: a fixed position is whole or none.
    std::optional<SettingsFault> Finish() const
    {
        QString texts[3];
        QStringList missing;
        const FileLine* first = nullptr;
        for (qsizetype i = 0; i < std::ssize(kFixedKeys); ++i) {
            texts[i] = m_fixed[i].number == 0 ? QString() : FixedText(m_fixed[i], i);
            if (texts[i].isEmpty()) {
                missing << QString::fromLatin1(kFixedKeys[i]);
            } else if (!first) {
                first = &m_fixed[i];
            }
        }
        if (nmea::ParseFixedPosition(texts[0], texts[1], texts[2]).valid) {
            return std::nullopt;
        }
        return Fault(*first,
                     QStringLiteral("a fixed position needs Latitude=, Longitude= and Height=; %1 is missing")
                         .arg(missing.join(u", ")));
    }

private:
    static constexpr QByteArrayView kFixedKeys[3] = {"Latitude=", "Longitude=", "Height="};

    static QString FixedText(const FileLine& line, qsizetype index)
    {
        return Utf8Text(line.text.sliced(kFixedKeys[index].size())).value_or(QStringLiteral("?")).trimmed();
    }

    static std::optional<SettingsFault> Repeated(const FileLine& earlier, const FileLine& line,
                                                 QByteArrayView key)
    {
        if (earlier.number == 0) {
            return std::nullopt;
        }
        return Fault(
            line,
            QStringLiteral("%1 stands on line %2 already").arg(QString::fromLatin1(key)).arg(earlier.number));
    }

    std::optional<SettingsFault> TakeInterval(const FileLine& line)
    {
        if (std::optional<SettingsFault> fault = Repeated(m_interval, line, kGgaIntervalKey)) {
            return fault;
        }
        m_interval = line;
        const std::optional<int32_t> seconds =
            platform::ReadInteger(line.text.sliced(kGgaIntervalKey.size()), platform::IntegerForm::Padded);
        if (seconds && nmea::GgaIntervalIndex(*seconds) >= 0) {
            return std::nullopt;
        }
        QStringList offered;
        for (const nmea::GgaInterval& interval : nmea::kGgaIntervals) {
            offered << QString::number(interval.seconds);
        }
        return Fault(line, QStringLiteral("the interval is one of %1 seconds (0 sends the position once)")
                               .arg(offered.join(u", ")));
    }

    std::optional<SettingsFault> TakeFixed(const FileLine& line, qsizetype index)
    {
        if (std::optional<SettingsFault> fault = Repeated(m_fixed[index], line, kFixedKeys[index])) {
            return fault;
        }
        m_fixed[index] = line;
        // Each value is tried beside two that are in range, so that the reason names the one at fault.
        const QString text = FixedText(line, index);
        QString texts[3] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        texts[index] = text;
        if (text.isEmpty() || nmea::ParseFixedPosition(texts[0], texts[1], texts[2]).valid) {
            return std::nullopt;
        }
        static const QString kRanges[] = {
            QStringLiteral("the latitude is in decimal degrees from -90 to 90, with . as the decimal point"),
            QStringLiteral(
                "the longitude is in decimal degrees from -180 to 180, with . as the decimal point"),
            QStringLiteral("the height is in metres from -1000 to 100000, with . as the decimal point"),
        };
        return Fault(line, kRanges[index]);
    }

    FileLine m_interval;
    FileLine m_fixed[3];
};

// The "[Caster]" section: the protocol, once, as the Broadcaster dialog names it.
class CasterSection
{
public:
    std::optional<SettingsFault> Take(const FileLine& line)
    {
        if (!line.text.startsWith(kProtocolKey)) {
            return Fault(line, QStringLiteral("no setting of [Caster]; it is Protocol="));
        }
        if (m_protocol.number != 0) {
            return Fault(line, QStringLiteral("Protocol= stands on line %1 already").arg(m_protocol.number));
        }
        m_protocol = line;
        const std::optional<QString> text = Utf8Text(line.text.sliced(kProtocolKey.size()));
        if (text && NtripProtocolOf(text->trimmed())) {
            return std::nullopt;
        }
        QStringList names;
        for (const NtripProtocol protocol : kNtripProtocols) {
            names.append(NtripProtocolText(protocol));
        }
        return Fault(line, QStringLiteral("the protocol is one of ") + names.join(u", "));
    }

private:
    FileLine m_protocol;
};

// The sections that may follow the 16 lines, each once and in either order.
std::optional<SettingsFault> LaterSectionsFault(FileLines& lines)
{
    PositionSection position;
    CasterSection caster;
    QByteArrayView current;
    QList<QByteArrayView> seen;
    while (const FileLine* line = lines.Next()) {
        if (std::optional<SettingsFault> fault = LineFault(*line)) {
            return fault;
        }
        if (line->text.startsWith('[')) {
            if ((line->text != kPositionHeader && line->text != kCasterHeader) || seen.contains(line->text)) {
                return Fault(
                    *line,
                    QStringLiteral("the sections after Network= are [Position] and [Caster], each once"));
            }
            current = line->text;
            seen.append(current);
            continue;
        }
        if (current.isEmpty()) {
            return Fault(*line,
                         QStringLiteral("only the [Position] and [Caster] sections may follow Network="));
        }
        if (std::optional<SettingsFault> fault =
                current == kCasterHeader ? caster.Take(*line) : position.Take(*line)) {
            return fault;
        }
    }
    return position.Finish();
}

} // namespace

std::optional<SettingsFault> FindSettingsFault(QByteArrayView text,
                                               const platform::CredentialStore& credentials)
{
    FileLines lines(text);
    for (const Section& section : kSections) {
        const FileLine* header = lines.Next();
        if (!header) {
            return EndsEarly(lines, section.header);
        }
        if (std::optional<SettingsFault> fault = HeaderFault(*header, section.header)) {
            return fault;
        }
        for (const Field& field : section.fields) {
            const FileLine* line = lines.Next();
            if (!line) {
                return EndsEarly(lines, field.key);
            }
            if (std::optional<SettingsFault> fault = ValueFault(*line, field, credentials)) {
                return fault;
            }
        }
    }
    return LaterSectionsFault(lines);
}

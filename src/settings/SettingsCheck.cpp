#include "SettingsCheck.h"

#include "nmea/FixedPosition.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsText.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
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
// the editor's, a zero byte ends the text, a line ends with a line feed or a carriage return and a
// line feed, and empty lines do not count.
class FileLines
{
public:
    explicit FileLines(QByteArrayView text)
    {
        const SettingsText read = ReadableSettingsText(text);
        const int end = ForEachSettingsFileLine(read.text, [this](int number, QByteArrayView line) {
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

// "A, B and C".
QString Listed(const QStringList& items)
{
    if (items.size() < 2) {
        return items.join(QString());
    }
    return items.first(items.size() - 1).join(u", ") + QStringLiteral(" and ") + items.last();
}

QStringList KeysOf(SettingsSection section)
{
    QStringList keys;
    for (const SettingsKey& key : SettingsKeysOf(section)) {
        keys << QString::fromLatin1(key.key);
    }
    return keys;
}

// The line as a reason shows it: control bytes escaped, bytes that are no UTF-8 text as numbers,
// a long line or one with a carriage return cut short, and nothing of a password.
QString Shown(QByteArrayView line)
{
    for (const SettingsKey& key : SettingsKeys()) {
        if (key.form == StoredForm::Sealed && line.startsWith(key.key)) {
            return QString::fromLatin1(key.key) +
                   (line.size() > key.key.size() ? QStringLiteral("…") : QString());
        }
    }
    constexpr qsizetype kLongest = 60;
    const std::optional<QString> text = StrictSettingsText(line);
    const bool utf8 = text.has_value();
    const QString decoded = utf8 ? *text : QString::fromLatin1(line);
    QString shown;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        if (shown.size() >= kLongest) {
            shown += u'…';
            break;
        }
        const QChar c = decoded[i];
        const char16_t unit = c.unicode();
        if (unit == u'\r') {
            shown += QStringLiteral("\\r");
            // Other readers end the line here, and what follows may be the next line: the password's.
            if (i + 1 < decoded.size()) {
                shown += u'…';
                break;
            }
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

// What every line must be, whatever it holds: all of it read, and no carriage return but the one
// that may stand before its line feed.
std::optional<SettingsFault> LineFault(const FileLine& line)
{
    if (line.endsAtZeroByte) {
        return Fault(line, QStringLiteral("a zero byte ends the text here; nothing after it is read"));
    }
    if (line.text.contains('\r')) {
        return Fault(line,
                     QStringLiteral("a carriage return stands in the line; only a line's end may hold one, "
                                    "right before its line feed"));
    }
    return std::nullopt;
}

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

// What `key`'s line holds after its key, by the key's own check; a value that the run takes from
// elsewhere is not looked at.
std::optional<SettingsFault> CheckedValue(const FileLine& line, const SettingsKey& key,
                                          const platform::CredentialStore& credentials,
                                          const ReplacedSettings& replaced)
{
    if (replaced.test(static_cast<std::size_t>(key.setting))) {
        return std::nullopt;
    }
    if (const QString reason = key.check(line.text.sliced(key.key.size()), credentials); !reason.isEmpty()) {
        return Fault(line, reason);
    }
    return std::nullopt;
}

std::optional<SettingsFault> ValueFault(const FileLine& line, const SettingsKey& key,
                                        const platform::CredentialStore& credentials,
                                        const ReplacedSettings& replaced)
{
    if (std::optional<SettingsFault> fault = LineFault(line)) {
        return fault;
    }
    if (!line.text.startsWith(key.key)) {
        // A line without its key may be the password alone.
        if (key.form == StoredForm::Sealed) {
            return SettingsFault{line.number, QString::fromLatin1(key.key) +
                                                  QStringLiteral(" belongs here; the line is not shown, as "
                                                                 "it may hold the password")};
        }
        return Fault(line, QString::fromLatin1(key.key) + QStringLiteral(" belongs here"));
    }
    return CheckedValue(line, key, credentials, replaced);
}

// The lines of the sections that may follow the 16: each setting once, by name, in the section that
// holds it.
class NamedLines
{
public:
    NamedLines(const platform::CredentialStore& credentials, const ReplacedSettings& replaced)
        : m_credentials(credentials), m_replaced(replaced)
    {
    }

    std::optional<SettingsFault> Take(const FileLine& line, const SettingsSectionInfo& section)
    {
        const std::span<const SettingsKey> keys = SettingsKeysOf(section.section);
        const auto key = std::find_if(keys.begin(), keys.end(),
                                      [&line](const SettingsKey& k) { return line.text.startsWith(k.key); });
        if (key == keys.end()) {
            const QStringList names = KeysOf(section.section);
            return Fault(line,
                         QStringLiteral("no setting of %1; %2 %3")
                             .arg(QString::fromLatin1(section.header),
                                  names.size() == 1 ? QStringLiteral("it is") : QStringLiteral("they are"),
                                  Listed(names)));
        }
        FileLine& earlier = m_lines[static_cast<std::size_t>(key->setting)];
        if (earlier.number != 0) {
            return Fault(line, QStringLiteral("%1 stands on line %2 already")
                                   .arg(QString::fromLatin1(key->key))
                                   .arg(earlier.number));
        }
        earlier = line;
        return CheckedValue(line, *key, m_credentials, m_replaced);
    }

    // After the last line: a fixed position is whole or none.
    std::optional<SettingsFault> FixedPositionFault() const
    {
        if (m_replaced.test(static_cast<std::size_t>(kFixedPositionSettings[0]))) {
            return std::nullopt;
        }
        QString texts[std::size(kFixedPositionSettings)];
        QStringList missing;
        QStringList keys;
        const FileLine* first = nullptr;
        for (std::size_t i = 0; i < std::size(kFixedPositionSettings); ++i) {
            const SettingsKey& key = SettingsKeyOf(kFixedPositionSettings[i]);
            const FileLine& line = m_lines[static_cast<std::size_t>(key.setting)];
            keys << QString::fromLatin1(key.key);
            texts[i] = line.number == 0 ? QString()
                                        : StrictSettingsText(line.text.sliced(key.key.size()))
                                              .value_or(QStringLiteral("?"))
                                              .trimmed();
            if (texts[i].isEmpty()) {
                missing << keys.last();
            } else if (!first) {
                first = &line;
            }
        }
        if (nmea::ParseFixedPosition(texts[0], texts[1], texts[2]).valid) {
            return std::nullopt;
        }
        return Fault(*first, QStringLiteral("a fixed position needs %1; %2 is missing")
                                 .arg(Listed(keys), missing.join(u", ")));
    }

private:
    const platform::CredentialStore& m_credentials;
    const ReplacedSettings& m_replaced;
    // The line that each setting stood on; number 0 for none yet.
    std::array<FileLine, kSettingCount> m_lines{};
};

// The sections that may follow the 16 lines, each once and in any order.
std::optional<SettingsFault> LaterSectionsFault(FileLines& lines,
                                                const platform::CredentialStore& credentials,
                                                const ReplacedSettings& replaced)
{
    const std::span<const SettingsSectionInfo> sections = SettingsSections();
    QStringList headers;
    for (const SettingsSectionInfo& section : sections) {
        if (section.placement == SettingsPlacement::Named) {
            headers << QString::fromLatin1(section.header);
        }
    }
    const QString after = QString::fromLatin1(LastPositionalKey().key);
    NamedLines named(credentials, replaced);
    const SettingsSectionInfo* current = nullptr;
    QList<SettingsSection> seen;
    while (const FileLine* line = lines.Next()) {
        if (std::optional<SettingsFault> fault = LineFault(*line)) {
            return fault;
        }
        if (line->text.startsWith('[')) {
            const auto section =
                std::find_if(sections.begin(), sections.end(), [line](const SettingsSectionInfo& s) {
                    return s.placement == SettingsPlacement::Named && line->text == s.header;
                });
            if (section == sections.end() || seen.contains(section->section)) {
                return Fault(
                    *line,
                    QStringLiteral("the sections after %1 are %2, each once").arg(after, Listed(headers)));
            }
            current = &*section;
            seen.append(current->section);
            continue;
        }
        if (!current) {
            return Fault(*line,
                         QStringLiteral("only the %1 sections may follow %2").arg(Listed(headers), after));
        }
        if (std::optional<SettingsFault> fault = named.Take(*line, *current)) {
            return fault;
        }
    }
    return named.FixedPositionFault();
}

} // namespace

std::optional<SettingsFault> FindSettingsFault(QByteArrayView text,
                                               const platform::CredentialStore& credentials,
                                               const ReplacedSettings& replaced)
{
    FileLines lines(text);
    for (const SettingsSectionInfo& section : SettingsSections()) {
        if (section.placement != SettingsPlacement::Positional) {
            continue;
        }
        const FileLine* header = lines.Next();
        if (!header) {
            return EndsEarly(lines, section.header);
        }
        if (std::optional<SettingsFault> fault = HeaderFault(*header, section.header)) {
            return fault;
        }
        for (const SettingsKey& key : SettingsKeysOf(section.section)) {
            const FileLine* line = lines.Next();
            if (!line) {
                return EndsEarly(lines, key.key);
            }
            if (std::optional<SettingsFault> fault = ValueFault(*line, key, credentials, replaced)) {
                return fault;
            }
        }
    }
    return LaterSectionsFault(lines, credentials, replaced);
}

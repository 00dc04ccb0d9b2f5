#include "SettingsFile.h"

#include "nmea/FixedPosition.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsText.h"

#include <QList>

#include <optional>
#include <utility>

namespace {

// The lines of the text in order, without their line ends. Line ends in a row count as one, so no
// line is empty. The text is 8-bit text, which a zero byte ends.
class SettingsLines
{
public:
    explicit SettingsLines(QByteArrayView text)
    {
        ForEachSettingsFileLine(ReadableSettingsText(text).text,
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

// The value of a line among the 16, as its key is read; nothing when the line gives none.
std::optional<QByteArrayView> PositionalValue(const SettingsKey& key, QByteArrayView line)
{
    switch (key.reading) {
    case KeyReading::Skipped:
        return line.size() > key.key.size() ? line.sliced(key.key.size()) : QByteArrayView();
    case KeyReading::Matched:
        break;
    }
    return line.startsWith(key.key) ? std::optional(line.sliced(key.key.size())) : std::nullopt;
}

// Gives why the credential of `line` could not be read back, or nothing.
QString TakeValue(const SettingsKey& key, QByteArrayView line, SettingsValues& values,
                  const platform::CredentialStore& credentials)
{
    const std::optional<QByteArrayView> value = PositionalValue(key, line);
    if (!value) {
        return {};
    }
    switch (key.form) {
    case StoredForm::Plain:
        key.read(*value, values);
        return {};
    case StoredForm::Sealed:
        break;
    }
    const platform::CredentialResult revealed = credentials.Reveal(*value);
    key.read(revealed.value, values);
    values.unreadCredential = revealed.Ok() ? QByteArray() : value->toByteArray();
    return revealed.Ok() ? QString()
                         : revealed.failure + QStringLiteral("; the stored password was not read.");
}

// Takes a named section's settings from the first section with its header after the current line
// of `lines`; each setting that the section does not give is its default.
void TakeNamedSection(const SettingsSectionInfo& section, SettingsLines lines, SettingsValues& values)
{
    const std::span<const SettingsKey> keys = SettingsKeysOf(section.section);
    for (const SettingsKey& key : keys) {
        key.ResetToDefault(values);
    }
    if (!lines.Seek(section.header)) {
        return;
    }
    while (const std::optional<QByteArrayView> line = lines.NextInSection()) {
        for (const SettingsKey& key : keys) {
            if (line->startsWith(key.key)) {
                key.read(line->sliced(key.key.size()), values);
            }
        }
    }
}

// The sections after the 16 lines, each in whichever order they stand. A fixed position is taken
// only whole and valid, so that no half of one is sent for the receiver's.
void TakeLaterSections(const SettingsLines& lines, SettingsValues& values)
{
    for (const SettingsSectionInfo& section : SettingsSections()) {
        if (section.placement == SettingsPlacement::Named) {
            TakeNamedSection(section, lines, values);
        }
    }
    if (!nmea::ParseFixedPosition(values.fixedLatitude, values.fixedLongitude, values.fixedHeight).valid) {
        for (const Setting setting : kFixedPositionSettings) {
            SettingsKeyOf(setting).ResetToDefault(values);
        }
    }
}

} // namespace

void ApplySettingsDefaults(SettingsValues& values)
{
    for (const SettingsKey& key : SettingsKeys()) {
        key.ResetToDefault(values);
    }
}

QString ParseSettings(QByteArrayView text, SettingsValues& values,
                      const platform::CredentialStore& credentials)
{
    SettingsLines lines(text);
    QString problem;
    for (const SettingsSectionInfo& section : SettingsSections()) {
        if (section.placement != SettingsPlacement::Positional || !lines.Enter(section.header)) {
            continue;
        }
        for (const SettingsKey& key : SettingsKeysOf(section.section)) {
            const std::optional<QByteArrayView> line = lines.Next();
            if (!line) {
                TakeLaterSections(lines, values);
                return problem;
            }
            if (QString failure = TakeValue(key, *line, values, credentials); !failure.isEmpty()) {
                problem = std::move(failure);
            }
        }
    }
    TakeLaterSections(lines, values);
    return problem;
}

FormattedSettings FormatSettings(const SettingsValues& values, const platform::CredentialStore& credentials)
{
    // A credential that no key here opened stays as it was read (but for a carriage return, which
    // other readers take for a line end), until a pair of the user's takes its place.
    const platform::CredentialResult credential =
        values.userPassword.isEmpty() && !values.unreadCredential.isEmpty()
            ? platform::CredentialResult{SettingsLineValue(values.unreadCredential), QString()}
            : credentials.Protect(SettingsKeyOf(Setting::Credential).write(values));
    FormattedSettings formatted;
    if (!credential.Ok()) {
        formatted.problem = credential.failure + QStringLiteral("; the password was not saved.");
    }
    for (const SettingsSectionInfo& section : SettingsSections()) {
        const bool named = section.placement == SettingsPlacement::Named;
        QByteArray lines;
        for (const SettingsKey& key : SettingsKeysOf(section.section)) {
            if (named && key.IsDefault(values)) {
                continue;
            }
            lines += key.key;
            lines += key.form == StoredForm::Sealed ? credential.value : key.write(values);
            lines += '\n';
        }
        // A file that keeps the defaults keeps its 16 lines, as readers without these sections expect.
        if (!named || !lines.isEmpty()) {
            formatted.text += section.header;
            formatted.text += '\n' + lines;
        }
    }
    return formatted;
}

/*
 * Judges the outcome of a read of Corvane.ini for programs that cannot ask a user. Bytes that were
 * read go through FindSettingsFault, less the settings in `replaced`; a file that would not open
 * is told apart from an absent one by a look at the path itself. The other outcomes are refused
 * with the reader's reason.
 */
#include "StoredSettingsCheck.h"

#include "platform/CredentialStore.h"
#include "settings/SettingsCheck.h"

#include <QFile>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

// A link to nothing, or a file that this user may not open, is there: only an absent name is none.
bool NothingStandsAt(const QString& path)
{
    struct stat entry = {};
    // lstat, because stat would follow a dangling link and report ENOENT for it. Another error,
    // such as EACCES, gives false, so the file counts as refused rather than missing.
    return ::lstat(QFile::encodeName(path).constData(), &entry) != 0 && errno == ENOENT;
}

} // namespace

StoredSettingsCheck CheckStoredSettings(const QString& path, const platform::PlainFileRead& file,
                                        const ReplacedSettings& replaced)
{
    switch (file.result) {
    case platform::PlainFileRead::Result::Read:
        if (const std::optional<SettingsFault> fault =
                FindSettingsFault(file.bytes, platform::CredentialStore(), replaced)) {
            // A fault without a line number names the path alone.
            const QString where =
                fault->line > 0 ? QStringLiteral("%1 line %2").arg(path).arg(fault->line) : path;
            return {StoredSettings::Refused,
                    QStringLiteral("%1: %2%3").arg(where, fault->reason, QLatin1StringView(kSettingsManual))};
        }
        return {StoredSettings::Sound, {}};
    case platform::PlainFileRead::Result::CannotOpen:
        if (NothingStandsAt(path)) {
            return {StoredSettings::Missing, {}};
        }
        return {StoredSettings::Refused, QStringLiteral("%1 cannot be opened: %2").arg(path, file.reason)};
    case platform::PlainFileRead::Result::NotPlain:
    case platform::PlainFileRead::Result::TooLarge:
        return {StoredSettings::Refused, QStringLiteral("%1 is not read: it %2").arg(path, file.reason)};
    case platform::PlainFileRead::Result::Failed:
        break;
    }
    return {StoredSettings::Refused, QStringLiteral("%1 cannot be read: %2").arg(path, file.reason)};
}

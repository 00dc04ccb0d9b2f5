#include "WriteSettingsCommand.h"

#include "platform/CredentialStore.h"
#include "platform/PlainFile.h"
#include "platform/SettingsFolder.h"
#include "service/StoredSettingsCheck.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QSaveFile>

namespace {

int Fail(std::FILE* err, const QString& problem, int code)
{
    std::fprintf(err, "corvane: %s\n", problem.toUtf8().constData());
    return code;
}

} // namespace

int WriteSettingsFile(const SettingsOverrides& overrides, std::FILE* out, std::FILE* err)
{
    const QString path = platform::SettingsFolder() + QStringLiteral("Corvane.ini");
    const platform::PlainFileRead read = platform::ReadPlainFile(path, kSettingsSizeLimit);
    const StoredSettingsCheck check = CheckStoredSettings(path, read, overrides.Replaced());
    if (check.state == StoredSettings::Refused) {
        return Fail(err, QStringLiteral("nothing written, as the file there is refused: ") + check.problem,
                    2);
    }
    const platform::CredentialStore credentials;
    SettingsValues values = DefaultSettings();
    if (check.state == StoredSettings::Sound) {
        // The check took every line but those that the options replace, so the reader has nothing
        // to say that matters.
        static_cast<void>(ParseSettings(read.bytes, values, credentials));
    }
    overrides.ApplyTo(values);
    if (const QString problem = platform::MakeSettingsFolder(); !problem.isEmpty()) {
        return Fail(err, problem, 1);
    }
    const FormattedSettings formatted = FormatSettings(values, credentials);
    // A login that cannot be sealed is not written in the clear, nor is the file written without it.
    if (!formatted.problem.isEmpty()) {
        return Fail(err, QStringLiteral("%1 is not written: %2").arg(path, formatted.problem), 1);
    }
    // Replaced only once written whole: a failure leaves the file that was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(formatted.text) != formatted.text.size() ||
        !file.flush() || !file.commit()) {
        return Fail(err, QStringLiteral("%1 is not written: %2").arg(path, file.errorString()), 1);
    }
    std::fprintf(out, "Settings written to %s\n", path.toUtf8().constData());
    return 0;
}

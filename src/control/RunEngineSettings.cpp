#include "control/RunEngine.h"
#include "platform/CredentialStore.h"
#include "platform/PlainFile.h"

#include <QSaveFile>

#include <cstdio>

namespace {

// The window may be closing when the settings are written: the terminal is the one place left to
// say that they were not.
void ReportUnsavedSettings(const QString& path, const QString& reason)
{
    std::fprintf(stderr, "Corvane: The settings could not be saved to %s: %s\n", qPrintable(path),
                 qPrintable(reason));
}

void ReportUnsavedSettings(const QSaveFile& file)
{
    ReportUnsavedSettings(file.fileName(), file.errorString());
}

void ReportUnreadSettings(const QString& path, const QString& reason)
{
    std::fprintf(stderr, "Corvane: The settings were not read from %s: it %s; the defaults are used.\n",
                 qPrintable(path), qPrintable(reason));
}

} // namespace

void RunEngine::ReadSettings()
{
    ReadSettings(platform::ReadPlainFile(m_strSettingsPath, kSettingsSizeLimit));
}

void RunEngine::ReadSettings(const platform::PlainFileRead& file)
{
    SettingsValues values = m_settings;
    switch (file.result) {
    case platform::PlainFileRead::Result::Read:
        break;
    case platform::PlainFileRead::Result::Failed:
        return;
    case platform::PlainFileRead::Result::NotPlain:
    case platform::PlainFileRead::Result::TooLarge:
        ReportUnreadSettings(m_strSettingsPath, file.reason);
        [[fallthrough]];
    case platform::PlainFileRead::Result::CannotOpen:
        ApplySettingsDefaults(values);
        TakeSettings(values);
        return;
    }
    // The window has no place for it: a user who finds the password empty learns why on the terminal.
    if (const QString problem = ParseSettings(file.bytes, values, platform::CredentialStore());
        !problem.isEmpty()) {
        std::fprintf(stderr, "Corvane: %s\n", qPrintable(problem));
    }
    TakeSettings(values);
}

// The file is replaced only once it is written whole: a file that cannot be created, or a write
// that fails, leaves the previous file as it was; both are told on the terminal, as is a credential
// that could not be protected.
void RunEngine::WriteSettings()
{
    // A FIFO would block the write, and a device or a directory is not replaced by a file. A link to
    // a plain file is written through: QSaveFile replaces the file it leads to.
    if (const QString reason = platform::NotPlainFileReason(m_strSettingsPath); !reason.isEmpty()) {
        ReportUnsavedSettings(m_strSettingsPath, QStringLiteral("it ") + reason);
        return;
    }
    QSaveFile file(m_strSettingsPath);
    // A program directory where no new file can be made may still hold a Corvane.ini that its user
    // may write, as an installation shared by several users can. That file is written in place, where
    // a write that fails leaves a shorter file, which the reader reads as far as its lines go.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        ReportUnsavedSettings(file);
        return;
    }
    m_frontEnd.BeforeWriteSettings();
    const FormattedSettings formatted = FormatSettings(m_settings, platform::CredentialStore());
    if (!formatted.problem.isEmpty()) {
        std::fprintf(stderr, "Corvane: %s\n", qPrintable(formatted.problem));
    }
    // commit() renames even after a short write that a full disk or a size limit caused, so the
    // bytes must have reached the file before.
    if (file.write(formatted.text) != formatted.text.size() || !file.flush()) {
        ReportUnsavedSettings(file);
        file.cancelWriting();
        return;
    }
    if (!file.commit()) {
        ReportUnsavedSettings(file);
    }
}

void RunEngine::KeepSettingsChangedSince(SettingsValues& before)
{
    if (m_settings == before) {
        return;
    }
    WriteSettings();
    before = m_settings;
}

#include "app/ClientDlgSettings.h"

#include "app/CClientDlg.h"
#include "platform/CredentialStore.h"
#include "platform/PlainFile.h"

#include <QSaveFile>

#include <cstdio>

namespace {

// Calls `copy(member, value)` for each of the settings and the unread credential, with the
// controller's member that holds it and its value in the file's terms.
template <class Dlg, class Values, class Copy> void ForEachSetting(Dlg& dlg, Values& values, Copy copy)
{
    auto& broadcaster = dlg.m_dlgBroadcaster;
    auto& com = dlg.m_dlgSettings.m_dlgComPort.m_settings;
    copy(broadcaster.m_strHostPort, values.hostPort);
    copy(broadcaster.m_strUserPassword, values.userPassword);
    copy(broadcaster.m_nAttempts, values.attempts);
    // "Time=" is read and written as a signed number; the controller keeps the seconds unsigned.
    copy(broadcaster.m_nSeconds, values.seconds);
    copy(dlg.m_dlgSettings.m_nOutput, values.output);
    copy(com.portText, values.portText);
    copy(com.baudText, values.baudText);
    copy(com.dataBitsText, values.dataBitsText);
    copy(com.parityText, values.parityText);
    copy(com.stopBitsText, values.stopBitsText);
    copy(dlg.m_strMountPoint, values.mountPoint);
    copy(dlg.m_strNetwork, values.network);
    copy(dlg.m_dlgSettings.m_nGgaInterval, values.ggaInterval);
    copy(dlg.m_dlgSettings.m_strLatitude, values.fixedLatitude);
    copy(dlg.m_dlgSettings.m_strLongitude, values.fixedLongitude);
    copy(dlg.m_dlgSettings.m_strHeight, values.fixedHeight);
    copy(dlg.m_unreadCredential, values.unreadCredential);
}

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

template <class To, class From> void Assign(To& to, const From& from)
{
    to = static_cast<To>(from);
}

} // namespace

SettingsValues SettingsOf(const CClientDlg& dlg)
{
    SettingsValues values;
    ForEachSetting(dlg, values, [](const auto& member, auto& value) { Assign(value, member); });
    return values;
}

void ApplySettings(const SettingsValues& values, CClientDlg& dlg)
{
    ForEachSetting(dlg, values, [](auto& member, const auto& value) { Assign(member, value); });
}

void CClientDlg::ReadSettings()
{
    SettingsValues values = SettingsOf(*this);
    const platform::PlainFileRead file = platform::ReadPlainFile(m_strSettingsPath, kSettingsSizeLimit);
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
        ApplySettings(values, *this);
        return;
    }
    // The window has no place for it: a user who finds the password empty learns why on the terminal.
    if (const QString problem = ParseSettings(file.bytes, values, platform::CredentialStore());
        !problem.isEmpty()) {
        std::fprintf(stderr, "Corvane: %s\n", qPrintable(problem));
    }
    ApplySettings(values, *this);
}

// The file is replaced only once it is written whole: a file that cannot be created, or a write
// that fails, leaves the previous file as it was; both are told on the terminal, as is a credential
// that could not be protected.
void CClientDlg::WriteSettings()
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
    // Without a selected entry (the lists could not be filled) the network read at start-up stays.
    if (m_cbNetwork) {
        m_strNetwork = CurrentEntry(m_cbNetwork, m_strNetwork);
    }
    const FormattedSettings formatted = FormatSettings(SettingsOf(*this), platform::CredentialStore());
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

void CClientDlg::KeepSettingsChangedSince(SettingsValues& before)
{
    if (SettingsOf(*this) == before) {
        return;
    }
    WriteSettings();
    before = SettingsOf(*this);
}

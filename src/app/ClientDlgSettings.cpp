#include "app/ClientDlgSettings.h"

#include "app/CClientDlg.h"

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
    copy(dlg.Engine().m_strMountPoint, values.mountPoint);
    copy(dlg.Engine().m_strNetwork, values.network);
    copy(dlg.m_dlgSettings.m_nGgaInterval, values.ggaInterval);
    copy(dlg.m_dlgSettings.m_strLatitude, values.fixedLatitude);
    copy(dlg.m_dlgSettings.m_strLongitude, values.fixedLongitude);
    copy(dlg.m_dlgSettings.m_strHeight, values.fixedHeight);
    copy(dlg.Engine().m_unreadCredential, values.unreadCredential);
    copy(broadcaster.m_protocol, values.protocol);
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

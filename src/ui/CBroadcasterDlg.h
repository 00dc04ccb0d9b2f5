#pragma once

#include "ntrip/NtripProtocol.h"
#include "settings/SettingsFile.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

class QComboBox;

namespace ui {
class DataExchange;
}

// The caster, the credential and the reconnection settings. Each showing edits a copy of the
// program's settings in its members and gives it back on an OK whose checks all pass. The window
// itself is built on the first showing.
class CBroadcasterDlg : public QDialog
{
public:
    explicit CBroadcasterDlg(QWidget* parent = nullptr);

    // Shows the caster settings of `values` and gives `values` back with what OK took; nothing
    // after Cancel.
    std::optional<SettingsValues> Edit(const SettingsValues& values);
    // The members from `values`, and `values` with the members.
    void SetValues(const SettingsValues& values);
    SettingsValues Values(SettingsValues values) const;
    // Runs the dialog modally on its members: OnInitDialog(), then the modal loop. Returns
    // QDialog::Accepted on OK.
    int DoModal();

    // Puts the members into the controls and fills the caster list; the list's own filling does
    // not count as a change.
    bool OnInitDialog();
    // The casters of the cached table, standing on the one of m_strHostPort, or that text alone.
    void FillCasterList();
    void OnHostPortSelChange();
    void OnHostPortEditChange();
    // Takes the controls' values into the members and closes the dialog, unless a check fails:
    // then its message is shown and the dialog stays open with the focus on that control.
    void OnOK();

    // Pushes the members to the controls (false), or checks the controls and takes their values
    // (true); false when a check failed, and then the members are as they were.
    bool UpdateData(bool saveAndValidate);
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }

    QComboBox* m_cbHostPort = nullptr;
    QString m_strUserPassword; // "user:password"; never shown in the clear, never logged
    QString m_strHostPort;     // "host:port", often followed by "/" and the caster's identifier
    int32_t m_nAttempts = 0;
    uint32_t m_nSeconds = 0;
    QString m_strCachePath;
    bool m_bChanged = false; // the user chose or typed another caster while the dialog was open
    // The protocol that the caster is spoken to in: the Protocol list.
    NtripProtocol m_protocol = NtripProtocol::Ntrip1;

    static constexpr int kUserPasswordLimit = 50;
    static constexpr int kHostPortLimit = 100;
    static constexpr int kMaxReconnectNumber = 1000;

private:
    void CreateControls();
    void DoDataExchange(ui::DataExchange& exchange);
    // The most characters that OK takes of the caster text: the field's limit, or the length of
    // an entry of the cached table that stands as the list gave it.
    int HostPortLimit() const;

    QHash<int, QWidget*> m_controls;
    int m_nCachedEntries = 0; // the first entries of the caster list, those of the cached table
};

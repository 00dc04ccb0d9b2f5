#pragma once

#include "nmea/FixedPosition.h"
#include "nmea/GgaIntervals.h"
#include "settings/OutputSettings.h"
#include "settings/SettingsFile.h"
#include "ui/CComPortDlg.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace ui {

// Control ids of the Settings dialog.
enum SettingsControl : int
{
    IDC_OUTPUT_COMPORT = 1008,
    IDC_OUTPUT_NONE = 1009,
    IDC_COMPORT_SETTINGS = 1010,
    IDC_ABOUT = 1042,
    IDC_GGA_INTERVAL = 1101,
    IDC_FIXED_LATITUDE = 1102,
    IDC_FIXED_LONGITUDE = 1103,
    IDC_FIXED_HEIGHT = 1104,
    IDC_TCP_SERVER = 1105,
    IDC_RECORD_FOLDER = 1106,
    IDC_RECORD_FILES = 1107,
    IDC_UDP = 1108,
};

} // namespace ui

// The output settings: where the stream goes, and the serial settings behind them, how often the
// position goes to the caster, the fixed position sent for the receiver's, and the outputs that
// also get the stream (a TCP server, a recording, UDP), with the way to the About box. Each showing edits a
// copy of the program's settings in its members: OK gives back what was chosen and typed, Cancel nothing.
class CSettingsDlg : public QDialog
{
public:
    explicit CSettingsDlg(QWidget* parent = nullptr);
    ~CSettingsDlg() override;

    // Shows the output, serial, position and outputs settings of `values` and gives `values` back
    // with what OK took; nothing after Cancel (the COM-Port Settings dialog's OK has given its own already).
    std::optional<SettingsValues> Edit(const SettingsValues& values);
    // The members from `values`, and `values` with the members.
    void SetValues(const SettingsValues& values);
    SettingsValues Values(SettingsValues values) const;
    // Runs the dialog modally on its members: OnInitDialog(), then the modal loop. Gives
    // QDialog::Accepted on OK.
    int DoModal();

    // Shows the members in the controls.
    bool OnInitDialog();
    // Closes the dialog only with a fixed position that is none or valid, and outputs that are off
    // or valid.
    void OnOK();
    // The COM-Port Settings dialog; its OK keeps the serial settings however this dialog ends.
    void OnComPortSettings();
    // A new About box for each showing.
    void OnAbout();

    // Shows the members (false), or takes the controls into them (true): then all or nothing, and
    // false when a check failed, whose message was shown.
    bool UpdateData(bool saveAndValidate);
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }

    // The fixed position that the members hold: none when the three texts are empty or invalid.
    std::optional<nmea::FixedPosition> FixedPosition() const;

    // The message of an OK refused for a fixed position field that does not hold a number in range.
    static QString FixedPositionMessage(int id);
    // The message of an OK refused for an output field, with the reason that its setting gives.
    static QString OutputMessage(int id, const QString& reason);

    int32_t m_nOutput = -1;                             // 0 serial port, 1 none, -1 no choice yet
    int32_t m_nGgaInterval = nmea::kDefaultGgaInterval; // seconds between positions sent, 0 for once
    // The fixed position as typed, in decimal degrees and metres; all three empty for none.
    QString m_strLatitude;
    QString m_strLongitude;
    QString m_strHeight;
    // The outputs beside the receiver's port, each text empty for off.
    QString m_strTcpServer;
    QString m_strRecordFolder;
    RecordRotation m_recordRotation = RecordRotation::Hour;
    QString m_strUdp;
    CComPortDlg m_dlgComPort;
    // Called with the serial settings after each OK of the COM-Port Settings dialog, while this
    // dialog stays open: they are the program's from then on.
    std::function<void(const ComSettings&)> m_onComPortOK;

private:
    QHash<int, QWidget*> m_controls;
};

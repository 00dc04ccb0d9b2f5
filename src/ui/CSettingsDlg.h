#pragma once

#include "ui/CComPortDlg.h"

#include <QDialog>
#include <QHash>

#include <cstdint>
#include <functional>

namespace ui {

// Control ids of the Settings dialog.
enum SettingsControl : int
{
    IDC_OUTPUT_COMPORT = 1008,
    IDC_OUTPUT_NONE = 1009,
    IDC_COMPORT_SETTINGS = 1010,
    IDC_ABOUT = 1042,
};

} // namespace ui

// The output settings: where the stream goes, and the serial settings behind them, with the way
// to the About box. The object lives as long as the controller; each showing starts from what it
// holds, OK keeps the output chosen, Cancel the one before.
class CSettingsDlg : public QDialog
{
public:
    explicit CSettingsDlg(QWidget* parent = nullptr);
    ~CSettingsDlg() override;

    // Runs the dialog modally: OnInitDialog(), then the modal loop. Gives QDialog::Accepted on OK.
    int DoModal();

    // Shows m_nOutput in the radio group.
    bool OnInitDialog();
    void OnOK();
    // The COM-Port Settings dialog; its OK keeps the serial settings however this dialog ends.
    void OnComPortSettings();
    // A new About box for each showing.
    void OnAbout();

    // Shows m_nOutput (false), or takes the radio choice into it (true).
    void UpdateData(bool saveAndValidate);
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }

    int32_t m_nOutput = -1; // 0 serial port, 1 none, -1 no choice yet
    CComPortDlg m_dlgComPort;
    // Called after each OK of the COM-Port Settings dialog, while this dialog stays open: the serial
    // settings are the program's from then on.
    std::function<void()> m_onComPortOK;

private:
    QHash<int, QWidget*> m_controls;
};

#pragma once

#include "serial/ComSettings.h"

#include <QDialog>
#include <QHash>

class QComboBox;

namespace ui {

// Control ids of the COM-Port Settings dialog.
enum ComPortControl : int
{
    IDC_PORT = 1011,
    IDC_BAUDRATE = 1017,
    IDC_DATABITS = 1018,
    IDC_PARITY = 1019,
    IDC_STOPBITS = 1020,
};

} // namespace ui

// The serial settings of the port towards the receiver, edited as the five texts of editable pick
// lists; OK derives the port's numbers from them. The port list offers COM1 to COM12, then the
// serial devices present when the dialog opens, by their paths. The object lives as long as the
// controller and holds the program's one ComSettings; each showing starts from what it holds.
class CComPortDlg : public QDialog
{
public:
    // The most characters of the port text: the longest path that Linux opens.
    static constexpr int kPortTextLimit = 4095;

    explicit CComPortDlg(QWidget* parent = nullptr);
    ~CComPortDlg() override;

    // Runs the dialog modally: OnInitDialog(), then the modal loop. Gives QDialog::Accepted on OK.
    int DoModal();

    // Fills the pick lists with their items and shows the texts of m_settings.
    bool OnInitDialog();
    // Takes the texts over and derives the numbers; a text that is too long keeps the dialog open.
    void OnOK();

    // Shows m_settings' texts (false), or checks the controls' texts and takes them over (true).
    bool UpdateData(bool saveAndValidate);
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }
    QComboBox* Combo(int id) const;

    ComSettings m_settings;
    // Where the present serial devices are looked for.
    QString m_deviceRoot;

private:
    QHash<int, QWidget*> m_controls;
};

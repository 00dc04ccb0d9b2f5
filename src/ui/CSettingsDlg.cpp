#include "CSettingsDlg.h"

#include "ui/CAboutDlg.h"
#include "ui/DialogTemplate.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace ui;
using K = ControlKind;

constexpr DialogSpec kSettingsDialog{"Settings", 159, 167};

// clang-format off
constexpr ControlSpec kControls[] = {
    {IDOK,                 K::DefaultPushButton, "OK",                20, 87,  50, 14},
    {IDCANCEL,             K::PushButton,        "Cancel",            83, 87,  50, 14},
    {IDC_OUTPUT_COMPORT,   K::AutoRadioButton,   "COM-Port",          13, 20,  47, 10},
    {IDC_OUTPUT_NONE,      K::AutoRadioButton,   "None",              13, 34,  33, 10},
    {IDC_COMPORT_SETTINGS, K::PushButton,        "COM-Port Settings", 64, 19,  86, 14},
    {-1,                   K::GroupBox,          "Select Output",      7,  7, 145, 44},
    {IDC_ABOUT,            K::PushButton,        "About",             54, 61,  50, 14},
};
// clang-format on

// The radio group in order: the output mode is the index of the checked button.
constexpr int kOutputButtons[] = {IDC_OUTPUT_COMPORT, IDC_OUTPUT_NONE};

} // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent) : QDialog(parent)
{
    m_controls = BuildDialog(this, kSettingsDialog, kControls);
    // Shown over this dialog, and destroyed as a member before this dialog lets go of its children.
    m_dlgComPort.setParent(this, m_dlgComPort.windowFlags());
    auto onClick = [this](int id, auto handler) {
        connect(static_cast<QPushButton*>(GetDlgItem(id)), &QPushButton::clicked, this, handler);
    };
    onClick(IDOK, &CSettingsDlg::OnOK);
    onClick(IDCANCEL, &QDialog::reject);
    onClick(IDC_COMPORT_SETTINGS, &CSettingsDlg::OnComPortSettings);
    onClick(IDC_ABOUT, &CSettingsDlg::OnAbout);
}

CSettingsDlg::~CSettingsDlg() = default;

int CSettingsDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

bool CSettingsDlg::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CSettingsDlg::OnOK()
{
    UpdateData(true);
    accept();
}

void CSettingsDlg::OnComPortSettings()
{
    if (m_dlgComPort.DoModal() == QDialog::Accepted && m_onComPortOK) {
        m_onComPortOK();
    }
}

void CSettingsDlg::OnAbout()
{
    CAboutDlg about(this);
    about.DoModal();
}

void CSettingsDlg::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_nOutput = -1;
        for (int i = 0; i < static_cast<int>(std::size(kOutputButtons)); ++i) {
            if (static_cast<QRadioButton*>(GetDlgItem(kOutputButtons[i]))->isChecked()) {
                m_nOutput = i;
            }
        }
        return;
    }
    for (int i = 0; i < static_cast<int>(std::size(kOutputButtons)); ++i) {
        auto* button = static_cast<QRadioButton*>(GetDlgItem(kOutputButtons[i]));
        // An exclusive group keeps one button checked; "no choice" has to clear them all.
        button->setAutoExclusive(false);
        button->setChecked(i == m_nOutput);
        button->setAutoExclusive(true);
    }
}

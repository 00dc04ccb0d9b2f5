#include "CSourceTableDlg.h"

#include "sourcetable/StreamDetails.h"
#include "ui/DialogTemplate.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace ui;
using K = ControlKind;

constexpr DialogSpec kSourceTableDialog{"Source Table", 160, 168};

// clang-format off
constexpr ControlSpec kControls[] = {
    {IDC_PREVIOUS, K::PushButton,            "Previous",   0,  0,  38,  14},
    {IDC_NEXT,     K::PushButton,            "Next",      41,  0,  38,  14},
    {IDC_SELECT,   K::DefaultPushButton,     "Select",    82,  0,  38,  14},
    {IDCANCEL,     K::PushButton,            "Cancel",   122,  0,  38,  14},
    {IDC_DETAILS,  K::ReadOnlyMultiLineEdit, nullptr,      0, 14, 160, 153},
};
// clang-format on

} // namespace

CSourceTableDlg::CSourceTableDlg(QWidget* parent) : QDialog(parent) {}

int CSourceTableDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CSourceTableDlg::CreateControls()
{
    m_controls = BuildDialog(this, kSourceTableDialog, kControls);
    GetDlgItem(IDC_DETAILS)->setAccessibleName(QStringLiteral("Stream details"));
    auto onClick = [this](int id, auto handler) {
        connect(static_cast<QPushButton*>(GetDlgItem(id)), &QPushButton::clicked, this, handler);
    };
    onClick(IDC_PREVIOUS, &CSourceTableDlg::OnPrevious);
    onClick(IDC_NEXT, &CSourceTableDlg::OnNext);
    onClick(IDC_SELECT, &CSourceTableDlg::OnSelect);
    onClick(IDCANCEL, &QDialog::reject);
}

bool CSourceTableDlg::OnInitDialog()
{
    if (m_controls.isEmpty()) {
        CreateControls();
    }
    for (const int id : {IDC_PREVIOUS, IDC_NEXT, IDC_SELECT}) {
        Enable(id, true);
    }
    m_nCount = static_cast<int32_t>(m_table.m_streams.size());
    BuildBroadcasterLines();
    FindCurrentEntry();
    if (m_nCount == 0) {
        m_nEntry = 0;
        for (const int id : {IDC_PREVIOUS, IDC_NEXT, IDC_SELECT}) {
            Enable(id, false);
        }
    } else {
        if (m_nCount == 1) {
            m_nEntry = 1;
        }
        Enable(IDC_PREVIOUS, m_nEntry > 1);
        Enable(IDC_NEXT, m_nEntry < m_nCount);
        ShowEntry(m_nEntry);
    }
    UpdateData(false);
    // Each showing starts as a new window would, with the focus on the first button that can be
    // pressed: a space bar pressed by habit pages, and only Enter or Select takes the stream.
    for (const int id : {int{IDC_PREVIOUS}, int{IDC_NEXT}, int{IDC_SELECT}, int{IDCANCEL}}) {
        if (GetDlgItem(id)->isEnabled()) {
            GetDlgItem(id)->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return true;
}

void CSourceTableDlg::OnPrevious()
{
    Enable(IDC_NEXT, true);
    m_nEntry -= 1;
    if (m_nEntry == 1) {
        Enable(IDC_PREVIOUS, false);
    }
    ShowEntry(m_nEntry);
    UpdateData(false);
}

void CSourceTableDlg::OnNext()
{
    Enable(IDC_PREVIOUS, true);
    m_nEntry += 1;
    if (m_nEntry == m_nCount) {
        Enable(IDC_NEXT, false);
    }
    ShowEntry(m_nEntry);
    UpdateData(false);
}

void CSourceTableDlg::OnSelect()
{
    UpdateData(true);
    accept();
}

void CSourceTableDlg::BuildBroadcasterLines()
{
    const BroadcasterLines lines = CasterLinesOf(m_table, m_strHostPort);
    m_strCasterLine = lines.caster;
    m_strNmeaLine = lines.nmea;
    m_strCasterMisc = lines.misc;
}

void CSourceTableDlg::FindCurrentEntry()
{
    m_nEntry = CurrentEntryOf(m_table, m_strMountPoint);
}

void CSourceTableDlg::ShowEntry(int32_t entry)
{
    if (entry < 1 || entry > m_table.m_streams.size()) {
        return;
    }
    m_table.m_currentStream = m_table.m_streams[entry - 1];
    m_strDetails = StreamDetailsText({m_strCasterLine, m_strNmeaLine, m_strCasterMisc},
                                     m_table.m_currentStream, m_nEntry, m_nCount);
}

void CSourceTableDlg::UpdateData(bool saveAndValidate)
{
    auto* details = static_cast<QPlainTextEdit*>(GetDlgItem(IDC_DETAILS));
    if (saveAndValidate) {
        // The control is read-only: what it shows is the text that was pushed to it.
        return;
    }
    // The text's lines end with a carriage return and a line feed, and a record's last field may
    // keep the carriage return of its line: the control shows line feeds alone.
    details->setPlainText(
        QString(m_strDetails).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).remove(u'\r'));
}

void CSourceTableDlg::Enable(int id, bool enabled)
{
    GetDlgItem(id)->setEnabled(enabled);
}

#include "CBroadcasterDlg.h"

#include "sourcetable/CasterList.h"
#include "ui/BroadcasterTemplate.h"
#include "ui/DataExchange.h"
#include "ui/DialogTemplate.h"
#include "ui/SettingsCopy.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <tuple>

CBroadcasterDlg::CBroadcasterDlg(QWidget* parent) : QDialog(parent) {}

std::optional<SettingsValues> CBroadcasterDlg::Edit(const SettingsValues& values)
{
    return ui::EditCopy(*this, values);
}

void CBroadcasterDlg::SetValues(const SettingsValues& values)
{
    m_strHostPort = values.hostPort;
    m_strUserPassword = values.userPassword;
    m_nAttempts = values.attempts;
    // "Time=" is a signed number; the dialog keeps the seconds unsigned.
    m_nSeconds = static_cast<uint32_t>(values.seconds);
    m_protocol = values.protocol;
}

SettingsValues CBroadcasterDlg::Values(SettingsValues values) const
{
    values.hostPort = m_strHostPort;
    values.userPassword = m_strUserPassword;
    values.attempts = m_nAttempts;
    values.seconds = static_cast<int32_t>(m_nSeconds);
    values.protocol = m_protocol;
    return values;
}

int CBroadcasterDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CBroadcasterDlg::CreateControls()
{
    m_controls = ui::BuildBroadcasterDialog(this);
    m_cbHostPort = static_cast<QComboBox*>(GetDlgItem(ui::IDC_HOSTPORT));

    connect(static_cast<QPushButton*>(GetDlgItem(ui::IDOK)), &QPushButton::clicked, this,
            &CBroadcasterDlg::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(ui::IDCANCEL)), &QPushButton::clicked, this,
            &CBroadcasterDlg::reject);
    // activated() and textEdited() come from the user alone: filling and selecting in code raise
    // neither, so the list's own filling leaves m_bChanged as it is.
    connect(m_cbHostPort, &QComboBox::activated, this, &CBroadcasterDlg::OnHostPortSelChange);
    connect(m_cbHostPort->lineEdit(), &QLineEdit::textEdited, this, &CBroadcasterDlg::OnHostPortEditChange);
}

bool CBroadcasterDlg::OnInitDialog()
{
    if (m_controls.isEmpty()) {
        CreateControls();
    }
    UpdateData(false);
    m_bChanged = false;
    FillCasterList();
    // Each showing starts as a new window would, with the focus on the first control.
    GetDlgItem(ui::IDOK)->setFocus(Qt::OtherFocusReason);
    return true;
}

// The list of an earlier showing goes first, whether or not the file can be read.
void CBroadcasterDlg::FillCasterList()
{
    const PickListEntries list = CasterEntriesOfFile(m_strCachePath, m_strHostPort);
    m_cbHostPort->clear();
    m_cbHostPort->addItems(list.entries);
    m_cbHostPort->setCurrentIndex(list.selected);
    m_nCachedEntries = static_cast<int>(list.entries.size()) - (list.found ? 0 : 1);
}

void CBroadcasterDlg::OnHostPortSelChange()
{
    m_bChanged = true;
}

void CBroadcasterDlg::OnHostPortEditChange()
{
    m_bChanged = true;
}

void CBroadcasterDlg::OnOK()
{
    if (UpdateData(true)) {
        accept();
    }
}

bool CBroadcasterDlg::UpdateData(bool saveAndValidate)
{
    const auto before = std::tuple(m_strUserPassword, m_strHostPort, m_nAttempts, m_nSeconds, m_protocol);
    ui::DataExchange exchange(this, saveAndValidate);
    DoDataExchange(exchange);
    if (exchange.Failed()) {
        std::tie(m_strUserPassword, m_strHostPort, m_nAttempts, m_nSeconds, m_protocol) = before;
        return false;
    }
    return true;
}

void CBroadcasterDlg::DoDataExchange(ui::DataExchange& exchange)
{
    auto edit = [this](int id) { return static_cast<QLineEdit*>(GetDlgItem(id)); };
    exchange.Text(edit(ui::IDC_USERPASSWORD), m_strUserPassword, kUserPasswordLimit);
    // Typing stops at the field's limit; OK may take a longer entry of the table.
    exchange.ComboText(m_cbHostPort, m_strHostPort,
                       exchange.SaveAndValidate() ? HostPortLimit() : kHostPortLimit);
    exchange.Number(edit(ui::IDC_ATTEMPTS), m_nAttempts, 0, kMaxReconnectNumber);
    exchange.Number(edit(ui::IDC_SECONDS), m_nSeconds, 0U, static_cast<uint32_t>(kMaxReconnectNumber));
    int protocol = static_cast<int>(m_protocol);
    exchange.ListIndex(static_cast<QComboBox*>(GetDlgItem(ui::IDC_PROTOCOL)), protocol);
    m_protocol = static_cast<NtripProtocol>(protocol);
}

int CBroadcasterDlg::HostPortLimit() const
{
    // A caster's line in the table may be longer than anyone would type; the user who takes it as
    // it stands has typed nothing.
    const int index = m_cbHostPort->currentIndex();
    const QString text = m_cbHostPort->currentText();
    const bool cached = index >= 0 && index < m_nCachedEntries && text == m_cbHostPort->itemText(index);
    return cached ? std::max(kHostPortLimit, static_cast<int>(text.size())) : kHostPortLimit;
}

#include "CComPortDlg.h"

#include "serial/PresentDevices.h"
#include "ui/DataExchange.h"
#include "ui/DialogTemplate.h"
#include "ui/TextLimit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

namespace {

using namespace ui;
using K = ControlKind;

constexpr DialogSpec kComPortDialog{"COM-Port Settings", 159, 167};

// clang-format off
constexpr ControlSpec kControls[] = {
    {IDOK,         K::DefaultPushButton, "OK",                 22, 125,  50,  14},
    {IDCANCEL,     K::PushButton,        "Cancel",             88, 125,  50,  14},
    {IDC_PORT,     K::DropDownCombo,     nullptr,              60,  18,  86,  50},
    {IDC_BAUDRATE, K::DropDownCombo,     nullptr,              60,  35,  86,  50},
    {IDC_DATABITS, K::DropDownCombo,     nullptr,              60,  52,  86,  39},
    {IDC_PARITY,   K::DropDownCombo,     nullptr,              60,  69,  86,  47},
    {IDC_STOPBITS, K::DropDownCombo,     nullptr,              60,  86,  86,  44},
    {-1,           K::GroupBox,          "COM-Port Settings",   7,   7, 145, 102},
    {-1,           K::LeftText,          "Port",               13,  20,  44,   8},
    {-1,           K::LeftText,          "Baud rate",          13,  37,  44,   8},
    {-1,           K::LeftText,          "Data bits",          13,  54,  44,   8},
    {-1,           K::LeftText,          "Parity",             13,  71,  44,   8},
    {-1,           K::LeftText,          "Stop bits",          13,  88,  44,   8},
};

constexpr FieldLabel kLabels[] = {
    {"Port",      IDC_PORT},
    {"Baud rate", IDC_BAUDRATE},
    {"Data bits", IDC_DATABITS},
    {"Parity",    IDC_PARITY},
    {"Stop bits", IDC_STOPBITS},
};
// clang-format on

// One pick list: the text of m_settings it shows, the most characters it takes, and its items in
// order.
struct Field
{
    int id;
    QString ComSettings::*text;
    int limit;
    QStringList ComSettingsItems::*items;
};

const QList<Field>& Fields()
{
    static const QList<Field> fields = {
        {IDC_PORT, &ComSettings::portText, CComPortDlg::kPortTextLimit, &ComSettingsItems::ports},
        {IDC_BAUDRATE, &ComSettings::baudText, 10, &ComSettingsItems::baudRates},
        {IDC_DATABITS, &ComSettings::dataBitsText, 15, &ComSettingsItems::dataBits},
        {IDC_PARITY, &ComSettings::parityText, 15, &ComSettingsItems::parities},
        {IDC_STOPBITS, &ComSettings::stopBitsText, 15, &ComSettingsItems::stopBits},
    };
    return fields;
}

// Shows `text`: the first item that begins with it, ignoring case, or else the text itself. A
// device's path is shown only by the item that is that path, since /dev/ttyUSB1 is not
// /dev/ttyUSB10 nor /dev/ttyusb1. Typing stops at `limit` characters; a longer text from the
// settings file is shown whole, not cut: it can be shortened, and OK refuses it until it fits.
void ShowText(QComboBox* combo, const QString& text, int limit)
{
    const Qt::MatchFlags match =
        IsPortPath(text) ? Qt::MatchExactly | Qt::MatchCaseSensitive : Qt::MatchStartsWith;
    const int index = combo->findText(text, match);
    combo->setCurrentIndex(index);
    if (index < 0) {
        combo->setEditText(text);
    }
    LimitText(combo->lineEdit(), limit);
}

} // namespace

CComPortDlg::CComPortDlg(QWidget* parent) : QDialog(parent), m_deviceRoot(serial::kSystemDeviceRoot)
{
    m_controls = BuildDialog(this, kComPortDialog, kControls);
    LabelFields(this, m_controls, kLabels);
    connect(static_cast<QPushButton*>(m_controls.value(IDOK)), &QPushButton::clicked, this,
            &CComPortDlg::OnOK);
    connect(static_cast<QPushButton*>(m_controls.value(IDCANCEL)), &QPushButton::clicked, this,
            &QDialog::reject);
}

CComPortDlg::~CComPortDlg() = default;

int CComPortDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

bool CComPortDlg::OnInitDialog()
{
    for (const Field& field : Fields()) {
        QComboBox* combo = Combo(field.id);
        combo->clear();
        combo->addItems(OfferedComSettings().*field.items);
    }
    QComboBox* ports = Combo(IDC_PORT);
    ports->addItems(serial::PresentSerialDevices(m_deviceRoot));
    // A device's path is longer than the field: the open list is as wide as its longest item.
    ports->view()->setMinimumWidth(ports->view()->sizeHintForColumn(0));
    UpdateData(false);
    return true;
}

void CComPortDlg::OnOK()
{
    if (!UpdateData(true)) {
        return;
    }
    m_settings.ParseTexts();
    accept();
}

bool CComPortDlg::UpdateData(bool saveAndValidate)
{
    if (!saveAndValidate) {
        for (const Field& field : Fields()) {
            QComboBox* combo = Combo(field.id);
            ShowText(combo, m_settings.*field.text, field.limit);
        }
        return true;
    }
    // All texts are checked before any is taken over, so that a refused OK changes nothing.
    ComSettings texts = m_settings;
    DataExchange exchange(this, true);
    for (const Field& field : Fields()) {
        exchange.ComboText(Combo(field.id), texts.*field.text, field.limit);
    }
    if (exchange.Failed()) {
        return false;
    }
    m_settings = texts;
    return true;
}

QComboBox* CComPortDlg::Combo(int id) const
{
    return qobject_cast<QComboBox*>(m_controls.value(id));
}

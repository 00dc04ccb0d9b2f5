#include "CSettingsDlg.h"

#include "settings/SerialSettings.h"
#include "ui/CAboutDlg.h"
#include "ui/DataExchange.h"
#include "ui/DialogTemplate.h"
#include "ui/SettingsCopy.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

namespace {

using namespace ui;
using K = ControlKind;

constexpr DialogSpec kSettingsDialog{"Settings", 159, 329};

constexpr const char* kHint = "Leave all three empty to send the receiver's own position.";

constexpr const char* kTcpServerLabel = "TCP server ([address:]port):";
constexpr const char* kRecordFolderLabel = "Record to folder:";
constexpr const char* kRecordFilesLabel = "New file every:";
constexpr const char* kUdpLabel = "UDP to (host:port):";

// clang-format off
constexpr ControlSpec kControls[] = {
    {IDOK,                 K::DefaultPushButton, "OK",                      20, 308,  50, 14},
    {IDCANCEL,             K::PushButton,        "Cancel",                  83, 308,  50, 14},
    {IDC_OUTPUT_COMPORT,   K::AutoRadioButton,   "COM-Port",                13,  20,  47, 10},
    {IDC_OUTPUT_NONE,      K::AutoRadioButton,   "None",                    13,  34,  33, 10},
    {IDC_COMPORT_SETTINGS, K::PushButton,        "COM-Port Settings",       64,  19,  86, 14},
    {-1,                   K::GroupBox,          "Select Output",            7,   7, 145, 44},
    {IDC_ABOUT,            K::PushButton,        "About",                   54,  61,  50, 14},
    {-1,                   K::LeftText,          "Send position every",      7,  86,  70,  8},
    {IDC_GGA_INTERVAL,     K::DropDownCombo,     nullptr,                   80,  84,  72, 70},
    {-1,                   K::LeftText,          "Latitude (\xC2\xB0)",     13, 114,  62,  8},
    {IDC_FIXED_LATITUDE,   K::Edit,              nullptr,                   78, 112,  68, 13},
    {-1,                   K::LeftText,          "Longitude (\xC2\xB0)",    13, 130,  62,  8},
    {IDC_FIXED_LONGITUDE,  K::Edit,              nullptr,                   78, 128,  68, 13},
    {-1,                   K::LeftText,          "Height (m)",              13, 146,  62,  8},
    {IDC_FIXED_HEIGHT,     K::Edit,              nullptr,                   78, 144,  68, 13},
    {-1,                   K::LeftText,          kHint,                     13, 162, 133, 16},
    {-1,                   K::GroupBox,          "Fixed position",           7, 101, 145, 82},
    {-1,                   K::LeftText,          kTcpServerLabel,           13, 203, 133,  8},
    {IDC_TCP_SERVER,       K::Edit,              nullptr,                   13, 212, 133, 13},
    {-1,                   K::LeftText,          kRecordFolderLabel,        13, 229, 133,  8},
    {IDC_RECORD_FOLDER,    K::Edit,              nullptr,                   13, 238, 133, 13},
    {-1,                   K::LeftText,          kRecordFilesLabel,         13, 257,  62,  8},
    {IDC_RECORD_FILES,     K::DropDownCombo,     nullptr,                   78, 255,  68, 30},
    {-1,                   K::LeftText,          kUdpLabel,                 13, 273, 133,  8},
    {IDC_UDP,              K::Edit,              nullptr,                   13, 282, 133, 13},
    {-1,                   K::GroupBox,          "Also send to",             7, 190, 145, 111},
};

constexpr FieldLabel kLabels[] = {
    {"Send position every",  IDC_GGA_INTERVAL},
    {"Latitude (\xC2\xB0)",  IDC_FIXED_LATITUDE},
    {"Longitude (\xC2\xB0)", IDC_FIXED_LONGITUDE},
    {"Height (m)",           IDC_FIXED_HEIGHT},
    {kTcpServerLabel,        IDC_TCP_SERVER},
    {kRecordFolderLabel,     IDC_RECORD_FOLDER},
    {kRecordFilesLabel,      IDC_RECORD_FILES},
    {kUdpLabel,              IDC_UDP},
};
// clang-format on

// The radio group in order: the output mode is the index of the checked button.
constexpr int kOutputButtons[] = {IDC_OUTPUT_COMPORT, IDC_OUTPUT_NONE};

// One edit of the fixed position, its member, and the range that its number must lie in.
struct PositionField
{
    int id;
    QString CSettingsDlg::*text;
    const char* label;
    int lowest;
    int highest;
};

// clang-format off
constexpr PositionField kPositionFields[] = {
    {IDC_FIXED_LATITUDE,  &CSettingsDlg::m_strLatitude,  "Latitude (\xC2\xB0)",  -90,    90},
    {IDC_FIXED_LONGITUDE, &CSettingsDlg::m_strLongitude, "Longitude (\xC2\xB0)", -180,   180},
    {IDC_FIXED_HEIGHT,    &CSettingsDlg::m_strHeight,    "Height (m)",           -1000, 100000},
};
// clang-format on

// Room for any number in range with more decimals than a receiver resolves.
constexpr int kPositionTextLimit = 32;

// One edit of an output, its member, how long its text may be, and why a text is not one.
struct OutputField
{
    int id;
    QString CSettingsDlg::*text;
    const char* label;
    int limit;
    QString (*fault)(const QString& text);
};

// The limits leave room for the longest value that the check takes: a bracketed IPv6 address and
// a port, a path of PATH_MAX, a host name of 253 characters and a port.
// clang-format off
constexpr OutputField kOutputFields[] = {
    {IDC_TCP_SERVER,    &CSettingsDlg::m_strTcpServer,    kTcpServerLabel,    64,   TcpServerFault},
    {IDC_RECORD_FOLDER, &CSettingsDlg::m_strRecordFolder, kRecordFolderLabel, 4095, RecordFolderFault},
    {IDC_UDP,           &CSettingsDlg::m_strUdp,          kUdpLabel,          264,  UdpFault},
};
// clang-format on

// Says why OK was refused and puts the focus on the field at fault, its text selected.
void Refuse(QWidget* dialog, QLineEdit* edit, const QString& message)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvane"), message, QMessageBox::Ok, dialog);
    box.exec();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

struct RefusedOutput
{
    const OutputField* field;
    QString reason;
};

// The first output whose text its setting refuses, after each text has lost the blanks at its
// ends: a slip of the keyboard, as no address, port or folder taken here ends in one.
std::optional<RefusedOutput> FirstRefusedOutput(QString (&texts)[std::size(kOutputFields)])
{
    for (std::size_t i = 0; i < std::size(kOutputFields); ++i) {
        texts[i] = texts[i].trimmed();
        if (QString reason = kOutputFields[i].fault(texts[i]); !reason.isEmpty()) {
            return RefusedOutput{&kOutputFields[i], std::move(reason)};
        }
    }
    return std::nullopt;
}

// The first field whose text keeps the three from being a fixed position, or null when they are
// none or a valid one. A field is tried with valid numbers in the others, so an empty one among
// filled ones is named too.
const PositionField* FirstInvalidField(const QString (&texts)[3])
{
    if (nmea::ParseFixedPosition(texts[0], texts[1], texts[2]).valid) {
        return nullptr;
    }
    for (int i = 0; i < 3; ++i) {
        QString trial[3] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        trial[i] = texts[i];
        if (!nmea::ParseFixedPosition(trial[0], trial[1], trial[2]).valid) {
            return &kPositionFields[i];
        }
    }
    return &kPositionFields[0];
}

} // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent) : QDialog(parent)
{
    m_controls = BuildDialog(this, kSettingsDialog, kControls);
    LabelFields(this, m_controls, kLabels);
    for (const PositionField& field : kPositionFields) {
        GetDlgItem(field.id)->setAccessibleDescription(QString::fromUtf8(kHint));
    }
    // Only the offered intervals can be chosen: nothing is typed into this list.
    auto* intervals = static_cast<QComboBox*>(GetDlgItem(IDC_GGA_INTERVAL));
    intervals->setEditable(false);
    for (const nmea::GgaInterval& interval : nmea::kGgaIntervals) {
        intervals->addItem(QString::fromUtf8(interval.text));
    }
    // Each entry carries its rotation, which is read back by value.
    auto* rotations = static_cast<QComboBox*>(GetDlgItem(IDC_RECORD_FILES));
    rotations->setEditable(false);
    for (const RecordRotation rotation : kRecordRotations) {
        rotations->addItem(RecordRotationText(rotation), static_cast<int>(rotation));
    }
    GetDlgItem(IDC_TCP_SERVER)
        ->setToolTip(QStringLiteral("Without an address, only programs on this computer can connect (%1).")
                         .arg(QLatin1StringView(kDefaultListenAddress)));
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

std::optional<SettingsValues> CSettingsDlg::Edit(const SettingsValues& values)
{
    return ui::EditCopy(*this, values);
}

void CSettingsDlg::SetValues(const SettingsValues& values)
{
    m_nOutput = values.output;
    m_nGgaInterval = values.ggaInterval;
    m_strLatitude = values.fixedLatitude;
    m_strLongitude = values.fixedLongitude;
    m_strHeight = values.fixedHeight;
    m_strTcpServer = values.tcpServer;
    m_strRecordFolder = values.recordFolder;
    m_recordRotation = values.recordRotation;
    m_strUdp = values.udpDestination;
    m_dlgComPort.m_settings = SerialSettingsOf(values);
}

SettingsValues CSettingsDlg::Values(SettingsValues values) const
{
    values.output = m_nOutput;
    values.ggaInterval = m_nGgaInterval;
    values.fixedLatitude = m_strLatitude;
    values.fixedLongitude = m_strLongitude;
    values.fixedHeight = m_strHeight;
    values.tcpServer = m_strTcpServer;
    values.recordFolder = m_strRecordFolder;
    values.recordRotation = m_recordRotation;
    values.udpDestination = m_strUdp;
    TakeSerialSettings(m_dlgComPort.m_settings, values);
    return values;
}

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
    if (UpdateData(true)) {
        accept();
    }
}

void CSettingsDlg::OnComPortSettings()
{
    if (m_dlgComPort.DoModal() == QDialog::Accepted && m_onComPortOK) {
        m_onComPortOK(m_dlgComPort.m_settings);
    }
}

void CSettingsDlg::OnAbout()
{
    CAboutDlg about(this);
    about.DoModal();
}

std::optional<nmea::FixedPosition> CSettingsDlg::FixedPosition() const
{
    return nmea::ParseFixedPosition(m_strLatitude, m_strLongitude, m_strHeight).position;
}

QString CSettingsDlg::FixedPositionMessage(int id)
{
    for (const PositionField& field : kPositionFields) {
        if (field.id == id) {
            return QStringLiteral("Please enter a number between %1 and %2 for %3, or leave all three "
                                  "fields of the fixed position empty.")
                .arg(field.lowest)
                .arg(field.highest)
                .arg(QString::fromUtf8(field.label));
        }
    }
    return {};
}

QString CSettingsDlg::OutputMessage(int id, const QString& reason)
{
    for (const OutputField& field : kOutputFields) {
        if (field.id == id) {
            return QStringLiteral("%1 %2.\n\nLeave the field empty to send nothing there.")
                .arg(QString::fromUtf8(field.label), reason);
        }
    }
    return {};
}

bool CSettingsDlg::UpdateData(bool saveAndValidate)
{
    auto* intervals = static_cast<QComboBox*>(GetDlgItem(IDC_GGA_INTERVAL));
    DataExchange exchange(this, saveAndValidate);
    QString texts[3];
    for (int i = 0; i < 3; ++i) {
        texts[i] = this->*kPositionFields[i].text;
        exchange.Text(static_cast<QLineEdit*>(GetDlgItem(kPositionFields[i].id)), texts[i],
                      kPositionTextLimit);
    }
    QString outputs[std::size(kOutputFields)];
    for (std::size_t i = 0; i < std::size(kOutputFields); ++i) {
        outputs[i] = this->*kOutputFields[i].text;
        exchange.Text(static_cast<QLineEdit*>(GetDlgItem(kOutputFields[i].id)), outputs[i],
                      kOutputFields[i].limit);
    }
    auto* rotations = static_cast<QComboBox*>(GetDlgItem(IDC_RECORD_FILES));
    if (!saveAndValidate) {
        rotations->setCurrentIndex(rotations->findData(static_cast<int>(m_recordRotation)));
        // An interval that the list does not offer shows no entry, and stays until one is chosen.
        intervals->setCurrentIndex(nmea::GgaIntervalIndex(m_nGgaInterval));
        for (int i = 0; i < static_cast<int>(std::size(kOutputButtons)); ++i) {
            auto* button = static_cast<QRadioButton*>(GetDlgItem(kOutputButtons[i]));
            // An exclusive group keeps one button checked; "no choice" has to clear them all.
            button->setAutoExclusive(false);
            button->setChecked(i == m_nOutput);
            button->setAutoExclusive(true);
        }
        return true;
    }
    if (exchange.Failed()) {
        return false;
    }
    // Checked before anything is taken over, so that a refused OK changes nothing.
    if (const PositionField* invalid = FirstInvalidField(texts)) {
        Refuse(this, static_cast<QLineEdit*>(GetDlgItem(invalid->id)), FixedPositionMessage(invalid->id));
        return false;
    }
    if (const std::optional<RefusedOutput> refused = FirstRefusedOutput(outputs)) {
        Refuse(this, static_cast<QLineEdit*>(GetDlgItem(refused->field->id)),
               OutputMessage(refused->field->id, refused->reason));
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        this->*kPositionFields[i].text = texts[i];
    }
    for (std::size_t i = 0; i < std::size(kOutputFields); ++i) {
        this->*kOutputFields[i].text = outputs[i];
    }
    if (const QVariant rotation = rotations->currentData(); rotation.isValid()) {
        m_recordRotation = static_cast<RecordRotation>(rotation.toInt());
    }
    if (const int index = intervals->currentIndex(); index >= 0) {
        m_nGgaInterval = nmea::kGgaIntervals[index].seconds;
    }
    m_nOutput = -1;
    for (int i = 0; i < static_cast<int>(std::size(kOutputButtons)); ++i) {
        if (static_cast<QRadioButton*>(GetDlgItem(kOutputButtons[i]))->isChecked()) {
            m_nOutput = i;
        }
    }
    return true;
}

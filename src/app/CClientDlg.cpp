#include "CClientDlg.h"

#include "control/StatusTexts.h"
#include "platform/PlainFile.h"
#include "platform/SettingsFolder.h"
#include "platform/WritableFile.h"
#include "settings/SerialSettings.h"
#include "sourcetable/StreamLabels.h"
#include "ui/CStreamDlg.h"
#include "ui/HealthLineView.h"
#include "ui/MainWindowTemplate.h"
#include "ui/ProgramIcon.h"
#include "ui/QuitQuestion.h"
#include "ui/StatusLine.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto kHealthTick = 1000ms;
// In the order in which a run disables them and a stop enables them again.
constexpr int kDisableOrder[] = {ui::IDC_NETWORK, ui::IDC_STREAM,      ui::IDC_SOURCETABLE,
                                 ui::IDC_START,   ui::IDC_BROADCASTER, ui::IDC_SETTINGS};
constexpr int kEnableOrder[] = {ui::IDC_NETWORK,     ui::IDC_STREAM,      ui::IDC_START,
                                ui::IDC_SOURCETABLE, ui::IDC_BROADCASTER, ui::IDC_SETTINGS};

} // namespace

CClientDlg::CClientDlg(QWidget* parent) : QDialog(parent), m_hIcon(ui::ProgramIcon())
{
    // Shown over the window; members, they are destroyed before the window lets go of its children.
    for (QDialog* dialog :
         std::initializer_list<QDialog*>{&m_dlgSettings, &m_dlgBroadcaster, &m_dlgSourceTable}) {
        dialog->setParent(this, dialog->windowFlags());
    }
}

// The engine, the last member, goes first: its destructor ends the workers.
CClientDlg::~CClientDlg() = default;

int CClientDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

bool CClientDlg::OnInitDialog()
{
    m_controls = ui::BuildMainWindow(this);
    BindControls();
    BindHealthLine();
    ConnectMessageMap();
    UpdateData(false);

    setWindowIcon(m_hIcon);
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    m_engine.OpenSettings();
    m_dlgBroadcaster.m_strCachePath = m_engine.CachePath();
    m_progress->setRange(0, m_engine.ProgressRange());
    m_progress->setValue(m_engine.ProgressPos());
    m_engine.FindFirstPort();

    m_engine.CreateWorkers();
    // The cached table follows the window's first paint (paintEvent).
    return true;
}

void CClientDlg::ReadCachedTable()
{
    if (m_bCachedTableRead) {
        return;
    }
    m_bCachedTableRead = true;
    if (m_dlgSourceTable.m_table.Parse()) {
        FillNetworkList(m_engine.Settings().network);
        FillStreamList(m_engine.Settings().network, m_engine.Settings().mountPoint);
    } else {
        TellUnreadTable();
    }
    // Said now, while the user can still act on it: OK writes the settings as the window goes. It
    // stands over the table's error, which a folder that takes no files would only bring back.
    if (const QString reason = platform::NotPlainFileReason(m_engine.SettingsPath()); !reason.isEmpty()) {
        m_engine.SetStatus(kSettingsNotPlainFile, m_engine.SettingsPath() + QLatin1Char(' ') + reason);
        UpdateData(false);
    } else if (!platform::CanWriteFile(m_engine.SettingsPath())) {
        m_engine.SetStatus(kSettingsNotKept, SettingsNotKeptDetail(m_engine.SettingsPath()));
        UpdateData(false);
    }
}

void CClientDlg::TellUnreadTable()
{
    const QFileInfo cache(m_dlgSourceTable.m_table.m_strPath);
    if (cache.exists() || cache.isSymLink()) {
        m_engine.SetStatus(kCorruptTable);
    } else if (m_engine.Settings().hostPort.trimmed().isEmpty()) {
        // A first start: the tooltip tells where the settings and the table will be kept.
        m_engine.SetStatus(kChooseCaster, platform::SettingsFolderText(platform::ChooseSettingsFolder()));
    } else {
        // A caster but no table yet (set up without the window): Start downloads it.
        m_engine.SetStatus(kIdleStatus);
    }
    m_engine.OnStopAll();
}

void CClientDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // A large caster's table takes longer to read than the window to appear: it is read once the
    // window is on the screen, right after this paint has reached it, and before anything in the
    // window can be chosen.
    if (!m_bCachedTableRead) {
        QMetaObject::invokeMethod(this, &CClientDlg::ReadCachedTable, Qt::QueuedConnection);
    }
}

void CClientDlg::BindControls()
{
    m_progress = static_cast<QProgressBar*>(GetDlgItem(ui::IDC_PROGRESS));
    m_cbNetwork = static_cast<QComboBox*>(GetDlgItem(ui::IDC_NETWORK));
    m_cbStream = static_cast<QComboBox*>(GetDlgItem(ui::IDC_STREAM));
}

void CClientDlg::ConnectMessageMap()
{
    auto onClick = [this](int id, auto handler) {
        connect(static_cast<QPushButton*>(GetDlgItem(id)), &QPushButton::clicked, this, handler);
    };
    onClick(ui::IDC_SETTINGS, [this] { OnSettings(); });
    onClick(ui::IDC_BROADCASTER, [this] { OnBroadcaster(); });
    onClick(ui::IDC_START, [this] { OnStart(); });
    // A handler of the controller, called as a call of the window's, not by a member pointer of
    // the window's second base.
    onClick(ui::IDC_STOP, [this] { m_engine.OnStop(); });
    onClick(ui::IDC_SOURCETABLE, [this] { OnSourceTable(); });
    // activated() is raised by the user's choice only, as a selection change notification is.
    connect(m_cbStream, &QComboBox::activated, this, &CClientDlg::OnStreamSelChange);
    connect(m_cbNetwork, &QComboBox::activated, this, &CClientDlg::OnNetworkSelChange);

    // Closing the window with its title bar's button, or Ctrl+Q, is the OK that saves the settings.
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &CClientDlg::OnQuit);
}

void CClientDlg::OnOK()
{
    m_engine.WriteSettings();
    UpdateData(true);
    accept();
}

void CClientDlg::OnCancel()
{
    QDialog::reject();
}

void CClientDlg::OnQuit()
{
    if (StopRunToClose()) {
        OnOK();
    }
}

// Escape: closes without writing, once a run that is open has been stopped.
void CClientDlg::reject()
{
    if (StopRunToClose()) {
        OnCancel();
    }
}

void CClientDlg::closeEvent(QCloseEvent* event)
{
    if (!StopRunToClose()) {
        event->ignore();
        return;
    }
    OnOK();
    event->accept();
}

bool CClientDlg::StopRunToClose()
{
    if (m_engine.CurrentRun() == 0) {
        return true;
    }
    if (ui::AskStopAndQuit(this) == ui::QuitAnswer::KeepRunning) {
        return false;
    }
    // The run may have ended by itself while the question was open: Stop then closes nothing.
    m_engine.OnStop();
    return true;
}

void CClientDlg::OnStart()
{
    m_engine.StartRun(ShownStream());
}

StreamChoice CClientDlg::ShownStream() const
{
    return {CurrentEntryIndex(m_cbStream), m_cbStream->currentText(),
            CurrentEntry(m_cbNetwork, kAllNetworks)};
}

RunId CClientDlg::BeginRun()
{
    return m_engine.BeginRun();
}

void CClientDlg::OnBroadcaster()
{
    SettingsValues before = m_engine.Settings();
    std::optional<SettingsValues> edited = m_dlgBroadcaster.Edit(before);
    if (!edited) {
        return;
    }
    // A login typed now takes the place of the stored one that could not be read.
    if (edited->userPassword != before.userPassword) {
        edited->unreadCredential.clear();
    }
    m_engine.TakeSettings(*edited);
    m_engine.ResetReconnectCounters();
    if (m_dlgBroadcaster.m_bChanged) {
        ResetPickLists();
        m_engine.SetStatus(kIdleStatus);
        UpdateData(false);
        OnStart();
    }
    // Once a new caster's lists and run have replaced the old caster's stream, which is not kept.
    m_engine.KeepSettingsChangedSince(before);
}

void CClientDlg::OnSettings()
{
    // The COM-Port Settings dialog's OK keeps its settings at once, however this dialog ends.
    SettingsValues before = m_engine.Settings();
    m_dlgSettings.m_onComPortOK = [this, &before](const ComSettings& serial) {
        SettingsValues values = m_engine.Settings();
        TakeSerialSettings(serial, values);
        m_engine.TakeSettings(values);
        m_engine.KeepSettingsChangedSince(before);
    };
    const std::optional<SettingsValues> edited = m_dlgSettings.Edit(m_engine.Settings());
    m_dlgSettings.m_onComPortOK = nullptr;
    if (edited) {
        m_engine.TakeSettings(*edited);
    }
    m_engine.KeepSettingsChangedSince(before);
}

void CClientDlg::OnSourceTable()
{
    m_dlgSourceTable.m_strHostPort = m_engine.Settings().hostPort;
    m_dlgSourceTable.m_strMountPoint = m_engine.Settings().mountPoint;
    m_dlgSourceTable.m_distanceFrom = m_engine.KnownPosition();
    if (m_dlgSourceTable.DoModal() != QDialog::Accepted) {
        return;
    }
    FillStreamList(kAllNetworks, QString());
    m_cbStream->setCurrentIndex(m_dlgSourceTable.m_nEntry);
    OnStreamSelChange();
    m_engine.SetStatus(kIdleStatus);
    UpdateData(false);
}

void CClientDlg::DisableControls()
{
    for (const int id : kDisableOrder) {
        GetDlgItem(id)->setEnabled(false);
    }
}

void CClientDlg::EnableControls()
{
    for (const int id : kEnableOrder) {
        GetDlgItem(id)->setEnabled(true);
    }
}

void CClientDlg::UpdateData(bool saveAndValidate)
{
    auto* status = static_cast<ui::StatusLine*>(GetDlgItem(ui::IDC_STATUS));
    auto* bytes = static_cast<QLabel*>(GetDlgItem(ui::IDC_BYTES));
    if (saveAndValidate) {
        m_engine.TakeShownStatus(status->text(), bytes->text().left(15));
    } else {
        const StatusTexts shown = m_engine.ShownStatus();
        status->SetStatus(shown.status, shown.detail);
        bytes->setText(shown.bytes);
    }
}

void CClientDlg::ShowStatus()
{
    UpdateData(false);
}

void CClientDlg::ShowProgress()
{
    if (m_progress) {
        m_progress->setValue(m_engine.ProgressPos());
    }
}

void CClientDlg::ShowHealth()
{
    RefreshHealthLine();
}

void CClientDlg::ClearHealth()
{
    ClearHealthLine();
}

void CClientDlg::BeforeWriteSettings()
{
    // Without a selected entry (the lists could not be filled) the network read at start-up stays.
    if (m_cbNetwork) {
        m_engine.SetNetwork(CurrentEntry(m_cbNetwork, m_engine.Settings().network));
    }
}

CSourceTable& CClientDlg::Table()
{
    return m_dlgSourceTable.m_table;
}

void CClientDlg::BindHealthLine()
{
    m_healthLine = static_cast<ui::HealthLineView*>(GetDlgItem(ui::IDC_HEALTH));
    connect(m_healthLine, &ui::HealthLineView::activated, this, &CClientDlg::OnHealthLine);
    m_healthTimer.setInterval(kHealthTick);
    connect(&m_healthTimer, &QTimer::timeout, this, &CClientDlg::RefreshHealthLine);
}

void CClientDlg::RefreshHealthLine()
{
    const auto now = std::chrono::steady_clock::now();
    const health::HealthSnapshot snapshot = m_engine.Health(now);
    if (!snapshot.running) {
        ClearHealthLine();
        return;
    }
    m_healthLine->Show(snapshot);
    m_engine.KeepReceiverPosition(snapshot, now);
    m_engine.ReconsiderNearest(snapshot, now);
    if (!m_healthTimer.isActive()) {
        m_healthTimer.start();
    }
}

void CClientDlg::ClearHealthLine()
{
    m_healthTimer.stop();
    if (m_healthLine) {
        m_healthLine->Clear();
    }
}

void CClientDlg::OnHealthLine()
{
    if (!m_dlgStream) {
        m_dlgStream = std::make_unique<CStreamDlg>(
            [this] { return m_engine.Health(std::chrono::steady_clock::now()); }, this);
        m_dlgStream->setWindowIcon(m_hIcon);
    }
    m_dlgStream->show();
    m_dlgStream->raise();
    m_dlgStream->activateWindow();
}

#include "CClientDlg.h"

#include "app/ClientDlgSettings.h"
#include "app/Messages.h"
#include "app/StatusTexts.h"
#include "ntrip/HostPort.h"
#include "ntrip/NtripRequest.h"
#include "platform/Pause.h"
#include "platform/PlainFile.h"
#include "platform/PostedMessage.h"
#include "platform/ProgramPaths.h"
#include "platform/WritableFile.h"
#include "sourcetable/StreamLabels.h"
#include "ui/CStreamDlg.h"
#include "ui/HealthLineView.h"
#include "ui/MainWindowTemplate.h"
#include "ui/ProgramIcon.h"
#include "ui/StatusLine.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

const QString kIdleStatus = QStringLiteral("Adjust Settings or press START.");
constexpr auto kReconnectTick = 1000ms;
constexpr auto kHealthTick = 1000ms;
constexpr int kProgressRange = 5000;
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
    m_strStatus = kIdleStatus;
    m_strBytes = QStringLiteral("0");
}

CClientDlg::~CClientDlg()
{
    EndWorkers();
}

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

    m_strSettingsFile = QStringLiteral("Corvane.ini");
    m_nProgressRange = kProgressRange;
    m_nTotalBytes = 0;
    m_nProgressPos = 0;
    {
        std::lock_guard lock(m_runControl.Mutex());
        m_strBytes = QString::number(0);
    }
    m_strSettingsPath = GetPathBesideProgram(m_strSettingsFile);
    m_strCachePath = GetPathBesideProgram(QStringLiteral("sourcetable.dat"));
    m_dlgBroadcaster.m_strCachePath = m_strCachePath;

    ReadSettings();
    ResetReconnectCounters();
    m_progress->setRange(0, m_nProgressRange);
    m_progress->setValue(m_nProgressPos);
    m_serialPort.FindFirstPort();
    m_dlgSettings.m_dlgComPort.m_settings.ParseTexts();

    CreateWorkers();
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
        FillNetworkList(m_strNetwork);
        FillStreamList(m_strNetwork, m_strMountPoint);
    } else {
        SetStatus(kCorruptTable);
        OnStopAll();
    }
    // Said now, while the user can still act on it: OK writes the settings as the window goes. It
    // stands over the table's error, which a folder that takes no files would only bring back.
    if (const QString reason = platform::NotPlainFileReason(m_strSettingsPath); !reason.isEmpty()) {
        SetStatus(kSettingsNotPlainFile, m_strSettingsPath + QLatin1Char(' ') + reason);
        UpdateData(false);
    } else if (!platform::CanWriteFile(m_strSettingsPath)) {
        SetStatus(kSettingsNotKept, SettingsNotKeptDetail(m_strSettingsPath));
        UpdateData(false);
    }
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
    auto onClick = [this](int id, void (CClientDlg::*handler)()) {
        connect(static_cast<QPushButton*>(GetDlgItem(id)), &QPushButton::clicked, this, handler);
    };
    onClick(ui::IDC_SETTINGS, &CClientDlg::OnSettings);
    onClick(ui::IDC_BROADCASTER, &CClientDlg::OnBroadcaster);
    onClick(ui::IDC_START, &CClientDlg::OnStart);
    onClick(ui::IDC_STOP, &CClientDlg::OnStop);
    onClick(ui::IDC_SOURCETABLE, &CClientDlg::OnSourceTable);
    // activated() is raised by the user's choice only, as a selection change notification is.
    connect(m_cbStream, &QComboBox::activated, this, &CClientDlg::OnStreamSelChange);
    connect(m_cbNetwork, &QComboBox::activated, this, &CClientDlg::OnNetworkSelChange);

    // Closing the window with its title bar's button, or Ctrl+Q, is the OK that saves the settings.
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &CClientDlg::OnOK);
}

void CClientDlg::CreateWorkers()
{
    m_pInThread = std::make_unique<InThread>();
    m_pInThread->SetOwner(this);
    m_pInThread->SetOwnerWindow(this);
    m_pOutThread = std::make_unique<OutThread>();
    m_pOutThread->SetOwner(this);
    m_pOutThread->SetOwnerWindow(this);
    m_pInThread->Start();
    m_pOutThread->Start();
}

// A worker may be blocked in a socket or port call: closing both makes that call fail, and the
// closed run makes the failure do nothing, so both message loops can end.
void CClientDlg::EndWorkers()
{
    m_runControl.End();
    m_timer.Kill();
    CloseSocketAndPort();
    if (m_pInThread) {
        m_pInThread->Stop();
    }
    if (m_pOutThread) {
        m_pOutThread->Stop();
    }
}

void CClientDlg::OnOK()
{
    WriteSettings();
    UpdateData(true);
    accept();
}

void CClientDlg::OnCancel()
{
    QDialog::reject();
}

void CClientDlg::reject()
{
    OnCancel();
}

void CClientDlg::closeEvent(QCloseEvent* event)
{
    OnOK();
    event->accept();
}

void CClientDlg::OnStart()
{
    DisableControls();

    if (!ResolveServer()) {
        SetStatus(QStringLiteral("ERROR: Adjust Server Settings."));
        OnStopAll();
        return;
    }

    // What the stream list shows: "Update source table", or nothing (the lists could not be
    // filled), asks for the source table; an entry for its stream; any other text, typed, is the
    // mount point itself.
    const int entry = CurrentEntryIndex(m_cbStream);
    const QString shown = m_cbStream->currentText();
    if (entry == 0 || (entry < 0 && shown.isEmpty())) {
        SetMountPoint(QString(), false);
    } else if (entry > 0) {
        if (!ApplyStreamKey()) {
            SetStatus(kStreamNotInTable);
            OnStopAll();
            return;
        }
    } else {
        SetMountPoint(shown, false);
    }
    // A table or the user chose this mount point: one that would break the request line ends here.
    if (!IsSendableMountPoint(MountPointBytes())) {
        SetStatus(kUnsendableMountPoint);
        OnStopAll();
        return;
    }
    // Only the port brings the receiver's position, without which the caster drops the stream;
    // a fixed position stands in for it.
    if (m_bNeedsNmea && m_dlgSettings.m_nOutput == 1 && !m_dlgSettings.FixedPosition()) {
        SetStatus(kPositionNeedsPort);
        OnStopAll();
        return;
    }

    switch (m_dlgSettings.m_nOutput) {
    case 0: {
        const ComSettings& com = m_dlgSettings.m_dlgComPort.m_settings;
        m_serialPort.SetParameters(com.portText, com.Numbers());
        platform::Post(m_pOutThread.get(), WM_OPEN_PORT, BeginRun());
        break;
    }
    case 1:
        platform::Post(m_pInThread.get(), WM_CONNECT_SERVER, BeginRun());
        break;
    default:
        // No output chosen: the run stays without work until Stop.
        BeginRun();
        break;
    }
}

RunId CClientDlg::BeginRun()
{
    RunParameters run;
    run.address = QByteArray(m_szAddress);
    run.port = m_nPort;
    run.mountPoint = MountPointBytes();
    run.needsNmea = m_bNeedsNmea;
    run.userPassword = m_dlgBroadcaster.m_strUserPassword;
    run.attempts = m_dlgBroadcaster.m_nAttempts;
    run.output = m_dlgSettings.m_nOutput;
    run.streamSelection = std::max(CurrentEntryIndex(m_cbStream), 0);
    run.resendSeconds = m_dlgSettings.m_nGgaInterval;
    run.fixedPosition = m_dlgSettings.FixedPosition();
    // A stream's run learns of the receiver and the stream from its first byte on.
    if (!run.mountPoint.isEmpty() && (run.output == 0 || run.output == 1)) {
        m_health.Begin({run.output == 0, run.needsNmea, run.resendSeconds, run.fixedPosition});
    }
    return m_runControl.Begin(std::move(run));
}

QByteArray CClientDlg::MountPointBytes() const
{
    // The bytes are this mount point's when they read as its text.
    if (QString::fromUtf8(m_mountPointBytes) == m_strMountPoint) {
        return m_mountPointBytes;
    }
    return m_strMountPoint.toUtf8();
}

void CClientDlg::SetMountPoint(const QString& mountPoint, bool needsNmea)
{
    m_strMountPoint = mountPoint;
    m_mountPointBytes = mountPoint.toUtf8();
    m_bNeedsNmea = needsNmea && !mountPoint.isEmpty() && mountPoint != kUpdateSourceTable;
}

void CClientDlg::SetMountPoint(const StreamRecord* stream)
{
    if (stream == nullptr) {
        SetMountPoint(kUpdateSourceTable, false);
        return;
    }
    SetMountPoint(stream->mountpoint(), stream->nmeaNumber() != 0);
    m_mountPointBytes = stream->mountpointBytes().toByteArray();
}

bool CClientDlg::ResolveServer()
{
    const HostPort hostPort = SplitHostPort(m_dlgBroadcaster.m_strHostPort);
    m_strHost = hostPort.host;

    // Texts too long for the buffers are refused rather than cut, which would name another host.
    const QByteArray host = m_strHost.toUtf8();
    QByteArray address;
    if (IsNumericHost(m_strHost)) {
        if (host.size() > kNumericHostLimit) {
            return false;
        }
        address = host;
    } else {
        if (host.size() > kHostNameLimit) {
            return false;
        }
        const std::optional<QByteArray> found = m_lookupHost(host);
        if (!found || found->size() > kNumericHostLimit) {
            return false;
        }
        address = *found;
    }
    std::memcpy(m_szAddress, address.constData(), static_cast<size_t>(address.size()));
    m_szAddress[address.size()] = '\0';
    m_nPort = hostPort.port;
    return true;
}

bool CClientDlg::IsNumericHost(const QString& text)
{
    return ::IsNumericHost(text);
}

void CClientDlg::ResetReconnectCounters()
{
    m_nAttemptsLeft = m_dlgBroadcaster.m_nAttempts;
    m_nCountdown = static_cast<int32_t>(m_dlgBroadcaster.m_nSeconds);
}

void CClientDlg::CloseSocketAndPort()
{
    // A write under way holds both locks: it lets go once its call to the driver returns, at once
    // if it waits for room. A connection wait under way holds the socket's lock: it ends at once.
    m_serialPort.Interrupt();
    m_tcpSocket.Interrupt();
    {
        std::lock_guard lock(m_tcpSocket.m_lock);
        m_tcpSocket.CloseSocket();
    }
    {
        std::lock_guard lock(m_serialPort.m_lock);
        m_serialPort.Close();
    }
}

void CClientDlg::ResetCounters()
{
    m_nProgressPos = 0;
    OnUpdateProgress();
    m_nTotalBytes = 0;
    std::lock_guard lock(m_runControl.Mutex());
    m_strBytes = QString::number(0);
}

// What Stop and stop-all both do: close the run first, so that nothing of it acts any more,
// then the timer, the counters, the socket and the port.
void CClientDlg::EndRun()
{
    m_runControl.End();
    m_health.End();
    m_timer.Kill();
    ClearHealthLine();
    ResetReconnectCounters();
    CloseSocketAndPort();
    ResetCounters();
}

void CClientDlg::OnStop()
{
    EndRun();
    platform::Pause(m_stopPause);
    SetStatus(kIdleStatus);
    UpdateData(false);
    EnableControls();
}

void CClientDlg::OnStopAll()
{
    EndRun();
    UpdateData(false);
    m_timer.Kill();
    EnableControls();
}

void CClientDlg::OnBroadcaster()
{
    SettingsValues before = SettingsOf(*this);
    if (m_dlgBroadcaster.DoModal() != QDialog::Accepted) {
        return;
    }
    // A login typed now takes the place of the stored one that could not be read.
    if (m_dlgBroadcaster.m_strUserPassword != before.userPassword) {
        m_unreadCredential.clear();
    }
    ResetReconnectCounters();
    if (m_dlgBroadcaster.m_bChanged) {
        ResetPickLists();
        SetStatus(kIdleStatus);
        UpdateData(false);
        OnStart();
    }
    // Once a new caster's lists and run have replaced the old caster's stream, which is not kept.
    KeepSettingsChangedSince(before);
}

void CClientDlg::OnSettings()
{
    // The COM-Port Settings dialog's OK keeps its settings at once, however this dialog ends.
    SettingsValues before = SettingsOf(*this);
    m_dlgSettings.m_onComPortOK = [this, &before] { KeepSettingsChangedSince(before); };
    m_dlgSettings.DoModal();
    m_dlgSettings.m_onComPortOK = nullptr;
    KeepSettingsChangedSince(before);
}

void CClientDlg::OnSourceTable()
{
    m_dlgSourceTable.m_strHostPort = m_dlgBroadcaster.m_strHostPort;
    m_dlgSourceTable.m_strMountPoint = m_strMountPoint;
    if (m_dlgSourceTable.DoModal() != QDialog::Accepted) {
        return;
    }
    FillStreamList(kAllNetworks, QString());
    m_cbStream->setCurrentIndex(m_dlgSourceTable.m_nEntry);
    OnStreamSelChange();
    SetStatus(kIdleStatus);
    UpdateData(false);
}

void CClientDlg::OnTimer(int)
{
    SetStatus(QStringLiteral("Reconnect in %1 seconds").arg(m_nCountdown));
    UpdateData(false);
    // Wraps like the 32-bit counter it stands for, instead of overflowing.
    m_nCountdown = static_cast<int32_t>(static_cast<uint32_t>(m_nCountdown) - 1U);
    if (m_nCountdown < 1) {
        m_nCountdown = static_cast<int32_t>(m_dlgBroadcaster.m_nSeconds);
        platform::Post(m_pInThread.get(), WM_CONNECT_SERVER, m_runControl.Current());
        m_timer.Kill();
    }
}

void CClientDlg::OnRefreshView()
{
    UpdateData(false);
    RefreshHealthLine();
}

void CClientDlg::OnUpdateProgress()
{
    m_progress->setValue(m_nProgressPos);
}

void CClientDlg::OnStartReconnectTimer()
{
    m_timer.Start(kReconnectTick);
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
    std::lock_guard lock(m_runControl.Mutex());
    if (saveAndValidate) {
        m_strStatus = status->text();
        m_strBytes = bytes->text().left(15);
    } else {
        status->SetStatus(m_strStatus, StatusDetailLocked());
        bytes->setText(m_strBytes);
    }
}

bool CClientDlg::event(QEvent* event)
{
    if (const platform::PostedMessage* message = platform::AsPostedMessage(this, event)) {
        // Messages of a run that has ended are dropped: the stop has done all there is to do.
        if (m_runControl.IsCurrent(message->tag())) {
            if (m_windowTrace) {
                m_windowTrace(message->message());
            }
            OnWindowMessage(message->message());
        }
        return true;
    }
    return QDialog::event(event);
}

void CClientDlg::OnWindowMessage(int message)
{
    switch (message) {
    case WM_STOP_ALL:
        OnStopAll();
        break;
    case WM_LOAD_SOURCETABLE:
        OnLoadSourceTable();
        break;
    case WM_REFRESH_VIEW:
        OnRefreshView();
        break;
    case WM_UPDATE_PROGRESS:
        OnUpdateProgress();
        break;
    case WM_START_RECONNECT_TIMER:
        OnStartReconnectTimer();
        break;
    default:
        break;
    }
}

void CClientDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.Id()) {
        OnTimer(event->timerId());
    }
    QDialog::timerEvent(event);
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
    const health::HealthSnapshot snapshot = m_health.Snapshot(std::chrono::steady_clock::now());
    if (!snapshot.running) {
        ClearHealthLine();
        return;
    }
    m_healthLine->Show(snapshot);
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
            [this] { return m_health.Snapshot(std::chrono::steady_clock::now()); }, this);
        m_dlgStream->setWindowIcon(m_hIcon);
    }
    m_dlgStream->show();
    m_dlgStream->raise();
    m_dlgStream->activateWindow();
}

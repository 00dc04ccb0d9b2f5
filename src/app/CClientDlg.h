#pragma once

#include "app/CClientState.h"
#include "app/InThread.h"
#include "app/OutThread.h"
#include "platform/HostLookup.h"
#include "platform/WindowTimer.h"
#include "ui/CBroadcasterDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/CSourceTableDlg.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

class QComboBox;
class QProgressBar;

// The main window and the main controller: it owns all state of the program, and its handlers,
// all on the window thread, prepare and start a run, stop it and drive the reconnect countdown.
// The workers see only its widget-free part, CClientState, and the parameters fixed at Start.
class CClientDlg : public QDialog, public CClientState
{
public:
    explicit CClientDlg(QWidget* parent = nullptr);
    ~CClientDlg() override;

    // Runs the window modally: OnInitDialog(), then the modal loop.
    int DoModal();

    // Builds and sets up the window; ReadCachedTable follows its first paint.
    bool OnInitDialog();
    void OnOK();
    void OnCancel();

    void OnStart();
    void OnStop();
    void OnStopAll();
    void OnBroadcaster();
    void OnSettings();
    void OnSourceTable();
    void OnTimer(int id);
    void OnRefreshView();
    void OnUpdateProgress();
    void OnStartReconnectTimer();
    void OnLoadSourceTable();
    void OnStreamSelChange();
    void OnNetworkSelChange();

    bool FillNetworkList(const QString& keep);
    void FillStreamList(const QString& filter, const QString& previousMountPoint);
    // Both lists back to their template's one entry, which they stand on.
    void ResetPickLists();
    // Start-up's reading of the cache file into the pick lists, once; the window's first paint
    // asks for it, a window that is never shown (the tests) calls it.
    void ReadCachedTable();
    // The stream key rule: the mount point and its needs-position flag of the entries that both
    // pick lists stand on (a network list that stands on none counts as "All").
    void ApplyStreamKey();
    // The entry `list` stands on, or `none` when it stands on no entry (a typed text is none).
    static QString CurrentEntry(const QComboBox* list, const QString& none = QString());

    bool ResolveServer();
    static bool IsNumericHost(const QString& text);
    // Opens a run with what the window holds now: the address, the mount point, the settings and
    // the stream pick list's selection. Start calls it before it posts the run's first message.
    RunId BeginRun();
    void ResetReconnectCounters();
    void DisableControls();
    void EnableControls();
    void ReadSettings();
    void WriteSettings();

    // Pushes the status and counter texts to their controls (false), or reads them back (true).
    void UpdateData(bool saveAndValidate);
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }
    bool IsCountingDown() const { return m_timer.IsActive(); }

    // The window's own members; the widget-free ones that the workers see are CClientState's.
    QProgressBar* m_progress = nullptr;
    QComboBox* m_cbNetwork = nullptr;
    QComboBox* m_cbStream = nullptr;
    QIcon m_hIcon;
    QString m_strHost;
    CSettingsDlg m_dlgSettings;
    CBroadcasterDlg m_dlgBroadcaster;
    CSourceTableDlg m_dlgSourceTable;
    QString m_strMountPoint;
    QString m_strNetwork;
    int32_t m_nCountdown = 0;
    char m_szAddress[32] = {};
    int32_t m_nPort = 0;
    QString m_strSettingsPath;
    QString m_strSettingsFile;
    bool m_bCachedTableRead = false; // ReadCachedTable has run
    bool m_bNeedsNmea = false;

    // Called with each message of the open run that the window is about to handle; for diagnostics.
    std::function<void(int message)> m_windowTrace;
    // Stop waits this long for the workers to see the closed socket and port before the window
    // answers again. Tests that press Stop many times shorten it.
    std::chrono::milliseconds m_stopPause{600};
    // Turns a host name into dotted text; tests replace it so that no name server is asked.
    platform::HostLookup m_lookupHost = platform::LookupIPv4;

    static constexpr int kHostNameLimit = 49;    // bytes of a host name handed to the lookup
    static constexpr int kNumericHostLimit = 31; // bytes of m_szAddress before its terminating zero

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BindControls();
    void ConnectMessageMap();
    void CreateWorkers();
    void EndWorkers();
    void OnWindowMessage(int message);
    void EndRun();
    void CloseSocketAndPort();
    void ResetCounters();
    // Sets the mount point to request; "no stream" (empty or the first entry's text) needs no position.
    void SetMountPoint(const QString& mountPoint, bool needsNmea);

    QHash<int, QWidget*> m_controls;
    platform::WindowTimer m_timer{this};
};

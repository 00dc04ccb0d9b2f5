#pragma once

#include "app/CClientState.h"
#include "app/InThread.h"
#include "app/OutThread.h"
#include "app/SettingsFile.h"
#include "platform/HostLookup.h"
#include "platform/WindowTimer.h"
#include "ui/CBroadcasterDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/CSourceTableDlg.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class CStreamDlg;
class QComboBox;
class QProgressBar;
namespace ui {
class HealthLineView;
}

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
    // Activating the health line opens the Stream dialog beside the window.
    void OnHealthLine();

    bool FillNetworkList(const QString& keep);
    void FillStreamList(const QString& filter, const QString& previousMountPoint);
    // Both lists back to their template's one entry, which they stand on.
    void ResetPickLists();
    // Start-up's reading of the cache file into the pick lists, once; the window's first paint
    // asks for it, a window that is never shown (the tests) calls it.
    void ReadCachedTable();
    // The stream key rule: the mount point and its needs-position flag of the entries that both
    // pick lists show (a network list that shows no entry counts as "All"). False when they name
    // no stream of the table: the mount point is then "Update source table".
    bool ApplyStreamKey();
    // The text that `list` shows when it is one of its entries, else `none`. The lists are
    // editable: while the user types, a list keeps the index of the entry it stood on, so the text
    // it shows is what counts, and a typed text that is an entry's is that entry.
    static QString CurrentEntry(const QComboBox* list, const QString& none = QString());
    // The index of that entry (the one the list stands on, else the first of that text), or -1.
    static int CurrentEntryIndex(const QComboBox* list);

    bool ResolveServer();
    static bool IsNumericHost(const QString& text);
    // Opens a run with what the window holds now: the address, the mount point, the settings and
    // the entry that the stream pick list shows. Start calls it before it posts the run's first
    // message.
    RunId BeginRun();
    // The bytes that the request carries for m_strMountPoint: those of the source table when the
    // mount point came from it (its text cannot give back bytes that are no UTF-8), else its UTF-8.
    QByteArray MountPointBytes() const;
    void ResetReconnectCounters();
    void DisableControls();
    void EnableControls();
    void ReadSettings();
    void WriteSettings();
    // Writes the settings file when a value has changed since `before`, which then holds the values
    // written: what a dialog's OK confirmed is kept at once, not only when the window closes.
    void KeepSettingsChangedSince(SettingsValues& before);

    // Pushes the status and counter texts to their controls (false), or reads them back (true).
    void UpdateData(bool saveAndValidate);
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }
    bool IsCountingDown() const { return m_timer.IsActive(); }

    // The window's own members; the widget-free ones that the workers see are CClientState's.
    QProgressBar* m_progress = nullptr;
    QComboBox* m_cbNetwork = nullptr;
    QComboBox* m_cbStream = nullptr;
    ui::HealthLineView* m_healthLine = nullptr;
    std::unique_ptr<CStreamDlg> m_dlgStream; // made when first opened
    QIcon m_hIcon;
    QString m_strHost;
    CSettingsDlg m_dlgSettings;
    CBroadcasterDlg m_dlgBroadcaster;
    CSourceTableDlg m_dlgSourceTable;
    QString m_strMountPoint;
    QByteArray m_mountPointBytes; // the table's bytes of the mount point that SetMountPoint set
    QString m_strNetwork;
    QByteArray m_unreadCredential; // the stored login that no key opened; kept while the pair is empty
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
    // Sets the mount point to request, a typed one or none; "no stream" (empty or the first
    // entry's text) needs no position.
    void SetMountPoint(const QString& mountPoint, bool needsNmea);
    // Sets the mount point of a stream of the table, with its bytes; null is "Update source table".
    void SetMountPoint(const StreamRecord* stream);

    // The health line shows m_health once a second while a stream runs, and on each refresh of
    // the view; it starts its timer when a refresh finds a stream running.
    void BindHealthLine();
    void RefreshHealthLine();
    void ClearHealthLine();

    QHash<int, QWidget*> m_controls;
    platform::WindowTimer m_timer{this};
    QTimer m_healthTimer;
};

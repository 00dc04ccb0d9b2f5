#pragma once

#include "app/InThread.h"
#include "app/OutThread.h"
#include "app/RunControl.h"
#include "ntrip/TCPSocket.h"
#include "platform/HostLookup.h"
#include "platform/WindowTimer.h"
#include "serial/CSerialPort.h"
#include "ui/CBroadcasterDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/CSourceTableDlg.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QProgressBar;

// The main window and the main controller: it owns all state of the program, and its handlers,
// all on the window thread, prepare and start a run, stop it and drive the reconnect countdown.
// The workers reach its members through their back pointer.
class CClientDlg : public QDialog
{
public:
    explicit CClientDlg(QWidget* parent = nullptr);
    ~CClientDlg() override;

    // Runs the window modally: OnInitDialog(), then the modal loop.
    int DoModal();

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

    bool ResolveServer();
    static bool IsNumericHost(const QString& text);
    void ResetReconnectCounters();
    void DisableControls();
    void EnableControls();
    void ReadSettings();
    void WriteSettings();

    // Pushes the status and counter texts to their controls (false), or reads them back (true).
    void UpdateData(bool saveAndValidate);
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }
    bool IsCountingDown() const { return m_timer.IsActive(); }

    // The status text, read and written under the run lock from any thread.
    void SetStatus(const QString& status);
    QString Status() const;
    QString Bytes() const;

    QProgressBar* m_progress = nullptr;
    QComboBox* m_cbNetwork = nullptr;
    QComboBox* m_cbStream = nullptr;
    QString m_strStatus;
    QString m_strBytes;
    QIcon m_hIcon;
    QString m_strGGA;
    QString m_strHost;
    CSettingsDlg m_dlgSettings;
    CBroadcasterDlg m_dlgBroadcaster;
    CSourceTableDlg m_dlgSourceTable;
    QString m_strMountPoint;
    QString m_strNetwork;
    std::atomic<int32_t> m_nTotalBytes{0};
    int32_t m_nCountdown = 0;
    std::atomic<int32_t> m_nAttemptsLeft{0};
    char m_szAddress[32] = {};
    int32_t m_nPort = 0;
    TCPSocket m_tcpSocket;
    std::unique_ptr<InThread> m_pInThread;
    std::unique_ptr<OutThread> m_pOutThread;
    CSerialPort m_serialPort;
    QString m_strSettingsPath;
    QString m_strSettingsFile;
    QString m_strCachePath;
    std::atomic<int32_t> m_nProgressPos{0};
    int32_t m_nProgressRange = 0;
    bool m_bNeedsNmea = false;

    // Opens and closes runs; its lock also guards m_strStatus and m_strBytes.
    RunControl m_runControl;
    // The stream pick list's selected index, kept for the output worker, which must not wait
    // for the window thread.
    std::atomic<int> m_nStreamSelection{-1};
    // Called with each message of the open run that the window is about to handle; for diagnostics.
    std::function<void(int message)> m_windowTrace;
    // Turns a host name into dotted text; tests replace it so that no name server is asked.
    platform::HostLookup m_lookupHost = platform::LookupIPv4;

    static constexpr int kHostNameLimit = 49;    // bytes of a host name handed to the lookup
    static constexpr int kNumericHostLimit = 31; // bytes of m_szAddress before its terminating zero

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BindControls();
    void ConnectMessageMap();
    void CreateWorkers();
    void EndWorkers();
    void OnWindowMessage(int message);
    void CloseSocketAndPort();
    void ResetCounters();

    QHash<int, QWidget*> m_controls;
    platform::WindowTimer m_timer{this};
};

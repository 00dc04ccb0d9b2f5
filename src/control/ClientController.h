#pragma once

#include "control/CClientState.h"
#include "control/InThread.h"
#include "control/OutThread.h"
#include "control/SettingsFile.h"
#include "platform/PlainFile.h"
#include "platform/WindowTimer.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

class CSourceTable;
class QEvent;
class QObject;
class QTimerEvent;
struct StreamRecord;

// What the stream list shows when Start is pressed: the index of its entry (0 "Update source
// table", -1 a typed text that is no entry), that text, and the network list's entry.
struct StreamChoice
{
    int entry = 0;
    QString shown;
    QString network;
};

// The run's logic without a widget: Start, the stops, the countdown and its attempts, the
// source table's download, the stream key, and reading and writing the settings. A front end (the
// window, or the service without one) derives from it, gives it the settings, the table and an
// object of its thread for the workers' messages, and draws what its hooks say; everything here
// runs on that thread.
class ClientController : public CClientState
{
public:
    // `messages` receives the workers' posts and the countdown's ticks; its event() hands them to
    // HandleEvent().
    explicit ClientController(QObject* messages);
    ~ClientController() override;

    // The settings as the front end holds them now, and the values it is to hold.
    virtual SettingsValues Settings() const = 0;
    virtual void TakeSettings(const SettingsValues& values) = 0;
    // The table that the cache file is read into.
    virtual CSourceTable& Table() = 0;

    // Sets the settings file's and the cache file's paths (in the program's folder) and reads the
    // settings, or takes `read`, the settings file as the front end has read it already.
    void OpenSettings(const platform::PlainFileRead* read = nullptr);
    void CreateWorkers();
    // Closes the run, the socket and the port, and ends both workers.
    void EndWorkers();

    // Start's checks and its run's first message, for what the stream list shows.
    void StartRun(const StreamChoice& choice);
    virtual void OnStop();
    virtual void OnStopAll();
    virtual void OnTimer(int id);
    virtual void OnRefreshView();
    virtual void OnUpdateProgress();
    virtual void OnStartReconnectTimer();
    // InThread has stored a table that reads: read it into the table, say what came and end the run.
    virtual void OnLoadSourceTable();

    // The stream key rule, for the stream list's entry `stream` under the network list's entry
    // `network` ("All" for none): the mount point and its needs-position flag. False when they name
    // no stream of the table: the mount point is then "Update source table".
    bool ApplyStreamKey(const QString& stream, const QString& network);
    // What the stream list shows at start-up for the stored network and mount point: the stream of
    // the table, else the stored mount point as typed, else "Update source table".
    StreamChoice StoredStreamChoice() const;

    bool ResolveServer();
    static bool IsNumericHost(const QString& text);
    // Opens a run with the address, the mount point, the settings and the stream list's entry.
    RunId BeginRun(int streamSelection);
    // The bytes that the request carries for m_strMountPoint: those of the source table when the
    // mount point came from it (its text cannot give back bytes that are no UTF-8), else its UTF-8.
    QByteArray MountPointBytes() const;
    void ResetReconnectCounters();
    void ReadSettings();
    void ReadSettings(const platform::PlainFileRead& file);
    void WriteSettings();
    // Writes the settings file when a value has changed since `before`, which then holds the values
    // written: what a dialog's OK confirmed is kept at once, not only when the window closes.
    void KeepSettingsChangedSince(SettingsValues& before);

    // A posted message of the open run or the countdown's tick: handled, and true; false for any
    // other event.
    bool HandleEvent(QEvent* event);
    bool IsCountingDown() const { return m_timer.IsActive(); }

    QString m_strHost;
    QString m_strMountPoint;
    QByteArray m_mountPointBytes; // the table's bytes of the mount point that SetMountPoint set
    QString m_strNetwork;
    QByteArray m_unreadCredential; // the stored login that no key opened; kept while the pair is empty
    int32_t m_nCountdown = 0;
    int32_t m_nPort = 0;
    QString m_strSettingsPath;
    QString m_strSettingsFile;
    bool m_bNeedsNmea = false;

    // Called with each message of the open run that the controller is about to handle; for diagnostics.
    std::function<void(int message)> m_windowTrace;
    // Stop waits this long for the workers to see the closed socket and port before the front end
    // answers again. Tests that press Stop many times shorten it.
    std::chrono::milliseconds m_stopPause{600};

    static constexpr int kHostNameLimit = 49;    // bytes of a host name handed to the look-up
    static constexpr int kNumericHostLimit = 31; // bytes of a dotted address (IPv6 has its own form)
    static constexpr int kProgressRange = 5000;

protected:
    // What the front end draws, each called on its thread when there is something new to show.
    virtual void ShowStatus() {}
    virtual void ShowProgress() {}
    virtual void ShowHealth() {}
    virtual void ClearHealth() {}
    virtual void DisableControls() {}
    virtual void EnableControls() {}
    // The settings are about to be written: take what the front end shows into the values.
    virtual void BeforeWriteSettings() {}

    // Sets the mount point to request, a typed one or none; "no stream" (empty or the first
    // entry's text) needs no position.
    void SetMountPoint(const QString& mountPoint, bool needsNmea);
    // Sets the mount point of a stream of the table, with its bytes; null is "Update source table".
    void SetMountPoint(const StreamRecord* stream);
    // Reads the table that the download stored into Table(), with `asked` the stream that Start
    // asked for (empty for the table); a table that does not read ends the run, and gives false.
    bool ReadLoadedTable(QString& asked);
    // The status after a download: the table came, or came in the place of the stream `asked`.
    QString TableLoadedStatus(const QString& asked) const;
    void EndRun();
    void CloseSocketAndPort();
    void ResetCounters();

    QObject* m_messages;
    platform::WindowTimer m_timer;

private:
    void OnMessage(int message);
};

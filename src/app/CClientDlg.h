#pragma once

#include "control/RunEngine.h"
#include "control/RunFrontEnd.h"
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

// The main window: it owns the run engine, draws what the engine tells it and drives it from its
// controls and dialogs, which edit copies of the engine's settings; its handlers, all on the window
// thread, read the pick lists and the dialogs and hand the run's logic to the engine.
class CClientDlg : public QDialog, private RunFrontEnd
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
    // Ctrl+Q: the OK of the keyboard, asked about as the close box is.
    void OnQuit();

    void OnStart();
    void OnBroadcaster();
    void OnSettings();
    void OnSourceTable();
    void OnStreamSelChange();
    void OnNetworkSelChange();
    // Activating the health line opens the Stream dialog beside the window.
    void OnHealthLine();

    // The table of the Source Table dialog.
    CSourceTable& Table() override;

    RunEngine& Engine() { return m_engine; }
    const RunEngine& Engine() const { return m_engine; }

    bool FillNetworkList(const QString& keep);
    void FillStreamList(const QString& filter, const QString& previousMountPoint);
    // Both lists back to their template's one entry, which they stand on.
    void ResetPickLists();
    // Start-up's reading of the cache file into the pick lists, once; the window's first paint
    // asks for it, a window that is never shown (the tests) calls it.
    void ReadCachedTable();
    // The stream key rule for the entries that both pick lists show (a network list that shows no
    // entry counts as "All").
    bool ApplyStreamKey();
    // What the stream and network lists show, for Start.
    StreamChoice ShownStream() const;
    // The text that `list` shows when it is one of its entries, else `none`. The lists are
    // editable: while the user types, a list keeps the index of the entry it stood on, so the text
    // it shows is what counts, and a typed text that is an entry's is that entry.
    static QString CurrentEntry(const QComboBox* list, const QString& none = QString());
    // The index of that entry (the one the list stands on, else the first of that text), or -1.
    static int CurrentEntryIndex(const QComboBox* list);

    // Opens a run with what the window holds now, for the entry that the stream pick list shows.
    RunId BeginRun();
    void DisableControls() override;
    void EnableControls() override;

    // Pushes the status and counter texts to their controls (false), or reads them back (true).
    void UpdateData(bool saveAndValidate);
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }

    // The window's own members; the run's are the controller's.
    QProgressBar* m_progress = nullptr;
    QComboBox* m_cbNetwork = nullptr;
    QComboBox* m_cbStream = nullptr;
    ui::HealthLineView* m_healthLine = nullptr;
    std::unique_ptr<CStreamDlg> m_dlgStream; // made when first opened
    QIcon m_hIcon;
    CSettingsDlg m_dlgSettings;
    CBroadcasterDlg m_dlgBroadcaster;
    CSourceTableDlg m_dlgSourceTable;
    bool m_bCachedTableRead = false; // ReadCachedTable has run

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    void ShowStatus() override;
    void ShowProgress() override;
    void ShowHealth() override;
    void ClearHealth() override;
    void BeforeWriteSettings() override;
    // The download's table is read: both lists are filled from it.
    void TableRead(const QString& asked) override;

private:
    void BindControls();
    // Whether a close that the user asked for goes ahead: at once with no run open; while a run is
    // open (a stream, its countdown, a table's download) only once the user has chosen to stop it,
    // which runs Stop first.
    bool StopRunToClose();
    // What start-up says when the cache file does not read: an error for a file that is there, else
    // what to do first.
    void TellUnreadTable();
    void ConnectMessageMap();

    // The health line shows m_health once a second while a stream runs, and on each refresh of
    // the view; it starts its timer when a refresh finds a stream running.
    void BindHealthLine();
    void RefreshHealthLine();
    void ClearHealthLine();

    QHash<int, QWidget*> m_controls;
    QTimer m_healthTimer;
    // Last: it ends its workers before anything that they tell of goes.
    RunEngine m_engine{*this};
};

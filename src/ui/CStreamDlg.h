#pragma once

#include "health/HealthSnapshot.h"

#include <QDialog>
#include <QHash>
#include <QTimer>

#include <functional>

class QTableWidget;

namespace ui {

// Control ids of the Stream dialog.
enum StreamControl : int
{
    IDC_MESSAGE_TYPES = 1106,
    IDC_STREAM_DETAILS = 1107,
};

} // namespace ui

// What the run knows of its stream, station and receiver, in full: a table of the message types
// and one of the details, read again once a second while the dialog is shown. It stands beside the
// window, which goes on while it is open; Close or Escape hides it.
class CStreamDlg : public QDialog
{
public:
    using SnapshotSource = std::function<health::HealthSnapshot()>;

    explicit CStreamDlg(SnapshotSource snapshot, QWidget* parent = nullptr);
    ~CStreamDlg() override;

    // Reads the snapshot and shows it.
    void Refresh();

    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }

    static constexpr int kRefreshMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTableWidget* m_types = nullptr;
    QTableWidget* m_details = nullptr;
    SnapshotSource m_snapshot;
    QHash<int, QWidget*> m_controls;
    QTimer m_refresh;
};

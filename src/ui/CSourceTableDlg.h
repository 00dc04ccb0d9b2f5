#pragma once

#include "nmea/FixedPosition.h"
#include "sourcetable/CSourceTable.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

class QModelIndex;
class QSortFilterProxyModel;
class QTableView;

namespace ui {

// Control ids of the Source Table dialog, beside its Cancel.
enum SourceTableControl : int
{
    IDC_DETAILS = 1012,
    IDC_PREVIOUS = 1022,
    IDC_NEXT = 1023,
    IDC_SELECT = 1024,
    IDC_FILTER = 1025,  // the filter box above the list
    IDC_STREAMS = 1026, // the list of every stream
};

class StreamTableModel;

} // namespace ui

// The details of one stream of the source table at a time, in table order, beside a list of every
// stream that sorts by each column and narrows to a filter; the row chosen in it is the stream
// shown. The dialog also owns the parsed table, which the main window uses through it. Select
// ends it with the number of the stream shown. The window itself is built on the first showing.
class CSourceTableDlg : public QDialog
{
public:
    explicit CSourceTableDlg(QWidget* parent = nullptr);

    // Runs the dialog modally: OnInitDialog(), then the modal loop. Gives QDialog::Accepted after
    // Select.
    int DoModal();

    // Starts at the stream of m_strMountPoint, or at the first one.
    bool OnInitDialog();
    void OnPrevious();
    void OnNext();
    void OnSelect();
    // A row of the list became the current one: its stream is shown.
    void OnStreamChosen(const QModelIndex& current);
    // The list shows the streams that hold `text` (case aside) in their mount point, identifier,
    // network, country or format; when the stream shown is not among them, the first one is shown.
    void OnFilterChanged(const QString& text);

    // The caster's lines from the CAS record of m_strHostPort.
    void BuildBroadcasterLines();
    // m_nEntry at the last stream of m_strMountPoint, else at 1.
    void FindCurrentEntry();
    // The details of stream `entry`, 1 to m_nCount, into m_strDetails.
    void ShowEntry(int32_t entry);

    // Pushes m_strDetails to its control (false), or reads it back (true).
    void UpdateData(bool saveAndValidate);
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }

    QString m_strDetails;
    QString m_strHostPort;   // the caster text of the Broadcaster dialog, set before each showing
    QString m_strMountPoint; // the main window's, set before each showing
    // Where the list's distances are measured from, set before each showing; none leaves the
    // distance column empty.
    std::optional<nmea::FixedPosition> m_distanceFrom;
    int32_t m_nEntry = 0; // 1-based number of the stream shown; 0 for a table without streams
    CSourceTable m_table;
    int32_t m_nCount = 0;
    QString m_strCasterLine;
    QString m_strNmeaLine;
    QString m_strCasterMisc;

private:
    void CreateControls();
    void CreateStreamList();
    void Enable(int id, bool enabled);
    // The list's current row follows the stream shown, or the list has none when the filter
    // leaves that stream out.
    void ShowEntryInList();

    QHash<int, QWidget*> m_controls;
    ui::StreamTableModel* m_streamModel = nullptr; // the dialog's children
    QSortFilterProxyModel* m_shownStreams = nullptr;
    QTableView* m_streamList = nullptr;
};

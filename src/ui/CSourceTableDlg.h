#pragma once

#include "sourcetable/CSourceTable.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>

namespace ui {

// Control ids of the Source Table dialog, beside its Cancel.
enum SourceTableControl : int
{
    IDC_DETAILS = 1012,
    IDC_PREVIOUS = 1022,
    IDC_NEXT = 1023,
    IDC_SELECT = 1024,
};

} // namespace ui

// The details of one stream of the source table at a time, in table order, and the owner of the
// parsed table, which the main window uses through it. Select ends it with the number of the
// stream shown. The window itself is built on the first showing.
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
    int32_t m_nEntry = 0;    // 1-based number of the stream shown; 0 for a table without streams
    CSourceTable m_table;
    int32_t m_nCount = 0;
    QString m_strCasterLine;
    QString m_strNmeaLine;
    QString m_strCasterMisc;

private:
    void CreateControls();
    void Enable(int id, bool enabled);

    QHash<int, QWidget*> m_controls;
};

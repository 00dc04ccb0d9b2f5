#include "CSourceTableDlg.h"

#include "sourcetable/StreamDetails.h"
#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"
#include "ui/StreamTableModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

using namespace ui;
using K = ControlKind;

constexpr DialogSpec kSourceTableDialog{"Source Table", 512, 220};

// The list on the left, the details as wide as they always were on the right, their buttons
// below them. The list follows the details in the tab order, which the buttons begin.
// clang-format off
constexpr ControlSpec kControls[] = {
    {IDC_PREVIOUS, K::PushButton,            "Previous", 348, 202,  38,  14},
    {IDC_NEXT,     K::PushButton,            "Next",     389, 202,  38,  14},
    {IDC_SELECT,   K::DefaultPushButton,     "Select",   430, 202,  38,  14},
    {IDCANCEL,     K::PushButton,            "Cancel",   470, 202,  38,  14},
    {IDC_DETAILS,  K::ReadOnlyMultiLineEdit, nullptr,    348,   4, 160, 194},
    {-1,           K::LeftText,              "Filter:",    4,   6,  24,   8},
    {IDC_FILTER,   K::Edit,                  nullptr,     30,   4, 314,  12},
};
// clang-format on

constexpr FieldLabel kLabels[] = {{"Filter:", IDC_FILTER}};

// Where the list stands, and its columns' widths, in dialog units.
constexpr int kListX = 4, kListY = 20, kListWidth = 340, kListHeight = 196;
constexpr int kColumnWidths[StreamTableModel::ColumnCount] = {50, 62, 44, 44, 38, 32, 56};

} // namespace

CSourceTableDlg::CSourceTableDlg(QWidget* parent) : QDialog(parent) {}

int CSourceTableDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CSourceTableDlg::CreateControls()
{
    m_controls = BuildDialog(this, kSourceTableDialog, kControls);
    GetDlgItem(IDC_DETAILS)->setAccessibleName(QStringLiteral("Stream details"));
    auto onClick = [this](int id, auto handler) {
        connect(static_cast<QPushButton*>(GetDlgItem(id)), &QPushButton::clicked, this, handler);
    };
    onClick(IDC_PREVIOUS, &CSourceTableDlg::OnPrevious);
    onClick(IDC_NEXT, &CSourceTableDlg::OnNext);
    onClick(IDC_SELECT, &CSourceTableDlg::OnSelect);
    onClick(IDCANCEL, &QDialog::reject);
    LabelFields(this, m_controls, kLabels);
    connect(static_cast<QLineEdit*>(GetDlgItem(IDC_FILTER)), &QLineEdit::textChanged, this,
            &CSourceTableDlg::OnFilterChanged);
    CreateStreamList();
}

void CSourceTableDlg::CreateStreamList()
{
    m_streamModel = new StreamTableModel(this);
    m_shownStreams = new QSortFilterProxyModel(this);
    m_shownStreams->setSourceModel(m_streamModel);
    m_shownStreams->setSortRole(StreamTableModel::SortRole);
    m_shownStreams->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_shownStreams->setFilterRole(StreamTableModel::FilterRole);
    m_shownStreams->setFilterKeyColumn(0);
    m_shownStreams->setFilterCaseSensitivity(Qt::CaseInsensitive);

    // Made after the template's controls, so that it follows them in the tab order.
    m_streamList = new QTableView(this);
    const DialogUnits units(font());
    m_streamList->setGeometry(units.Rect(kListX, kListY, kListWidth, kListHeight));
    m_streamList->setObjectName(ControlName(IDC_STREAMS));
    m_streamList->setAccessibleName(QStringLiteral("Streams"));
    m_streamList->setModel(m_shownStreams);
    m_streamList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_streamList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_streamList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list as it leaves every other control; the arrow keys move within it.
    m_streamList->setTabKeyNavigation(false);
    m_streamList->setWordWrap(false);
    m_streamList->verticalHeader()->hide();
    // One fixed height for every row: measuring thousands of rows would cost as much as reading
    // the table.
    m_streamList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_streamList->verticalHeader()->setDefaultSectionSize(units.Y(10));
    for (int column = 0; column < StreamTableModel::ColumnCount; ++column) {
        m_streamList->setColumnWidth(column, units.X(kColumnWidths[column]));
    }
    m_streamList->horizontalHeader()->setStretchLastSection(true);
    m_streamList->setSortingEnabled(true);
    m_controls.insert(IDC_STREAMS, m_streamList);

    connect(m_streamList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CSourceTableDlg::OnStreamChosen);
    connect(m_streamList, &QAbstractItemView::doubleClicked, this, &CSourceTableDlg::OnSelect);
    // A new order keeps the row chosen, which stays in sight.
    connect(m_streamList->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this] { m_streamList->scrollTo(m_streamList->currentIndex()); });
}

bool CSourceTableDlg::OnInitDialog()
{
    if (m_controls.isEmpty()) {
        CreateControls();
    }
    for (const int id : {IDC_PREVIOUS, IDC_NEXT, IDC_SELECT}) {
        Enable(id, true);
    }
    m_nCount = static_cast<int32_t>(m_table.m_streams.size());
    // The list starts in table order and unfiltered, as a new window would.
    m_streamModel->SetStreams(m_table.m_streams, m_distanceFrom);
    {
        auto* filter = static_cast<QLineEdit*>(GetDlgItem(IDC_FILTER));
        const QSignalBlocker quiet(filter);
        filter->clear();
        m_shownStreams->setFilterFixedString(QString());
    }
    m_streamList->sortByColumn(-1, Qt::AscendingOrder);
    BuildBroadcasterLines();
    FindCurrentEntry();
    if (m_nCount == 0) {
        m_nEntry = 0;
        for (const int id : {IDC_PREVIOUS, IDC_NEXT, IDC_SELECT}) {
            Enable(id, false);
        }
    } else {
        if (m_nCount == 1) {
            m_nEntry = 1;
        }
        Enable(IDC_PREVIOUS, m_nEntry > 1);
        Enable(IDC_NEXT, m_nEntry < m_nCount);
        ShowEntry(m_nEntry);
    }
    UpdateData(false);
    ShowEntryInList();
    // Each showing starts as a new window would, with the focus on the first button that can be
    // pressed: a space bar pressed by habit pages, and only Enter or Select takes the stream.
    for (const int id : {int{IDC_PREVIOUS}, int{IDC_NEXT}, int{IDC_SELECT}, int{IDCANCEL}}) {
        if (GetDlgItem(id)->isEnabled()) {
            GetDlgItem(id)->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return true;
}

void CSourceTableDlg::OnPrevious()
{
    Enable(IDC_NEXT, true);
    m_nEntry -= 1;
    if (m_nEntry == 1) {
        Enable(IDC_PREVIOUS, false);
    }
    ShowEntry(m_nEntry);
    UpdateData(false);
    ShowEntryInList();
}

void CSourceTableDlg::OnNext()
{
    Enable(IDC_PREVIOUS, true);
    m_nEntry += 1;
    if (m_nEntry == m_nCount) {
        Enable(IDC_NEXT, false);
    }
    ShowEntry(m_nEntry);
    UpdateData(false);
    ShowEntryInList();
}

void CSourceTableDlg::OnSelect()
{
    UpdateData(true);
    accept();
}

void CSourceTableDlg::OnStreamChosen(const QModelIndex& current)
{
    if (!current.isValid()) {
        return;
    }
    const int32_t entry = m_shownStreams->mapToSource(current).row() + 1;
    if (entry == m_nEntry) {
        return;
    }
    m_nEntry = entry;
    // Previous and Next keep their rule: disabled at the ends of the table.
    Enable(IDC_PREVIOUS, m_nEntry > 1);
    Enable(IDC_NEXT, m_nEntry < m_nCount);
    ShowEntry(m_nEntry);
    UpdateData(false);
}

void CSourceTableDlg::OnFilterChanged(const QString& text)
{
    m_shownStreams->setFilterFixedString(text);
    ShowEntryInList();
    if (!m_streamList->currentIndex().isValid() && m_shownStreams->rowCount() > 0) {
        m_streamList->setCurrentIndex(m_shownStreams->index(0, 0));
    }
}

void CSourceTableDlg::ShowEntryInList()
{
    const QModelIndex row = m_nEntry >= 1 && m_nEntry <= m_streamModel->rowCount()
                                ? m_shownStreams->mapFromSource(m_streamModel->index(m_nEntry - 1, 0))
                                : QModelIndex();
    if (!row.isValid()) {
        m_streamList->selectionModel()->clear();
        return;
    }
    m_streamList->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    m_streamList->scrollTo(row);
}

void CSourceTableDlg::BuildBroadcasterLines()
{
    const BroadcasterLines lines = CasterLinesOf(m_table, m_strHostPort);
    m_strCasterLine = lines.caster;
    m_strNmeaLine = lines.nmea;
    m_strCasterMisc = lines.misc;
}

void CSourceTableDlg::FindCurrentEntry()
{
    m_nEntry = CurrentEntryOf(m_table, m_strMountPoint);
}

void CSourceTableDlg::ShowEntry(int32_t entry)
{
    if (entry < 1 || entry > m_table.m_streams.size()) {
        return;
    }
    m_table.m_currentStream = m_table.m_streams[entry - 1];
    m_strDetails = StreamDetailsText({m_strCasterLine, m_strNmeaLine, m_strCasterMisc},
                                     m_table.m_currentStream, m_nEntry, m_nCount);
}

void CSourceTableDlg::UpdateData(bool saveAndValidate)
{
    auto* details = static_cast<QPlainTextEdit*>(GetDlgItem(IDC_DETAILS));
    if (saveAndValidate) {
        // The control is read-only: what it shows is the text that was pushed to it.
        return;
    }
    // The text's lines end with a carriage return and a line feed, and a record's last field may
    // keep the carriage return of its line: the control shows line feeds alone.
    details->setPlainText(
        QString(m_strDetails).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).remove(u'\r'));
}

void CSourceTableDlg::Enable(int id, bool enabled)
{
    GetDlgItem(id)->setEnabled(enabled);
}

#include "CStreamDlg.h"

#include "health/StreamDetails.h"
#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"
#include "ui/WrappingTextDelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <span>
#include <utility>

namespace ui {
namespace {

using K = ControlKind;

constexpr DialogSpec kStreamDialog{"Stream", 290, 262};

// clang-format off
constexpr ControlSpec kControls[] = {
    {-1,       K::LeftText,          "Message types:",   7,   7, 276,  10},
    {-1,       K::LeftText,          "Details:",          7, 112, 276,  10},
    {IDCANCEL, K::DefaultPushButton, "Close",           226, 241,  57,  14},
};
// clang-format on

struct TableSpec
{
    int id;
    const char* name; // for screen readers, as the label above it
    int x;
    int y;
    int width;
    int height;
};

constexpr TableSpec kTypesTable{IDC_MESSAGE_TYPES, "Message types", 7, 18, 276, 90};
constexpr TableSpec kDetailsTable{IDC_STREAM_DETAILS, "Details", 7, 123, 276, 112};

QTableWidget* MakeTable(QDialog* dialog, const TableSpec& spec, const QStringList& headers)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), dialog);
    table->setObjectName(ControlName(spec.id));
    table->setAccessibleName(QString::fromUtf8(spec.name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setTabKeyNavigation(false);
    // No text is cut: the short columns are as wide as their texts, and the one column that takes
    // the room left wraps its texts onto rows as high as they need.
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideNone);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setGeometry(DialogUnits(dialog->font()).Rect(spec.x, spec.y, spec.width, spec.height));
    for (QLabel* label : dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text() == table->accessibleName() + QLatin1Char(':')) {
            label->setBuddy(table);
        }
    }
    return table;
}

// Sets the cells of `row`, touching only those that changed, so that a refresh keeps the
// selection and the place of whoever reads the table.
void SetRow(QTableWidget* table, int row, std::span<const QString> cells)
{
    for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
        QTableWidgetItem* item = table->item(row, column);
        // setRowCount leaves new rows without items, so a row's first refresh creates them here;
        // the table then owns them.
        if (!item) {
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
        } else if (item->text() != cells[column]) {
            item->setText(cells[column]);
        }
    }
}

} // namespace
} // namespace ui

CStreamDlg::CStreamDlg(SnapshotSource snapshot, QWidget* parent)
    : QDialog(parent), m_snapshot(std::move(snapshot))
{
    using namespace ui;
    m_controls = BuildDialog(this, kStreamDialog, kControls);
    m_types = MakeTable(this, kTypesTable,
                        {QStringLiteral("Type"), QStringLiteral("Carries"), QStringLiteral("Count"),
                         QStringLiteral("Rate"), QStringLiteral("Last seen")});
    // What a type carries is the longest text of a row: that column takes the room left.
    m_types->horizontalHeader()->setStretchLastSection(false);
    m_types->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // A value is the longest text of a row: that last column takes the room left.
    m_details = MakeTable(this, kDetailsTable, {QStringLiteral("Field"), QStringLiteral("Value")});
    // A reason of an output may hold a long path, which only breaks within its words.
    m_details->setItemDelegate(new WrappingTextDelegate(m_details));
    m_controls.insert(IDC_MESSAGE_TYPES, m_types);
    m_controls.insert(IDC_STREAM_DETAILS, m_details);
    // The tables follow the label above each in the tab order, the Close button comes last.
    setTabOrder(m_types, m_details);
    setTabOrder(m_details, m_controls.value(IDCANCEL));
    connect(static_cast<QPushButton*>(m_controls.value(IDCANCEL)), &QPushButton::clicked, this,
            &QDialog::reject);

    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &CStreamDlg::Refresh);
}

CStreamDlg::~CStreamDlg() = default;

void CStreamDlg::Refresh()
{
    const health::HealthSnapshot snapshot = m_snapshot();

    m_types->setRowCount(static_cast<int>(snapshot.types.size()));
    for (int row = 0; row < static_cast<int>(snapshot.types.size()); ++row) {
        ui::SetRow(m_types, row, health::MessageTypeCells(snapshot.types[row]));
    }

    const std::vector<health::DetailRow> details = health::StreamDetails(snapshot);
    m_details->setRowCount(static_cast<int>(details.size()));
    for (int row = 0; row < static_cast<int>(details.size()); ++row) {
        const QString cells[] = {details[row].field, details[row].value};
        ui::SetRow(m_details, row, cells);
    }
}

void CStreamDlg::showEvent(QShowEvent* event)
{
    // The first timeout comes a full interval after the start, so without this call the tables
    // would open empty or with old rows. A further show event only restarts the same timer.
    Refresh();
    m_refresh.start();
    QDialog::showEvent(event);
}

void CStreamDlg::hideEvent(QHideEvent* event)
{
    // While hidden, the dialog's timer no longer calls the snapshot source; the old rows stay
    // until the next show.
    m_refresh.stop();
    QDialog::hideEvent(event);
}

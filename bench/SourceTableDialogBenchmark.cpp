// The Source Table dialog's list with a large caster's table: opening it, sorting it by each
// column and filtering it, each with the repaint that shows the result.

#include "GeneratedTable.h"
#include "sourcetable/SourceTableReader.h"
#include "ui/CSourceTableDlg.h"
#include "ui/StreamTableModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using Column = ui::StreamTableModel::Column;

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "sourcetable_dialog_benchmark";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// The dialog over the generated 10000-stream table, with a position for the distances, shown once
// so that its controls exist and its first layout is done.
class ShownDialog
{
public:
    ShownDialog()
    {
        const QByteArray bytes = bench::GeneratedSourceTable();
        SourceTableBytesReader reader(bytes);
        m_parsed = m_dialog.m_table.Parse(reader);
        m_dialog.m_strHostPort = QStringLiteral("caster7.example.org:2101/CASTER7");
        m_dialog.m_strMountPoint = QStringLiteral("MP5000");
        m_dialog.m_distanceFrom = nmea::FixedPosition{50.0, 10.0, 0.0};
        m_dialog.OnInitDialog();
        m_dialog.show();
        m_shown = QTest::qWaitForWindowExposed(&m_dialog);
    }

    bool Ready() const { return m_parsed && m_shown && m_dialog.m_nCount == 10000; }
    CSourceTableDlg& Dialog() { return m_dialog; }
    QTableView* List() const { return static_cast<QTableView*>(m_dialog.GetDlgItem(ui::IDC_STREAMS)); }
    QLineEdit* Filter() const { return static_cast<QLineEdit*>(m_dialog.GetDlgItem(ui::IDC_FILTER)); }
    int RowsShown() const { return List()->model()->rowCount(); }

private:
    // Before the dialog, which needs it.
    QApplication& m_application = Application();
    CSourceTableDlg m_dialog;
    bool m_parsed = false;
    bool m_shown = false;
};

// Each showing fills the list afresh: the model, the distances, table order, no filter.
void BM_Open(benchmark::State& state)
{
    ShownDialog shown;
    if (!shown.Ready()) {
        state.SkipWithError("the dialog was not shown with its 10000 streams");
        return;
    }
    for (auto _ : state) {
        shown.Dialog().OnInitDialog();
        shown.Dialog().repaint();
    }
    state.counters["rows"] = shown.RowsShown();
}

// Up and down in turn, so that every round sorts.
void BM_Sort(benchmark::State& state)
{
    ShownDialog shown;
    if (!shown.Ready()) {
        state.SkipWithError("the dialog was not shown with its 10000 streams");
        return;
    }
    const int column = static_cast<int>(state.range(0));
    bool down = false;
    for (auto _ : state) {
        shown.List()->sortByColumn(column, down ? Qt::DescendingOrder : Qt::AscendingOrder);
        shown.Dialog().repaint();
        down = !down;
    }
    state.SetLabel(shown.List()->model()->headerData(column, Qt::Horizontal).toString().toStdString());
}

// A filter typed and emptied again in turn: the narrowing, and the list made whole again.
void BM_Filter(benchmark::State& state)
{
    ShownDialog shown;
    if (!shown.Ready()) {
        state.SkipWithError("the dialog was not shown with its 10000 streams");
        return;
    }
    static const QString kFilters[] = {QStringLiteral("mp12"), QStringLiteral("station 99"),
                                       QStringLiteral("net4"), QStringLiteral("rtcm 3")};
    const QString& filter = kFilters[state.range(0)];
    int narrowed = 0;
    for (auto _ : state) {
        shown.Filter()->setText(filter);
        shown.Dialog().repaint();
        narrowed = shown.RowsShown();
        shown.Filter()->clear();
        shown.Dialog().repaint();
    }
    state.SetLabel(filter.toStdString());
    state.counters["rows_left"] = narrowed;
}

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->DenseRange(Column::MountPoint, Column::Distance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

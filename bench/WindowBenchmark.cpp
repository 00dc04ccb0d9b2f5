// The main window with a large caster's table: its start-up with and without the cached table
// (from construction until the window is shown), and the stream list's filling after the user
// picks a network.

#include "GeneratedTable.h"
#include "TempProgramDir.h"
#include "app/CClientDlg.h"
#include "ui/MainWindowTemplate.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

// A program directory with its COM ports linked to nothing, a settings file whose stored network
// "All" lists every stream, and, when `table` is not empty, the cache file beside the program.
class Directory
{
public:
    explicit Directory(const QByteArray& table)
    {
        m_directory.LinkAllComPortsToNothing();
        m_directory.WriteFile(QStringLiteral("Corvane.ini"), "[GNSS]\nMount Point=MP5000\nNetwork=All\n");
        if (!table.isEmpty()) {
            m_directory.WriteFile(QStringLiteral("sourcetable.dat"), table);
        }
    }

private:
    test::TempProgramDir m_directory;
};

void StartUp(benchmark::State& state, const QByteArray& table)
{
    const Directory directory(table);
    for (auto _ : state) {
        CClientDlg dialog;
        dialog.OnInitDialog();
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            state.SkipWithError("the window was not shown");
            return;
        }
        state.PauseTiming();
        state.counters["streams_listed"] = dialog.m_cbStream->count() - 1;
        dialog.hide();
        state.ResumeTiming();
    }
}

void BM_StartUpWithoutTable(benchmark::State& state)
{
    StartUp(state, QByteArray());
}

void BM_StartUpWithTable(benchmark::State& state)
{
    StartUp(state, bench::GeneratedSourceTable());
}

// Under "All" every one of the 10000 streams is listed.
void BM_StreamListAfterNetworkPick(benchmark::State& state)
{
    const Directory directory(bench::GeneratedSourceTable());
    CClientDlg dialog;
    dialog.OnInitDialog();
    dialog.show();
    QTest::qWaitForWindowExposed(&dialog);
    for (auto _ : state) {
        dialog.m_cbNetwork->setCurrentIndex(0);
        dialog.OnNetworkSelChange();
        QCoreApplication::processEvents();
    }
    state.counters["streams_listed"] = dialog.m_cbStream->count() - 1;
}

BENCHMARK(BM_StartUpWithoutTable)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUpWithTable)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StreamListAfterNetworkPick)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main window with a large caster's table: the program's start-up with and without the cached
// table, and the stream list's filling after the user picks a network.

#include "GeneratedTable.h"
#include "TempProgramDir.h"
#include "app/CClientDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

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

// One start of the program in a child process, as the program starts: the application object
// (platform, fonts), then the window's start-up, until the window is shown. Seconds, or a
// negative number when the window was not shown.
double StartOnce()
{
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const Clock::time_point start = Clock::now();
        int argc = 1;
        char name[] = "corvane";
        char* argv[] = {name, nullptr};
        double seconds = -1;
        {
            QApplication application(argc, argv);
            CClientDlg dialog;
            dialog.OnInitDialog();
            dialog.show();
            if (QTest::qWaitForWindowExposed(&dialog)) {
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
            }
        }
        const ssize_t written = ::write(pipe[1], &seconds, sizeof seconds);
        ::_exit(written == sizeof seconds ? 0 : 1);
    }
    ::close(pipe[1]);
    double seconds = -1;
    if (child < 0 || ::read(pipe[0], &seconds, sizeof seconds) != sizeof seconds) {
        seconds = -1;
    }
    ::close(pipe[0]);
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
    }
    return seconds;
}

void StartUp(benchmark::State& state, const QByteArray& table)
{
    const Directory directory(table);
    for (auto _ : state) {
        const double seconds = StartOnce();
        if (seconds < 0) {
            state.SkipWithError("the window was not shown");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// These fork before any application object exists in this process, so they run first.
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
    static int argc = 1;
    static char name[] = "window_benchmark";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);

    const Directory directory(bench::GeneratedSourceTable());
    CClientDlg dialog;
    dialog.OnInitDialog();
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    for (auto _ : state) {
        dialog.m_cbNetwork->setCurrentIndex(0);
        dialog.OnNetworkSelChange();
        QCoreApplication::processEvents();
    }
    state.counters["streams_listed"] = dialog.m_cbStream->count() - 1;
}

BENCHMARK(BM_StartUpWithoutTable)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_StartUpWithTable)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_StreamListAfterNetworkPick)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main window with a large caster's table: the program's start-up with and without the cached
// table, and the stream list's filling after the user picks a network.

#include "GeneratedTable.h"
#include "TempProgramDir.h"
#include "app/CClientDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A program directory with its COM ports linked to nothing and a settings file whose stored
// network "All" lists every stream; the cache file beside the program comes and goes.
class Directory
{
public:
    Directory()
    {
        m_directory.LinkAllComPortsToNothing();
        m_directory.WriteFile(QStringLiteral("Corvane.ini"), "[GNSS]\nMount Point=MP5000\nNetwork=All\n");
    }

    void SetTable(const QByteArray& table) const
    {
        QFile::remove(m_directory.Path(QStringLiteral("sourcetable.dat")));
        if (!table.isEmpty()) {
            m_directory.WriteFile(QStringLiteral("sourcetable.dat"), table);
        }
    }

private:
    test::TempProgramDir m_directory;
};

// Seconds from the program's start to its window on the screen, and to its pick lists filled
// from the cache file, which follows the first paint.
struct StartTimes
{
    double shown = -1;
    double filled = -1;
};

// One start of the program in a child process, as the program starts: the application object
// (platform, fonts), then the window's start-up. Negative times when the window was not shown or
// its lists were not filled within the test library's wait.
StartTimes StartOnce()
{
    StartTimes times;
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return times;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const Clock::time_point start = Clock::now();
        auto since = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        int argc = 1;
        char name[] = "corvane";
        char* argv[] = {name, nullptr};
        {
            QApplication application(argc, argv);
            CClientDlg dialog;
            dialog.OnInitDialog();
            dialog.show();
            if (QTest::qWaitForWindowExposed(&dialog)) {
                times.shown = since();
                if (QTest::qWaitFor([&] { return dialog.m_bCachedTableRead; })) {
                    times.filled = since();
                }
            }
        }
        const ssize_t written = ::write(pipe[1], &times, sizeof times);
        ::_exit(written == sizeof times ? 0 : 1);
    }
    ::close(pipe[1]);
    if (child < 0 || ::read(pipe[0], &times, sizeof times) != sizeof times) {
        times = StartTimes();
    }
    ::close(pipe[0]);
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
    }
    return times;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Starts without and with the table in turn, so that a slower spell of the machine weighs on both
// alike. The counters, in milliseconds, are the median times to the window shown and to the lists
// filled of each, and the ratios with to without. Forks before any application object exists in
// this process, so it runs first.
void BM_StartUpWithAndWithoutTable(benchmark::State& state)
{
    const Directory directory;
    const QByteArray table = bench::GeneratedSourceTable();
    std::vector<double> shown[2];
    std::vector<double> filled[2];
    for (auto _ : state) {
        for (int withTable = 0; withTable < 2; ++withTable) {
            state.PauseTiming();
            directory.SetTable(withTable ? table : QByteArray());
            state.ResumeTiming();
            const StartTimes times = StartOnce();
            if (times.shown < 0 || times.filled < 0) {
                state.SkipWithError("the window was not shown or its lists not filled");
                return;
            }
            shown[withTable].push_back(times.shown * 1000);
            filled[withTable].push_back(times.filled * 1000);
        }
    }
    state.counters["shown_without_ms"] = Median(shown[0]);
    state.counters["shown_with_ms"] = Median(shown[1]);
    state.counters["shown_ratio"] = Median(shown[1]) / Median(shown[0]);
    state.counters["filled_without_ms"] = Median(filled[0]);
    state.counters["filled_with_ms"] = Median(filled[1]);
    state.counters["filled_ratio"] = Median(filled[1]) / Median(filled[0]);
}

// Under "All" every one of the 10000 streams is listed.
void BM_StreamListAfterNetworkPick(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "window_benchmark";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);

    const Directory directory;
    directory.SetTable(bench::GeneratedSourceTable());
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

BENCHMARK(BM_StartUpWithAndWithoutTable)->Unit(benchmark::kMillisecond)->Iterations(40);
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

// End-to-end relay from a caster on loopback through the program's two workers to a
// pseudo-terminal that stands for the receiver: the latency of each block from the caster's send
// to its last byte on the receiver's side, the program's CPU time per megabyte relayed, and the
// write system calls the output worker makes for each 1000 bytes it relays. The receiver talks
// as a real one does, a GGA sentence a second, and the process's peak resident memory is noted.

#include "BlockCaster.h"
#include "GgaTalker.h"
#include "Latencies.h"
#include "ProcessResources.h"
#include "PtyPair.h"
#include "TempProgramDir.h"
#include "ThreadWriteCalls.h"
#include "app/CClientDlg.h"
#include "control/Messages.h"
#include "platform/PostedMessage.h"
#include "support/RunEngineInside.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <pthread.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;

// How long the receiver waits for bytes before it looks at the deadline again.
constexpr std::chrono::milliseconds kReaderPoll{10};

// CPU time of one thread, read from another.
double ThreadCpuSeconds(pthread_t thread)
{
    clockid_t clock;
    timespec time{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &time) != 0) {
        return 0;
    }
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

void Relay(benchmark::State& state, int blocks, int blockSize, std::chrono::milliseconds interval)
{
    test::TempProgramDir directory;
    test::PtyPair receiver;
    directory.LinkComPort(1, receiver.SlavePath());

    for (auto _ : state) {
        bench::BlockCaster caster(bench::FilledBlocks(blocks, blockSize), interval);
        CClientDlg dialog;
        dialog.OnInitDialog();
        SettingsValues settings = dialog.Engine().Settings();
        settings.output = 0;
        settings.portText = QStringLiteral("COM1");
        settings.baudText = QStringLiteral("38400");
        settings.dataBitsText = QStringLiteral("8 data bits");
        settings.parityText = QStringLiteral("no parity");
        settings.stopBitsText = QStringLiteral("1 stop bit");
        settings.hostPort = QStringLiteral("127.0.0.1:%1").arg(caster.Port());
        dialog.Engine().TakeSettings(settings);

        std::atomic<pthread_t> inThread{}, outThread{};
        std::atomic<pid_t> outTid{0};
        std::atomic<long long> outWritesAtStart{-1};
        std::atomic<int> chunksWritten{0};
        test::Inside(dialog.Engine()).m_pInThread->SetTrace([&](int) { inThread = pthread_self(); });
        test::Inside(dialog.Engine()).m_pOutThread->SetTrace([&](int message) {
            outThread = pthread_self();
            // The first message the worker handles opens the port: nothing has been relayed yet.
            if (outTid == 0) {
                outTid = gettid();
                outWritesAtStart = test::ThreadWriteCalls(outTid);
            }
            if (message == WM_WRITE_PORT) {
                ++chunksWritten;
            }
        });
        const pthread_t windowThread = pthread_self();
        // The program's CPU time while it relays, from the first block's arrival to the last, so
        // that the connection's start-up does not count against the stream.
        auto relayCpu = [&] {
            return ThreadCpuSeconds(inThread) + ThreadCpuSeconds(outThread) + ThreadCpuSeconds(windowThread);
        };
        double cpuAtFirstBlock = 0;
        double cpuAtLastBlock = 0;

        static_cast<QAbstractButton*>(dialog.GetDlgItem(ui::IDC_START))->click();

        // The receiver reads the relayed bytes on a thread of its own and notes when each block is
        // complete, at the moment the read that completed it returned; the window thread meanwhile
        // only runs its event loop, as in the program.
        const qint64 total = qint64(blocks) * blockSize;
        std::vector<Clock::time_point> arrived;
        std::atomic<qint64> received{0};
        QEventLoop loop;
        auto talker = std::make_unique<bench::GgaTalker>(receiver);
        std::thread reader([&] {
            const auto deadline = Clock::now() + std::chrono::seconds(30 + blocks);
            while (received < total && Clock::now() < deadline) {
                const QByteArray bytes = receiver.ReceiveAvailable(kReaderPoll);
                const Clock::time_point now = Clock::now();
                for (qsizetype i = 0; i < bytes.size(); ++i) {
                    if ((received + i + 1) % blockSize == 0) {
                        arrived.push_back(now);
                    }
                }
                const bool firstBlockDone = received < blockSize && received + bytes.size() >= blockSize;
                received += bytes.size();
                if (firstBlockDone) {
                    cpuAtFirstBlock = relayCpu();
                }
                if (received >= total) {
                    cpuAtLastBlock = relayCpu();
                }
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        reader.join();
        talker.reset();
        const double cpu = cpuAtLastBlock - cpuAtFirstBlock;
        const long long outWrites = test::ThreadWriteCalls(outTid) - outWritesAtStart;
        static_cast<QAbstractButton*>(dialog.GetDlgItem(ui::IDC_STOP))->click();

        if (received < total) {
            state.SkipWithError("not every byte reached the receiver");
            return;
        }
        const std::vector<Clock::time_point> sent = caster.SendTimes();
        bench::CountLatencies(state, sent, arrived);
        state.counters["cpu_ms_per_MB"] = cpu * 1000.0 / (static_cast<double>(total - blockSize) / 1e6);
        // Measured as it is: besides the port's writes this counts the eventfd writes by which Qt
        // wakes the thread that a message is posted to, a few for every chunk, which remain
        // however few calls the port itself needs.
        if (outWritesAtStart >= 0) {
            state.counters["write_calls_per_1000B"] =
                static_cast<double>(outWrites) / (static_cast<double>(total) / 1000.0);
        }
        state.counters["chunks_written"] = chunksWritten.load();
        state.counters["peak_rss_MB"] = static_cast<double>(test::StatusKiB("VmHWM")) / 1024.0;
        state.counters["bytes_per_second"] =
            benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    }
}

// A typical correction stream: about 1000 bytes a second, in one block.
void BM_RelayTypicalRate(benchmark::State& state)
{
    Relay(state, 15, 1000, std::chrono::milliseconds(1000));
}

// A busy stream of about 10000 bytes a second, still in blocks of 1000 bytes.
void BM_RelayTenTimesTypicalRate(benchmark::State& state)
{
    Relay(state, 170, 1000, std::chrono::milliseconds(100));
}

// About 20000 bytes a second, in blocks of 1000 bytes: about what the pauses between the chunks let
// through.
void BM_RelayTwentyTimesTypicalRate(benchmark::State& state)
{
    Relay(state, 340, 1000, std::chrono::milliseconds(50));
}

// As fast as the caster can send: full 10000-byte chunks back to back.
void BM_RelayHighestRate(benchmark::State& state)
{
    Relay(state, 40, 10000, std::chrono::milliseconds(0));
}

BENCHMARK(BM_RelayTypicalRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RelayTenTimesTypicalRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RelayTwentyTimesTypicalRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RelayHighestRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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

// End-to-end relay from a caster on loopback through the program's two workers to a
// pseudo-terminal that stands for the receiver: the latency of each block from the caster's send
// to its last byte on the receiver's side, the program's CPU time per megabyte relayed, and the
// write system calls the output worker makes for each 1000 bytes it relays. The receiver talks
// as a real one does, a GGA sentence a second, and the process's peak resident memory is noted.

#include "ProcessResources.h"
#include "PtyPair.h"
#include "TempProgramDir.h"
#include "ThreadWriteCalls.h"
#include "app/CClientDlg.h"
#include "app/Messages.h"
#include "platform/PostedMessage.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long the receiver waits for bytes before it looks at the deadline again.
constexpr std::chrono::milliseconds kReaderPoll{10};

// Serves one stream on 127.0.0.1: after the request it sends `blocks` blocks of `blockSize`
// bytes, one every `interval` (back to back when it is zero), and notes when each went out.
class BlockCaster
{
public:
    BlockCaster(int blocks, int blockSize, std::chrono::milliseconds interval)
        : m_blocks(blocks), m_blockSize(blockSize), m_interval(interval)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 1);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~BlockCaster()
    {
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }

    quint16 Port() const { return m_port; }

    std::vector<Clock::time_point> SendTimes()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    void Serve()
    {
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        char request[4096];
        if (recv(client, request, sizeof request, 0) <= 0) {
            close(client);
            return;
        }
        static const char header[] = "ICY 200 OK\r\n";
        send(client, header, sizeof header - 1, MSG_NOSIGNAL);
        // The reply on its own, then the stream, as a caster sends them.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<char> block(static_cast<size_t>(m_blockSize));
        for (int i = 0; i < m_blocks; ++i) {
            std::fill(block.begin(), block.end(), static_cast<char>(i));
            {
                std::lock_guard lock(m_mutex);
                m_sent.push_back(Clock::now());
            }
            if (send(client, block.data(), block.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(block.size())) {
                break;
            }
            if (m_interval.count() > 0) {
                std::this_thread::sleep_for(m_interval);
            }
        }
        // Hold the connection until the run is over, so that the stream is not seen as lost.
        char rest[256];
        while (recv(client, rest, sizeof rest, 0) > 0) {
        }
        close(client);
    }

    const int m_blocks;
    const int m_blockSize;
    const std::chrono::milliseconds m_interval;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_sent;
};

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
        BlockCaster caster(blocks, blockSize, interval);
        CClientDlg dialog;
        dialog.OnInitDialog();
        dialog.m_dlgSettings.m_nOutput = 0;
        ComSettings& com = dialog.m_dlgSettings.m_dlgComPort.m_settings;
        com.portText = QStringLiteral("COM1");
        com.baudText = QStringLiteral("38400");
        com.dataBitsText = QStringLiteral("8 data bits");
        com.parityText = QStringLiteral("no parity");
        com.stopBitsText = QStringLiteral("1 stop bit");
        com.ParseTexts();
        dialog.m_dlgBroadcaster.m_strHostPort = QStringLiteral("127.0.0.1:%1").arg(caster.Port());

        std::atomic<pthread_t> inThread{}, outThread{};
        std::atomic<pid_t> outTid{0};
        std::atomic<long long> outWritesAtStart{-1};
        std::atomic<int> chunksWritten{0};
        dialog.m_pInThread->SetTrace([&](int) { inThread = pthread_self(); });
        dialog.m_pOutThread->SetTrace([&](int message) {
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
        std::atomic<bool> relaying{true};
        std::thread talker([&] {
            static const char sentence[] =
                "$GPGGA,120000.00,4807.0380000,N,01131.0000000,E,4,14,0.8,545.400,M,0.000,M,1.0,2345*7A\r\n";
            while (relaying) {
                receiver.Send(QByteArrayView(sentence, sizeof sentence - 1));
                for (int i = 0; i < 10 && relaying; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        });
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
        relaying = false;
        talker.join();
        const double cpu = cpuAtLastBlock - cpuAtFirstBlock;
        const long long outWrites = test::ThreadWriteCalls(outTid) - outWritesAtStart;
        static_cast<QAbstractButton*>(dialog.GetDlgItem(ui::IDC_STOP))->click();

        if (received < total) {
            state.SkipWithError("not every byte reached the receiver");
            return;
        }
        const std::vector<Clock::time_point> sent = caster.SendTimes();
        std::vector<double> latencies;
        for (size_t i = 0; i < arrived.size() && i < sent.size(); ++i) {
            latencies.push_back(std::chrono::duration<double, std::milli>(arrived[i] - sent[i]).count());
        }
        std::sort(latencies.begin(), latencies.end());
        state.counters["latency_median_ms"] = latencies[latencies.size() / 2];
        state.counters["latency_max_ms"] = latencies.back();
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

// As fast as the caster can send: full 10000-byte chunks back to back.
void BM_RelayHighestRate(benchmark::State& state)
{
    Relay(state, 40, 10000, std::chrono::milliseconds(0));
}

BENCHMARK(BM_RelayTypicalRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RelayTenTimesTypicalRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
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

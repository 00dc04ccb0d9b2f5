// The relay of other programs beside the program's own (relay_benchmark): the same caster on
// loopback and the same pseudo-terminal receiver, with RTKLIB's str2str, gpsd or the program's own
// service (corvane --headless) as the relay, each in a process of its own. The stream is the demo's
// recording of RTCM 3 frames in blocks that end on a frame, since gpsd forwards only whole frames;
// the receiver talks as a real one does, a GGA sentence a second, by which gpsd knows it for an
// NMEA receiver that takes corrections. Per run: the latency of each block from the caster's send
// to its last byte on the receiver's side, the peer's CPU time per megabyte relayed and the times
// its threads slept and woke per block, its peak resident memory, and whether every frame came.
// Apart from the relay, the service's start-up to its first status line beside a bare core
// application's.

#include "BlockCaster.h"
#include "GgaTalker.h"
#include "IsolatedServiceFolder.h"
#include "Latencies.h"
#include "LoopbackPort.h"
#include "PeerCommand.h"
#include "PeerProcess.h"
#include "PeerStreams.h"
#include "PtyPair.h"
#include "RtcmFrames.h"
#include "ServiceFolder.h"
#include "SingleRuns.h"
#include "TempProgramDir.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;

constexpr std::chrono::milliseconds kReaderPoll{10};

using bench::FreeLoopbackPort;
using bench::kSourceTable;
using bench::LastLogLine;
using bench::RecordedFrames;
using bench::ServiceProgram;

// Whether the gpsd at `port` has identified the receiver on `slave` as one that takes
// corrections: it forwards a frame only to such a receiver, so the stream waits for that.
bool GpsdKnowsReceiver(quint16 port, const QString& slave)
{
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool known = false;
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        static const char query[] = "?DEVICES;\n";
        send(client, query, sizeof query - 1, MSG_NOSIGNAL);
        // The greeting comes first, then the list of devices: one line each.
        QByteArray reply;
        const QByteArray device = "\"path\":\"" + slave.toUtf8() + "\",\"driver\":\"NMEA0183\"";
        timeval limit{1, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char chunk[4096];
        ssize_t read = 0;
        while (!reply.contains("\"class\":\"DEVICES\"") &&
               (read = recv(client, chunk, sizeof chunk, 0)) > 0) {
            reply.append(chunk, read);
        }
        while (!reply.endsWith('\n') && (read = recv(client, chunk, sizeof chunk, 0)) > 0) {
            reply.append(chunk, read);
        }
        known = reply.contains(device);
    }
    close(client);
    return known;
}

struct Peer
{
    // The name it is registered under; for a program looked up where programs are installed, the
    // program's.
    const char* name;
    // The arguments for a relay from the caster at `port` to the pseudo-terminal `slave`, with
    // `clientPort` for any listener of its own and `directory` for any file it makes.
    std::function<QStringList(quint16 port, const QString& slave, quint16 clientPort,
                              const QString& directory)>
        arguments;
    // Whether it is ready to relay to the receiver; none when it is once it runs.
    std::function<bool(quint16 clientPort, const QString& slave)> ready = {};
    // Run in an IPC namespace of its own, for a program that leaves shared memory segments behind.
    bool ownIpc = false;
    // The program's path, for one that is not looked up by its name.
    std::function<QString()> program = {};
    // Writes what it reads at its start for a relay from `port` to `slave` into `directory`, and
    // gives the entries it adds to its environment; false when a file could not be written.
    std::function<bool(quint16 port, const QString& slave, const QString& directory,
                       QStringList& environment)>
        setUp = {};
};

const Peer kStr2str{"str2str",
                    [](quint16 port, const QString& slave, quint16, const QString&) {
                        return QStringList{QStringLiteral("-in"), bench::CasterUrl(port),
                                           QStringLiteral("-out"), bench::Str2strSerialOutput(slave)};
                    },
                    {}};

// gpsd makes the segments of its time and its position export in System V shared memory, and
// when it has given up root it cannot remove them.
const Peer kGpsd{"gpsd",
                 [](quint16 port, const QString& slave, quint16 clientPort, const QString& directory) {
                     // In the foreground, at once rather than when a client asks, with a control socket
                     // and a client port of its own; the line speed and framing fixed, since a
                     // pseudo-terminal has none to find.
                     return QStringList{QStringLiteral("-N"),
                                        QStringLiteral("-n"),
                                        QStringLiteral("-F"),
                                        directory + QStringLiteral("/gpsd.sock"),
                                        QStringLiteral("-S"),
                                        QString::number(clientPort),
                                        QStringLiteral("-s"),
                                        QStringLiteral("115200"),
                                        QStringLiteral("-f"),
                                        QStringLiteral("8N1"),
                                        slave,
                                        bench::CasterUrl(port)};
                 },
                 GpsdKnowsReceiver, true};

// Without a window and with no pause in the relay, as it runs on a rover's or a base's computer.
const Peer kService{.name = "corvane",
                    .arguments =
                        [](quint16, const QString&, quint16, const QString& directory) {
                            return QStringList{QStringLiteral("--headless"), QStringLiteral("--dir"),
                                               directory, QStringLiteral("--pause"), QStringLiteral("0")};
                        },
                    .program = ServiceProgram,
                    .setUp = bench::WriteIsolatedServiceFolder};

bench::Command PeerCommand(const Peer& peer, const QStringList& arguments)
{
    return bench::PeerCommand(QString::fromLatin1(peer.name), peer.program ? peer.program() : QString(),
                              peer.ownIpc, arguments);
}

void RelayThroughPeer(benchmark::State& state, const Peer& peer, int blocks, int blockSize,
                      std::chrono::milliseconds interval)
{
    if (!bench::ReadyToRelay(state, PeerCommand(peer, {}))) {
        return;
    }
    test::PtyPair receiver;
    QTemporaryDir directory;

    for (auto _ : state) {
        const std::vector<QByteArray> stream = bench::FrameBlocks(RecordedFrames(), blocks, blockSize);
        const bench::ExpectedStream joined = bench::Joined(stream);
        const QByteArray& expected = joined.bytes;
        const std::vector<qint64>& blockEnds = joined.blockEnds;
        bench::BlockCaster caster(stream, interval, kSourceTable, static_cast<bool>(peer.ready));
        bench::GgaTalker talker(receiver);
        const QString log = directory.filePath(QStringLiteral("peer.log"));
        const quint16 clientPort = FreeLoopbackPort();
        QStringList environment;
        if (peer.setUp && !peer.setUp(caster.Port(), receiver.SlavePath(), directory.path(), environment)) {
            state.SkipWithError((std::string(peer.name) + "'s folder could not be written").c_str());
            return;
        }
        const bench::Command command = PeerCommand(
            peer, peer.arguments(caster.Port(), receiver.SlavePath(), clientPort, directory.path()));
        bench::PeerProcess relay(command.program, command.arguments, log, environment);
        if (!relay.Started()) {
            state.SkipWithError((std::string(peer.name) + " did not start").c_str());
            return;
        }
        if (peer.ready) {
            const auto readyBy = Clock::now() + std::chrono::seconds(30);
            while (relay.Running() && !peer.ready(clientPort, receiver.SlavePath()) &&
                   Clock::now() < readyBy) {
                // What the peer writes before the stream (gpsd's queries to the receiver) is no frame.
                receiver.ReceiveAvailable(std::chrono::milliseconds(100));
            }
            caster.Release();
        }

        // The receiver notes when each block is complete, at the moment the read that completed it
        // returned, and reads the peer's CPU time when the first and the last block are in. It stops
        // when everything came, or when nothing more came for a while after the caster's last block.
        bench::FrameReader frames;
        std::vector<Clock::time_point> arrived;
        Clock::time_point lastArrival;
        qint64 received = 0;
        double cpuAtFirstBlock = 0;
        double cpuAtLastBlock = 0;
        long long wakeupsAtFirstBlock = 0;
        long long wakeupsAtLastBlock = 0;
        const qint64 total = expected.size();
        const auto deadline = Clock::now() + std::chrono::seconds(30) + interval * blocks;
        const auto quiet = std::chrono::seconds(5);
        while (received < total && Clock::now() < deadline && relay.Running()) {
            const qint64 added = frames.Feed(receiver.ReceiveAvailable(kReaderPoll));
            const Clock::time_point now = Clock::now();
            if (added == 0) {
                if (caster.SendTimes().size() == stream.size() && received > 0 && now - lastArrival > quiet) {
                    break;
                }
                continue;
            }
            received += added;
            lastArrival = now;
            while (arrived.size() < blockEnds.size() && blockEnds[arrived.size()] <= received) {
                arrived.push_back(now);
                if (arrived.size() == 1) {
                    cpuAtFirstBlock = relay.CpuSeconds();
                    wakeupsAtFirstBlock = relay.Wakeups();
                }
            }
            if (received >= total) {
                cpuAtLastBlock = relay.CpuSeconds();
                wakeupsAtLastBlock = relay.Wakeups();
            }
        }
        const long long peakKiB = relay.StatusKiB("VmHWM");
        // What it holds now, its own memory apart from the files it maps (its libraries).
        state.counters["rss_anon_MB"] = static_cast<double>(relay.StatusKiB("RssAnon")) / 1024.0;
        state.counters["rss_file_MB"] = static_cast<double>(relay.StatusKiB("RssFile")) / 1024.0;
        const bool lossFree = frames.Frames() == expected;
        state.counters["loss_free"] = lossFree ? 1 : 0;
        state.counters["bytes_received"] = static_cast<double>(received);
        state.counters["peak_rss_MB"] = static_cast<double>(peakKiB) / 1024.0;
        const std::vector<Clock::time_point> sent = caster.SendTimes();
        if (received == 0 || sent.empty()) {
            state.SetIterationTime(1);
            state.SkipWithError((std::string(peer.name) + " relayed nothing: " + LastLogLine(log)).c_str());
            return;
        }
        // The rate reached at the receiver: the bytes of the frames that came, over the time from
        // the first block's send to the last frame's arrival.
        state.SetIterationTime(std::chrono::duration<double>(lastArrival - sent.front()).count());
        state.counters["bytes_per_second"] =
            benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
        if (!lossFree) {
            // A lost frame leaves the blocks after it unpaired with their sends.
            continue;
        }
        bench::CountLatencies(state, sent, arrived);
        state.counters["cpu_ms_per_MB"] =
            (cpuAtLastBlock - cpuAtFirstBlock) * 1000.0 / (static_cast<double>(total - blockEnds[0]) / 1e6);
        // A thread's sleep and its wake-up count once, over the blocks the caster sent: where the
        // relay takes several blocks in one read, as in a burst, there are fewer than one a block.
        if (blocks > 1) {
            state.counters["wakeups_per_block"] =
                static_cast<double>(wakeupsAtLastBlock - wakeupsAtFirstBlock) / (blocks - 1);
        }
    }
}

// A typical correction stream: about 1000 bytes a second, in one block.
void BM_TypicalRate(benchmark::State& state, const Peer& peer)
{
    RelayThroughPeer(state, peer, 15, 1000, std::chrono::milliseconds(1000));
}

// A busy stream of about 10000 bytes a second, still in blocks of about 1000 bytes.
void BM_TenTimesTypicalRate(benchmark::State& state, const Peer& peer)
{
    RelayThroughPeer(state, peer, 170, 1000, std::chrono::milliseconds(100));
}

// About 20000 bytes a second, just above what the window's pauses let through.
void BM_TwentyTimesTypicalRate(benchmark::State& state, const Peer& peer)
{
    RelayThroughPeer(state, peer, 340, 1000, std::chrono::milliseconds(50));
}

// As fast as the caster can send: blocks of about 10000 bytes back to back.
void BM_HighestRate(benchmark::State& state, const Peer& peer)
{
    RelayThroughPeer(state, peer, 40, 10000, std::chrono::milliseconds(0));
}

// Blocks of about 10000 bytes for two seconds at a steady `kBps`: where the back-to-back burst
// overruns the pseudo-terminal, this finds the highest rate at which every frame still arrives.
void BM_PacedRate(benchmark::State& state, const Peer& peer, int kBps)
{
    const auto interval = std::chrono::milliseconds(10000 / kBps);
    RelayThroughPeer(state, peer, static_cast<int>(2000 / interval.count()), 10000, interval);
}

// A loopback listener that never accepts: a client's connection completes in its backlog and then
// hears nothing, so that a start goes no further than its request.
class SilentListener
{
public:
    SilentListener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, SOMAXCONN);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(m_socket); }

    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    quint16 Port() const { return m_port; }

private:
    int m_socket = socket(AF_INET, SOCK_STREAM, 0);
    quint16 m_port = 0;
};

double MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The milliseconds from the spawn of `program` to the end of the first line on its standard
// output, or a negative number when it ended or stayed silent for 10 s before that line. The
// process is ended once the line is in.
double MillisecondsToFirstLine(const QString& program, const QStringList& arguments, const QString& log,
                               const QStringList& environment = {})
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    double elapsed = -1;
    {
        const double spawned = MonotonicMilliseconds();
        bench::PeerProcess process(program, arguments, log, environment, ends[1]);
        close(ends[1]);
        // The reads block; the bound only keeps a program that never speaks from holding the run.
        pollfd readable{ends[0], POLLIN, 0};
        char chunk[512];
        ssize_t read = 0;
        while (process.Started() && poll(&readable, 1, 10000) > 0 &&
               (read = ::read(ends[0], chunk, sizeof chunk)) > 0) {
            if (std::memchr(chunk, '\n', static_cast<size_t>(read)) != nullptr) {
                elapsed = MonotonicMilliseconds() - spawned;
                break;
            }
        }
    }
    // Closed once the process has ended, so that its last lines find a reader.
    close(ends[0]);
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The start-up of the service to its first status line beside that of a core application that
// does nothing but print a line, over 60 starts of each, taken in turn. The service starts its
// stream from a caster that never answers, so that what it prints first is its own start. The
// program's --version, answered before it makes its application, tells how much of the service's
// time goes into loading the program and its libraries.
void BM_StartUp(benchmark::State& state)
{
    constexpr int kStarts = 60;
    const QString service = ServiceProgram();
    const QString bareApp = QStringLiteral(CORVANE_BARE_CORE_APP);
    if (!QFileInfo(service).isExecutable() || !QFileInfo(bareApp).isExecutable()) {
        state.SkipWithError("the program or bare_core_app is not built");
        return;
    }
    test::PtyPair receiver;
    SilentListener caster;
    QTemporaryDir directory;
    QStringList environment;
    if (!bench::WriteIsolatedServiceFolder(caster.Port(), receiver.SlavePath(), directory.path(),
                                           environment)) {
        state.SkipWithError("the service's folder could not be written");
        return;
    }
    const QString log = directory.filePath(QStringLiteral("startup.log"));
    const QStringList arguments =
        kService.arguments(caster.Port(), receiver.SlavePath(), 0, directory.path());

    for (auto _ : state) {
        std::vector<double> bare;
        std::vector<double> loaded;
        std::vector<double> headless;
        for (int start = 0; start < kStarts; ++start) {
            bare.push_back(MillisecondsToFirstLine(bareApp, {}, log));
            loaded.push_back(MillisecondsToFirstLine(service, {QStringLiteral("--version")}, log));
            headless.push_back(MillisecondsToFirstLine(service, arguments, log, environment));
            if (bare.back() < 0 || loaded.back() < 0 || headless.back() < 0) {
                state.SkipWithError(("no first line: " + LastLogLine(log)).c_str());
                return;
            }
        }
        const double bareMedian = Median(bare);
        const double serviceMedian = Median(headless);
        state.SetIterationTime(serviceMedian / 1e3);
        state.counters["bare_core_app_ms"] = bareMedian;
        state.counters["version_ms"] = Median(loaded);
        state.counters["service_ms"] = serviceMedian;
        state.counters["service_to_bare"] = serviceMedian / bareMedian;
    }
}

void RegisterAll()
{
    // Case by case, each peer in turn, so that what else the machine does at the time weighs on the
    // peers of a case alike.
    const auto forEachPeer = [](const std::string& name, const std::string& variant, auto function,
                                auto... arguments) {
        for (const Peer* peer : {&kStr2str, &kGpsd, &kService}) {
            bench::RegisterSingleRun(name + "/" + peer->name + variant, function, *peer, arguments...);
        }
    };
    forEachPeer("BM_RelayTypicalRate", "", BM_TypicalRate);
    forEachPeer("BM_RelayTenTimesTypicalRate", "", BM_TenTimesTypicalRate);
    forEachPeer("BM_RelayTwentyTimesTypicalRate", "", BM_TwentyTimesTypicalRate);
    forEachPeer("BM_RelayHighestRate", "", BM_HighestRate);
    for (const int kBps : {250, 500, 1000, 2000}) {
        forEachPeer("BM_RelayPacedRate", "/" + std::to_string(kBps) + "kBps", BM_PacedRate, kBps);
    }
    bench::RegisterSingleRun("BM_StartUp/corvane", BM_StartUp);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunSingleRuns(argc, argv, RegisterAll);
}

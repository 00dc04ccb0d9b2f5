// The relay of other programs beside the program's own (relay_benchmark): the same caster on
// loopback and the same pseudo-terminal receiver, with RTKLIB's str2str or gpsd as the relay, each
// in a process of its own. The stream is the demo's recording of RTCM 3 frames in blocks that end
// on a frame, since gpsd forwards only whole frames; the receiver talks as a real one does, a GGA
// sentence a second, by which gpsd knows it for an NMEA receiver that takes corrections. Per run:
// the latency of each block from the caster's send to its last byte on the receiver's side, the
// peer's CPU time per megabyte relayed, its peak resident memory, and whether every frame came.

#include "BlockCaster.h"
#include "GgaTalker.h"
#include "Latencies.h"
#include "PeerProcess.h"
#include "PtyPair.h"
#include "RtcmFrames.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using bench::Clock;

constexpr std::chrono::milliseconds kReaderPoll{10};

constexpr char kMountPoint[] = "BENCH";
// For clients that read the table first to learn the stream's format (gpsd does).
constexpr char kSourceTable[] = "STR;BENCH;Benchmark;RTCM 3.2;1004(1),1005(10),1077(1);2;GPS;BENCH;DEU;50.10;"
                                "8.60;0;0;Recorded;none;B;N;9600;\r\nENDSOURCETABLE\r\n";

const std::vector<QByteArray>& RecordedFrames()
{
    static const std::vector<QByteArray> frames = [] {
        QFile file(QStringLiteral(CORVANE_DEMO_RECORDING));
        return file.open(QIODevice::ReadOnly) ? bench::SplitFrames(file.readAll())
                                              : std::vector<QByteArray>{};
    }();
    return frames;
}

// A loopback port that nothing listens on right now, for the peer's own listener.
quint16 FreeLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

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
    const char* program;
    // The arguments for a relay from the caster at `port` to the pseudo-terminal `slave`, with
    // `clientPort` for any listener of its own and `directory` for any file it makes.
    std::function<QStringList(quint16 port, const QString& slave, quint16 clientPort,
                              const QString& directory)>
        arguments;
    // Whether it is ready to relay to the receiver; none when it is once it runs.
    std::function<bool(quint16 clientPort, const QString& slave)> ready;
    // Run in an IPC namespace of its own, for a program that leaves shared memory segments behind.
    bool ownIpc = false;
};

const Peer kStr2str{
    "str2str",
    [](quint16 port, const QString& slave, quint16, const QString&) {
        // Its serial paths name the device below /dev.
        const QString device = slave.startsWith(QLatin1String("/dev/")) ? slave.mid(5) : slave;
        return QStringList{QStringLiteral("-in"),
                           QStringLiteral("ntrip://bench:bench@127.0.0.1:%1/%2").arg(port).arg(kMountPoint),
                           QStringLiteral("-out"),
                           QStringLiteral("serial://%1:115200:8:n:1:off").arg(device)};
    },
    {}};

// gpsd makes the segments of its time and its position export in System V shared memory, and
// when it has given up root it cannot remove them.
const Peer kGpsd{"gpsd",
                 [](quint16 port, const QString& slave, quint16 clientPort, const QString& directory) {
                     // In the foreground, at once rather than when a client asks, with a control socket
                     // and a client port of its own; the line speed and framing fixed, since a
                     // pseudo-terminal has none to find.
                     return QStringList{
                         QStringLiteral("-N"),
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
                         QStringLiteral("ntrip://bench:bench@127.0.0.1:%1/%2").arg(port).arg(kMountPoint)};
                 },
                 GpsdKnowsReceiver, true};

// The last line the peer wrote, to say why a run failed.
std::string LastLogLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return lines.isEmpty() ? std::string{} : lines.back().trimmed().toStdString();
}

// How the peer is started: its program and arguments, in an IPC namespace of its own if it needs
// one (unshare runs it in its own process), or an error text.
struct Command
{
    QString program;
    QStringList arguments;
    std::string error;
};

Command PeerCommand(const Peer& peer, const QStringList& arguments)
{
    const QString program = bench::PeerProcess::Find(QString::fromLatin1(peer.program));
    if (program.isEmpty()) {
        return {{}, {}, std::string(peer.program) + " is not installed (scripts/install-deps bench)"};
    }
    if (!peer.ownIpc) {
        return {program, arguments, {}};
    }
    const QString unshare = bench::PeerProcess::Find(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        return {{}, {}, "unshare (util-linux) is not installed"};
    }
    // Without root the namespace needs a user namespace of its own as well.
    QStringList wrapped = geteuid() == 0 ? QStringList{QStringLiteral("--ipc")}
                                         : QStringList{QStringLiteral("--user"), QStringLiteral("--ipc")};
    wrapped << QStringLiteral("--") << program << arguments;
    return {unshare, wrapped, {}};
}

void RelayThroughPeer(benchmark::State& state, const Peer& peer, int blocks, int blockSize,
                      std::chrono::milliseconds interval)
{
    if (const Command probe = PeerCommand(peer, {}); !probe.error.empty()) {
        state.SkipWithError(probe.error.c_str());
        return;
    }
    if (RecordedFrames().empty()) {
        state.SkipWithError("the demo's recording holds no RTCM 3 frames");
        return;
    }
    test::PtyPair receiver;
    QTemporaryDir directory;

    for (auto _ : state) {
        const std::vector<QByteArray> stream = bench::FrameBlocks(RecordedFrames(), blocks, blockSize);
        std::vector<qint64> blockEnds;
        QByteArray expected;
        for (const QByteArray& block : stream) {
            expected += block;
            blockEnds.push_back(expected.size());
        }
        bench::BlockCaster caster(stream, interval, kSourceTable, static_cast<bool>(peer.ready));
        bench::GgaTalker talker(receiver);
        const QString log = directory.filePath(QStringLiteral("peer.log"));
        const quint16 clientPort = FreeLoopbackPort();
        const Command command = PeerCommand(
            peer, peer.arguments(caster.Port(), receiver.SlavePath(), clientPort, directory.path()));
        bench::PeerProcess relay(command.program, command.arguments, log);
        if (!relay.Started()) {
            state.SkipWithError((std::string(peer.program) + " did not start").c_str());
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
                }
            }
            if (received >= total) {
                cpuAtLastBlock = relay.CpuSeconds();
            }
        }
        const long long peakKiB = relay.StatusKiB("VmHWM");
        const bool lossFree = frames.Frames() == expected;
        state.counters["loss_free"] = lossFree ? 1 : 0;
        state.counters["bytes_received"] = static_cast<double>(received);
        state.counters["peak_rss_MB"] = static_cast<double>(peakKiB) / 1024.0;
        const std::vector<Clock::time_point> sent = caster.SendTimes();
        if (received == 0 || sent.empty()) {
            state.SetIterationTime(1);
            state.SkipWithError(
                (std::string(peer.program) + " relayed nothing: " + LastLogLine(log)).c_str());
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

template <typename... Arguments> void Register(const std::string& name, Arguments&&... arguments)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Arguments>(arguments)...)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseManualTime();
}

void RegisterAll()
{
    for (const Peer* peer : {&kStr2str, &kGpsd}) {
        const std::string suffix = std::string("/") + peer->program;
        Register("BM_RelayTypicalRate" + suffix, BM_TypicalRate, *peer);
        Register("BM_RelayTenTimesTypicalRate" + suffix, BM_TenTimesTypicalRate, *peer);
        Register("BM_RelayTwentyTimesTypicalRate" + suffix, BM_TwentyTimesTypicalRate, *peer);
        Register("BM_RelayHighestRate" + suffix, BM_HighestRate, *peer);
        for (const int kBps : {250, 500, 1000, 2000}) {
            Register("BM_RelayPacedRate" + suffix + "/" + std::to_string(kBps) + "kBps", BM_PacedRate, *peer,
                     kBps);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

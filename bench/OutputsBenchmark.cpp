// The relay to more than the receiver's port: the program's own service (corvane --headless) and
// RTKLIB's str2str, each in a process of its own between the same caster on loopback and the same
// pseudo-terminal receiver, feeding a TCP server with clients and a recording of the stream at
// the same time. The clients connect before the stream starts and read in one poll loop, keeping
// every byte; the recording is its folder's files read in name order. Per run: the relay's CPU
// time per megabyte relayed, the latency of each block from the caster's send to its last byte on
// the receiver's side, its peak resident memory and how often its threads woke per block, and
// whether the port, every client and the recording got every byte. Beside these, a client that
// stops reading, which the service must drop while the rest go on, and a stream of 500 kB/s to
// TCP clients alone.

#include "AcceptQueue.h"
#include "BlockCaster.h"
#include "GgaTalker.h"
#include "IsolatedServiceFolder.h"
#include "Latencies.h"
#include "LoopbackClient.h"
#include "LoopbackPort.h"
#include "PeerCommand.h"
#include "PeerProcess.h"
#include "PeerStreams.h"
#include "PtyPair.h"
#include "ReadingClients.h"
#include "RtcmFrames.h"
#include "ServiceFolder.h"
#include "SingleRuns.h"
#include "StuckClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::kMountPoint;
using bench::kSourceTable;
using bench::LastLogLine;
using bench::RecordedFrames;
using bench::ServiceProgram;

constexpr std::chrono::milliseconds kReaderPoll{10};
// How often a wait for the peer's listener or its recording looks again.
constexpr std::chrono::milliseconds kRecheck{20};
// Time enough for a peer to start, to connect and to take its clients.
constexpr std::chrono::seconds kStartLimit{30};
// Time enough for the bytes that the port has to reach the clients and the recording too: the
// recording is flushed at least every second.
constexpr std::chrono::seconds kSettleLimit{5};
constexpr int kReadingClients = 5;

// Where a relay sends the stream.
struct Outputs
{
    QString port;         // the receiver's pseudo-terminal; empty: none
    quint16 tcpPort = 0;  // the relay's TCP server; 0: none
    QString recordFolder; // empty: no recording
};

struct Peer
{
    // The name it is registered under; for a program looked up where programs are installed, the
    // program's.
    const char* name;
    // The arguments for a relay from the caster at `casterPort` to `outputs`, with `directory`
    // for any file of its own.
    std::function<QStringList(quint16 casterPort, const Outputs& outputs, const QString& directory)>
        arguments;
    // The program's path, for one that is not looked up by its name.
    std::function<QString()> program = {};
    // Writes what it reads at its start for a relay from `casterPort` to `device` into
    // `directory`, and gives the entries it adds to its environment; false when a file could not
    // be written.
    std::function<bool(quint16 casterPort, const QString& device, const QString& directory,
                       QStringList& environment)>
        setUp = {};
};

const Peer kStr2str{
    "str2str", [](quint16 casterPort, const Outputs& outputs, const QString&) {
        QStringList arguments{QStringLiteral("-in"), bench::CasterUrl(casterPort)};
        if (!outputs.port.isEmpty()) {
            arguments << QStringLiteral("-out") << bench::Str2strSerialOutput(outputs.port);
        }
        if (outputs.tcpPort != 0) {
            arguments << QStringLiteral("-out") << QStringLiteral("tcpsvr://:%1").arg(outputs.tcpPort);
        }
        if (!outputs.recordFolder.isEmpty()) {
            arguments << QStringLiteral("-out")
                      << QStringLiteral("file://%1/%2.rtcm3").arg(outputs.recordFolder, kMountPoint);
        }
        return arguments;
    }};

// Without a window and with no pause in the relay, as it runs on a rover's or a base's computer;
// its folder names the port, which --output none leaves out.
const Peer kService{.name = "corvane",
                    .arguments =
                        [](quint16, const Outputs& outputs, const QString& directory) {
                            QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--dir"),
                                                  directory, QStringLiteral("--pause"), QStringLiteral("0")};
                            if (outputs.port.isEmpty()) {
                                arguments << QStringLiteral("--output") << QStringLiteral("none");
                            }
                            if (outputs.tcpPort != 0) {
                                arguments << QStringLiteral("--tcp-server")
                                          << QString::number(outputs.tcpPort);
                            }
                            if (!outputs.recordFolder.isEmpty()) {
                                arguments << QStringLiteral("--record") << outputs.recordFolder;
                            }
                            return arguments;
                        },
                    .program = ServiceProgram,
                    .setUp = bench::WriteIsolatedServiceFolder};

bench::Command PeerCommand(const Peer& peer, const QStringList& arguments)
{
    return bench::PeerCommand(QString::fromLatin1(peer.name), peer.program ? peer.program() : QString(),
                              false, arguments);
}

// The stream: `blocks` blocks of about `blockSize` bytes of whole frames, one every `interval`.
struct Load
{
    int blocks;
    int blockSize;
    std::chrono::milliseconds interval;
};

// About 10000 bytes a second in blocks of about 1000 bytes.
constexpr Load kTenTimesTypicalRate{170, 1000, std::chrono::milliseconds(100)};
// The same rate for long enough that a client that reads nothing falls behind by more than the
// service keeps for it and the kernel's buffers for a client over Ethernet hold, about 150 kB.
constexpr Load kTenTimesTypicalRateLonger{300, 1000, std::chrono::milliseconds(100)};
// About 500 kB/s in blocks of about 10000 bytes for two seconds.
constexpr Load kFiveHundredKBps{100, 10000, std::chrono::milliseconds(20)};

struct Scenario
{
    Load load;
    bool port;
    int clients; // reading ones, connected before the stream starts
    bool stuckClient;
    bool record;
    // Whether its CPU per megabyte is the one that the other cases are put beside.
    bool portOnly = false;
};

// The figures of the service's runs to the port alone, for the ratio of the runs with outputs.
std::vector<double>& PortOnlyCpuPerMegabyte()
{
    static std::vector<double> figures;
    return figures;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The relay's CPU time and wake-ups between the first block's arrival and the last's.
struct Span
{
    enum class Progress
    {
        Waiting,  // for the first block
        Begun,    // the first block came, the last not (yet)
        Complete, // the last block came
    };
    Progress progress = Progress::Waiting;
    // The last block's arrival once complete, else the last moment anything was seen to arrive.
    Clock::time_point last;
    double cpuFirst = 0;
    double cpuLast = 0;
    long long wakeupsFirst = 0;
    long long wakeupsLast = 0;

    void Begin(const bench::PeerProcess& relay, Clock::time_point now)
    {
        progress = Progress::Begun;
        last = now;
        cpuFirst = relay.CpuSeconds();
        wakeupsFirst = relay.Wakeups();
    }
    void End(const bench::PeerProcess& relay, Clock::time_point now)
    {
        progress = Progress::Complete;
        last = now;
        cpuLast = relay.CpuSeconds();
        wakeupsLast = relay.Wakeups();
    }
};

// The receiver's side: each block noted complete at the moment the read that completed it
// returned. It stops when everything came, or when nothing more came for a while after the
// caster's last block.
struct PortReading
{
    bench::FrameReader frames;
    std::vector<Clock::time_point> arrived;
    Span span;
    qint64 received = 0;
};

PortReading ReadPort(test::PtyPair& receiver, bench::PeerProcess& relay, bench::BlockCaster& caster,
                     const bench::ExpectedStream& expected, const Load& load)
{
    PortReading reading;
    const qint64 total = expected.bytes.size();
    const auto deadline = Clock::now() + kStartLimit + load.interval * load.blocks;
    const auto quiet = std::chrono::seconds(5);
    Clock::time_point lastArrival;
    while (reading.received < total && Clock::now() < deadline && relay.Running()) {
        const qint64 added = reading.frames.Feed(receiver.ReceiveAvailable(kReaderPoll));
        const Clock::time_point now = Clock::now();
        if (added == 0) {
            if (caster.SendTimes().size() == expected.blockEnds.size() && reading.received > 0 &&
                now - lastArrival > quiet) {
                break;
            }
            continue;
        }
        reading.received += added;
        lastArrival = now;
        reading.span.last = now;
        while (reading.arrived.size() < expected.blockEnds.size() &&
               expected.blockEnds[reading.arrived.size()] <= reading.received) {
            reading.arrived.push_back(now);
            if (reading.arrived.size() == 1) {
                reading.span.Begin(relay, now);
            }
        }
        if (reading.received >= total) {
            reading.span.End(relay, now);
        }
    }
    return reading;
}

// Sockets connected to the relay's listener at `port`, `count` of them shaped as `link`, once it
// listens; fewer when the relay ended or did not listen in time.
std::vector<int> ConnectClients(bench::PeerProcess& relay, quint16 port, int count, bench::ClientLink link)
{
    std::vector<int> sockets;
    const auto deadline = Clock::now() + kStartLimit;
    while (static_cast<int>(sockets.size()) < count && relay.Running() && Clock::now() < deadline) {
        const int socket = bench::ConnectToLoopback(port, link);
        if (socket >= 0) {
            sockets.push_back(socket);
        } else {
            std::this_thread::sleep_for(kRecheck);
        }
    }
    return sockets;
}

// Whether the relay took every connection waiting at `port` before the limit, so that each
// client gets the stream from its first byte.
bool AcceptedAll(bench::PeerProcess& relay, quint16 port)
{
    const auto deadline = Clock::now() + kStartLimit;
    while (relay.Running() && Clock::now() < deadline) {
        if (bench::AcceptQueueLength(port) == 0) {
            return true;
        }
        std::this_thread::sleep_for(kRecheck);
    }
    return false;
}

// The recording: the folder's files one after the other in name order, which is their hours'.
QByteArray Recorded(const QString& folder)
{
    QByteArray bytes;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(entry.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            bytes += file.readAll();
        }
    }
    return bytes;
}

qint64 RecordedSize(const QString& folder)
{
    qint64 size = 0;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files)) {
        size += entry.size();
    }
    return size;
}

// Whether the recording holds the whole stream once the relay has flushed it.
bool RecordingLossFree(const QString& folder, const QByteArray& expected)
{
    const auto deadline = Clock::now() + kSettleLimit;
    while (RecordedSize(folder) < expected.size() && Clock::now() < deadline) {
        std::this_thread::sleep_for(kRecheck);
    }
    return Recorded(folder) == expected;
}

void CountLatencyPercentile(benchmark::State& state, const std::vector<Clock::time_point>& sent,
                            const std::vector<Clock::time_point>& arrived)
{
    std::vector<double> latencies;
    for (size_t i = 0; i < arrived.size() && i < sent.size(); ++i) {
        latencies.push_back(std::chrono::duration<double, std::milli>(arrived[i] - sent[i]).count());
    }
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        state.counters["latency_p90_ms"] = latencies[latencies.size() * 9 / 10];
    }
}

// Whether every reading client got the whole stream and nothing else.
bool ClientsLossFree(bench::ReadingClients& clients, const QByteArray& expected)
{
    clients.WaitUntilEachHas(expected.size(), Clock::now() + kSettleLimit);
    const std::vector<QByteArray> received = clients.Received();
    return std::all_of(received.begin(), received.end(),
                       [&expected](const QByteArray& bytes) { return bytes == expected; });
}

// The relay's TCP clients: those that read, and the one that never does.
struct TcpClients
{
    std::unique_ptr<bench::ReadingClients> reading;
    std::unique_ptr<bench::StuckClient> stuck;
};

// Connects the scenario's clients to the relay's TCP server and waits until it has taken them all;
// false when it did not listen or take them in time.
bool ConnectBeforeStream(bench::PeerProcess& relay, quint16 port, const Scenario& scenario,
                         TcpClients& clients)
{
    std::vector<int> sockets = ConnectClients(relay, port, scenario.clients, bench::ClientLink::Loopback);
    const bool allConnected = static_cast<int>(sockets.size()) == scenario.clients;
    clients.reading = std::make_unique<bench::ReadingClients>(std::move(sockets));
    if (!allConnected) {
        return false;
    }
    if (scenario.stuckClient) {
        const std::vector<int> stuck = ConnectClients(relay, port, 1, bench::ClientLink::Ethernet);
        if (stuck.empty()) {
            return false;
        }
        clients.stuck = std::make_unique<bench::StuckClient>(stuck.front());
    }
    return AcceptedAll(relay, port);
}

// With no port, the span from the moment every client has the first block to the moment every
// client has the whole stream.
Span WatchClients(bench::ReadingClients& clients, const bench::PeerProcess& relay,
                  const bench::ExpectedStream& expected, const Load& load)
{
    Span span;
    const auto deadline = Clock::now() + kStartLimit + load.interval * load.blocks;
    if (clients.WaitUntilEachHas(expected.blockEnds.front(), deadline)) {
        span.Begin(relay, Clock::now());
        if (clients.WaitUntilEachHas(expected.bytes.size(), deadline)) {
            span.End(relay, Clock::now());
        } else {
            span.last = Clock::now();
        }
    }
    return span;
}

// Which outputs got the whole stream, and what became of the client that never read, each as a
// counter where the scenario has that output.
void CountDelivery(benchmark::State& state, const Scenario& scenario, const PortReading& port,
                   TcpClients& clients, const QString& recordFolder, const QByteArray& expected)
{
    if (scenario.port) {
        state.counters["loss_free_port"] = port.frames.Frames() == expected ? 1 : 0;
    }
    if (clients.reading) {
        state.counters["loss_free_clients"] = ClientsLossFree(*clients.reading, expected) ? 1 : 0;
    }
    if (scenario.record) {
        state.counters["loss_free_file"] = RecordingLossFree(recordFolder, expected) ? 1 : 0;
    }
    if (clients.stuck) {
        // Asked last, when the others have all they will get: its bytes show whether the server
        // held on to it all along.
        const bench::StuckClient::Fate fate =
            clients.stuck->ReadFate(expected.size(), Clock::now() + kSettleLimit);
        state.counters["stuck_client_dropped"] = fate == bench::StuckClient::Fate::Dropped ? 1 : 0;
    }
}

// The relay's CPU per megabyte and wake-ups per block over `span`, and beside the port-only runs'.
void CountEffort(benchmark::State& state, const Peer& peer, const Scenario& scenario, const Span& span,
                 const bench::ExpectedStream& expected)
{
    const double cpuPerMegabyte =
        (span.cpuLast - span.cpuFirst) * 1000.0 /
        (static_cast<double>(expected.bytes.size() - expected.blockEnds.front()) / 1e6);
    state.counters["cpu_ms_per_MB"] = cpuPerMegabyte;
    // A thread's sleep and its wake-up count once, over the blocks the caster sent.
    state.counters["wakeups_per_block"] =
        static_cast<double>(span.wakeupsLast - span.wakeupsFirst) / (scenario.load.blocks - 1);
    if (scenario.portOnly) {
        PortOnlyCpuPerMegabyte().push_back(cpuPerMegabyte);
    } else if (std::string_view(peer.name) == kService.name && scenario.port &&
               !PortOnlyCpuPerMegabyte().empty()) {
        state.counters["cpu_to_port_only"] = cpuPerMegabyte / Median(PortOnlyCpuPerMegabyte());
    }
}

void RelayToOutputs(benchmark::State& state, const Peer& peer, const Scenario& scenario)
{
    if (!bench::ReadyToRelay(state, PeerCommand(peer, {}))) {
        return;
    }
    const Load& load = scenario.load;
    const bool hasClients = scenario.clients > 0 || scenario.stuckClient;
    test::PtyPair receiver;
    QTemporaryDir directory;

    for (auto _ : state) {
        const std::vector<QByteArray> stream =
            bench::FrameBlocks(RecordedFrames(), load.blocks, load.blockSize);
        const bench::ExpectedStream expected = bench::Joined(stream);
        // Held until the clients are in, so that each gets the stream from its first byte.
        bench::BlockCaster caster(stream, load.interval, kSourceTable, hasClients);
        std::optional<bench::GgaTalker> talker;
        Outputs outputs;
        if (scenario.port) {
            talker.emplace(receiver);
            outputs.port = receiver.SlavePath();
        }
        if (hasClients) {
            outputs.tcpPort = bench::FreeLoopbackPort();
        }
        if (scenario.record) {
            outputs.recordFolder = directory.filePath(QStringLiteral("recording"));
            QDir(outputs.recordFolder).removeRecursively();
            QDir().mkpath(outputs.recordFolder);
        }
        const QString log = directory.filePath(QStringLiteral("peer.log"));
        QStringList environment;
        if (peer.setUp && !peer.setUp(caster.Port(), receiver.SlavePath(), directory.path(), environment)) {
            state.SkipWithError((std::string(peer.name) + "'s folder could not be written").c_str());
            return;
        }
        const bench::Command command =
            PeerCommand(peer, peer.arguments(caster.Port(), outputs, directory.path()));
        bench::PeerProcess relay(command.program, command.arguments, log, environment);
        if (!relay.Started()) {
            state.SkipWithError((std::string(peer.name) + " did not start").c_str());
            return;
        }
        TcpClients clients;
        if (hasClients) {
            if (!ConnectBeforeStream(relay, outputs.tcpPort, scenario, clients)) {
                state.SkipWithError(
                    (std::string(peer.name) + " took no clients: " + LastLogLine(log)).c_str());
                return;
            }
            caster.Release();
        }

        // Where there is a port, the figures are taken there.
        PortReading port;
        if (scenario.port) {
            port = ReadPort(receiver, relay, caster, expected, load);
        } else {
            port.span = WatchClients(*clients.reading, relay, expected, load);
        }
        CountDelivery(state, scenario, port, clients, outputs.recordFolder, expected.bytes);
        state.counters["peak_rss_MB"] = static_cast<double>(relay.StatusKiB("VmHWM")) / 1024.0;
        const std::vector<Clock::time_point> sent = caster.SendTimes();
        if (port.span.progress == Span::Progress::Waiting || sent.empty()) {
            state.SetIterationTime(1);
            state.SkipWithError((std::string(peer.name) + " relayed nothing: " + LastLogLine(log)).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(port.span.last - sent.front()).count());
        if (port.span.progress != Span::Progress::Complete) {
            // The loss shows in the counters; a lost block leaves the ones after it unpaired with
            // their sends.
            continue;
        }
        if (scenario.port) {
            bench::CountLatencies(state, sent, port.arrived);
            CountLatencyPercentile(state, sent, port.arrived);
        }
        CountEffort(state, peer, scenario, port.span, expected);
    }
}

// What the kernel alone takes for the TCP server's part: the CPU time of plain non-blocking sends of
// each 1000-byte block to five loopback clients (TCP_NODELAY, as the server's), ten blocks a second,
// in this process, per MB of the stream. On loopback the receiving side's work runs on the sender's
// CPU as well, so this is the floor under what a relay pays for five clients beside its port.
void BM_KernelSendFloor(benchmark::State& state)
{
    constexpr int kBlocks = 100;
    constexpr qsizetype kBlockSize = 1000;
    const quint16 port = bench::FreeLoopbackPort();
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0) {
        close(listener);
        state.SkipWithError("no loopback listener");
        return;
    }
    std::vector<int> clients;
    std::vector<int> served;
    for (int i = 0; i < kReadingClients; ++i) {
        clients.push_back(bench::ConnectToLoopback(port, bench::ClientLink::Loopback));
        served.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        const int on = 1;
        setsockopt(served.back(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    close(listener);
    for (auto _ : state) {
        bench::ReadingClients readers(clients);
        const QByteArray block(kBlockSize, 'x');
        double cpu = 0;
        for (int i = 0; i < kBlocks; ++i) {
            timespec before{};
            timespec after{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
            for (const int socket : served) {
                send(socket, block.constData(), static_cast<size_t>(block.size()),
                     MSG_DONTWAIT | MSG_NOSIGNAL);
            }
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
            cpu += static_cast<double>(after.tv_sec - before.tv_sec) +
                   static_cast<double>(after.tv_nsec - before.tv_nsec) * 1e-9;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const bool all =
            readers.WaitUntilEachHas(kBlocks * kBlockSize, Clock::now() + std::chrono::seconds(10));
        state.SetIterationTime(cpu);
        state.counters["loss_free_clients"] = all ? 1 : 0;
        state.counters["cpu_ms_per_MB"] = cpu * 1000.0 / (static_cast<double>(kBlocks * kBlockSize) / 1e6);
        clients.clear(); // the readers close them
    }
    for (const int socket : served) {
        close(socket);
    }
}

void RegisterAll()
{
    constexpr Scenario kPortOnly{.load = kTenTimesTypicalRate,
                                 .port = true,
                                 .clients = 0,
                                 .stuckClient = false,
                                 .record = false,
                                 .portOnly = true};
    constexpr Scenario kAllOutputs{.load = kTenTimesTypicalRate,
                                   .port = true,
                                   .clients = kReadingClients,
                                   .stuckClient = false,
                                   .record = true};
    constexpr Scenario kWithStuckClient{.load = kTenTimesTypicalRateLonger,
                                        .port = true,
                                        .clients = kReadingClients,
                                        .stuckClient = true,
                                        .record = true};
    constexpr Scenario kClientsAlone{.load = kFiveHundredKBps,
                                     .port = false,
                                     .clients = kReadingClients,
                                     .stuckClient = false,
                                     .record = false};
    // The port-only run first: the runs with outputs are put beside its figure.
    bench::RegisterSingleRun("BM_PortOnly/corvane", RelayToOutputs, kService, kPortOnly);
    for (const Peer* peer : {&kService, &kStr2str}) {
        bench::RegisterSingleRun(std::string("BM_PortClientsAndFile/") + peer->name, RelayToOutputs, *peer,
                                 kAllOutputs);
    }
    bench::RegisterSingleRun("BM_KernelSendFloor/5clients", BM_KernelSendFloor);
    bench::RegisterSingleRun("BM_StuckClient/corvane", RelayToOutputs, kService, kWithStuckClient);
    for (const Peer* peer : {&kService, &kStr2str}) {
        bench::RegisterSingleRun(std::string("BM_ClientsAt500kBps/") + peer->name, RelayToOutputs, *peer,
                                 kClientsAlone);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunSingleRuns(argc, argv, RegisterAll);
}

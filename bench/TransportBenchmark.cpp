// The service (corvane --headless, no pause) relaying a busy stream of about 10 kB/s in each of its
// transports: NTRIP 1.0 in the clear, NTRIP 2.0 with the caster's reply in chunks, and NTRIP 2.0
// over TLS, the same chunked caster behind stunnel. Per run: the service's own CPU time per
// megabyte relayed (stunnel's is its own process's), the latency of each block from the caster's
// send to its last byte on the receiver's side, and whether every byte came. The cases take turns
// over several rounds, so that the spread of one case's rounds shows what a difference between the
// cases must exceed to mean anything.

#include "BlockCaster.h"
#include "Latencies.h"
#include "PeerProcess.h"
#include "PtyPair.h"
#include "RtcmFrames.h"
#include "ServiceFolder.h"
#include "SingleRuns.h"
#include "TempProgramDir.h"
#include "TestAuthority.h"
#include "TlsTerminator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Clock;

constexpr std::chrono::milliseconds kReaderPoll{10};
using bench::kSourceTable;
using bench::LastLogLine;
using bench::RecordedFrames;
using bench::ServiceProgram;
constexpr int kRounds = 3;

enum class Transport
{
    Plain,
    Chunked,
    Tls
};

struct Case
{
    const char* name;
    Transport transport;
    // The settings line of the protocol, or none for the default NTRIP 1.0.
    const char* protocol;
};

const Case kCases[] = {{"ntrip1_plain", Transport::Plain, nullptr},
                       {"ntrip2_chunked", Transport::Chunked, "NTRIP 2.0"},
                       {"ntrip2_tls", Transport::Tls, "NTRIP 2.0 over TLS"}};

// 170 blocks of about 1000 bytes of whole frames, one every 100 ms.
void BM_Transport(benchmark::State& state, const Case& transportCase)
{
    constexpr int kBlocks = 170;
    constexpr int kBlockSize = 1000;
    constexpr std::chrono::milliseconds kInterval{100};
    if (!QFileInfo(ServiceProgram()).isExecutable()) {
        state.SkipWithError("the program is not built");
        return;
    }
    if (RecordedFrames().empty()) {
        state.SkipWithError("the demo's recording holds no RTCM 3 frames");
        return;
    }
    // Trusted by the service through SSL_CERT_FILE and SSL_CERT_DIR, which it inherits.
    test::TrustedAuthority authority;
    test::PtyPair receiver;
    QTemporaryDir directory;

    for (auto _ : state) {
        const std::vector<QByteArray> stream = bench::FrameBlocks(RecordedFrames(), kBlocks, kBlockSize);
        const bench::ExpectedStream joined = bench::Joined(stream);
        const QByteArray& expected = joined.bytes;
        const std::vector<qint64>& blockEnds = joined.blockEnds;
        bench::BlockCaster caster(stream, kInterval, kSourceTable, false,
                                  transportCase.transport != Transport::Plain);
        quint16 port = caster.Port();
        std::unique_ptr<test::TlsTerminator> terminator;
        if (transportCase.transport == Transport::Tls) {
            // Named by its address, so that no name is looked up.
            test::CasterCertificate certificate;
            certificate.ipAddresses = {QStringLiteral("127.0.0.1")};
            terminator = std::make_unique<test::TlsTerminator>(caster.Port(), authority.Issue(certificate));
            port = terminator->Port();
            if (!authority.IsValid() || port == 0) {
                state.SkipWithError(("stunnel did not start: " + terminator->Log().toStdString()).c_str());
                return;
            }
        }
        if (!bench::WriteServiceFolder(port, receiver.SlavePath(), directory.path(),
                                       transportCase.protocol)) {
            state.SkipWithError("the service's folder could not be written");
            return;
        }
        const QString log = directory.filePath(QStringLiteral("service.log"));
        bench::PeerProcess relay(
            ServiceProgram(),
            {QStringLiteral("--headless"), QStringLiteral("--dir"), directory.path(),
             QStringLiteral("--pause"), QStringLiteral("0")},
            log,
            {QStringLiteral("XDG_CONFIG_HOME=") + QDir(directory.path()).filePath(QStringLiteral("config"))});
        if (!relay.Started()) {
            state.SkipWithError("the service did not start");
            return;
        }

        // The CPU time between the first block's arrival and the last one's: the relay alone,
        // without the start-up, the connection and the TLS handshake.
        bench::FrameReader frames;
        std::vector<Clock::time_point> arrived;
        Clock::time_point lastArrival;
        qint64 received = 0;
        double cpuAtFirstBlock = 0;
        double cpuAtLastBlock = 0;
        const qint64 total = expected.size();
        const auto deadline = Clock::now() + std::chrono::seconds(30) + kInterval * kBlocks;
        while (received < total && Clock::now() < deadline && relay.Running()) {
            const qint64 added = frames.Feed(receiver.ReceiveAvailable(kReaderPoll));
            if (added == 0) {
                continue;
            }
            const Clock::time_point now = Clock::now();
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
        const bool complete = frames.Frames() == expected;
        state.counters["all_bytes"] = complete ? 1 : 0;
        state.counters["bytes_received"] = static_cast<double>(received);
        const std::vector<Clock::time_point> sent = caster.SendTimes();
        if (!complete || sent.empty()) {
            state.SetIterationTime(1);
            state.SkipWithError(("not every byte came: " + LastLogLine(log)).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(lastArrival - sent.front()).count());
        bench::CountLatencies(state, sent, arrived);
        state.counters["cpu_ms_per_MB"] =
            (cpuAtLastBlock - cpuAtFirstBlock) * 1000.0 / (static_cast<double>(total - blockEnds[0]) / 1e6);
    }
}

void RegisterAll()
{
    // Round by round, each case in turn, so that what else the machine does weighs on all alike.
    for (int round = 1; round <= kRounds; ++round) {
        for (const Case& transportCase : kCases) {
            const std::string name =
                std::string("BM_Transport/") + transportCase.name + "/round:" + std::to_string(round);
            bench::RegisterSingleRun(name, BM_Transport, transportCase);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunSingleRuns(argc, argv, RegisterAll);
}

#include "CaseName.h"
#include "LoopbackPorts.h"
#include "PtyPair.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "UdpReceiver.h"
#include "WaitFor.h"
#include "app/ReceiverDrain.h"
#include "control/RunEngine.h"
#include "control/RunFrontEnd.h"
#include "control/StatusTexts.h"
#include "outputs/TcpStreamClient.h"
#include "sourcetable/CSourceTable.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using outputs::OutputState;
using test::CasterReply;
using test::TcpStreamClient;

namespace {

const QByteArray kStreamReply = "ICY 200 OK\r\n";

class QuietFrontEnd : public RunFrontEnd
{
public:
    CSourceTable& Table() override { return table; }
    CSourceTable table;
};

// A loopback port that nothing listens on now.
uint16_t FreeLoopbackPort()
{
    quint16 port = 0;
    const test::SocketFd bound = test::BindLoopback(port, false, 0);
    return port;
}

// Whether a listener may take `port` on loopback: none holds it any more. Connections that the
// last one closed may linger in TIME_WAIT; they do not count.
bool CanListenOn(uint16_t port)
{
    const test::SocketFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = test::LoopbackAddress(port);
    return ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
           ::listen(socket.Get(), 1) == 0;
}

// A stream of `total` bytes that then pauses: the connection stays open, so that the run neither
// reconnects nor gets more.
CasterReply PausingStream(qint64 total, int bytesPerSecond, int chunkSize = 1000)
{
    CasterReply reply = CasterReply::Stream(kStreamReply, total, bytesPerSecond, chunkSize);
    reply.holdOpen = true;
    return reply;
}

// A look-up that waits until it is let go: a name server that does not answer.
struct StuckLookup
{
    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    std::atomic<bool> entered{false};

    void Release()
    {
        std::lock_guard guard(lock);
        released = true;
        wake.notify_all();
    }
};

// The engine as the service drives it (every status kept, every failure that can pass tried
// again), with the outputs beside the port, against a test caster and a pseudo-terminal receiver.
class OutputsRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<RunEngine>(m_frontEnd, FollowStyle::Service);
        RunTimeouts& timeouts = m_engine->Timeouts();
        timeouts.connect = 2s;
        timeouts.reply = 5s;
        timeouts.receive = 20s;
        timeouts.countdownTick = 5ms;
        timeouts.stopPause = 0ms;
        m_engine->SetRelayPause(0ms);
        m_engine->SetCachePath(m_folder.Path(QStringLiteral("sourcetable.dat")));
        SettingsValues settings;
        ApplySettingsDefaults(settings);
        settings.output = 1;
        settings.attempts = 3;
        settings.seconds = 1;
        m_engine->TakeSettings(settings);
        m_engine->ResetReconnectCounters();
        m_engine->CreateWorkers();
    }

    void TearDown() override
    {
        m_lookup->Release();
        m_engine.reset();
        m_caster.reset();
    }

    // The stream goes to the pseudo-terminal, as to a receiver on a serial port.
    void UseReceiver()
    {
        const QString link = m_folder.Path(QStringLiteral("receiver"));
        ASSERT_TRUE(QFile::link(m_receiver.SlavePath(), link));
        ChangeSettings(*m_engine, [&](SettingsValues& s) {
            s.output = 0;
            s.portText = link;
        });
    }

    void AlsoTo(const QString& tcpServer, const QString& recordFolder, const QString& udp)
    {
        ChangeSettings(*m_engine, [&](SettingsValues& s) {
            s.tcpServer = tcpServer;
            s.recordFolder = recordFolder;
            s.udpDestination = udp;
        });
    }

    QString RecordFolder() const { return m_folder.Path(QStringLiteral("recordings")); }

    void Start(quint16 casterPort)
    {
        ChangeSettings(*m_engine, [&](SettingsValues& s) {
            s.hostPort = QStringLiteral("127.0.0.1:%1").arg(casterPort);
        });
        m_engine->StartRun({-1, QStringLiteral("MPA1"), QString()});
    }

    // Starts the run while the caster is away, so that clients can connect before the stream comes.
    void StartWhileCasterAway() { Start(m_away.Port()); }
    void CasterComesUp(std::vector<CasterReply> replies)
    {
        m_caster = std::make_unique<test::TestCaster>(std::move(replies), std::move(m_away));
    }

    void Serve(std::vector<CasterReply> replies)
    {
        m_caster = std::make_unique<test::TestCaster>(std::move(replies));
        Start(m_caster->Port());
    }

    outputs::OutputsSnapshot Outputs() const { return m_engine->Outputs(); }

    bool WaitFor(const std::function<bool()>& done) { return test::WaitFor(done, 30s); }

    // How often the run wrote `status`, over the whole test.
    qsizetype Said(const QString& status)
    {
        TakeStatuses();
        return m_statuses.count(status);
    }
    // Every status written so far, for a failure's message.
    std::string Statuses()
    {
        TakeStatuses();
        return m_statuses.join(QStringLiteral(" | ")).toStdString();
    }

    test::TempProgramDir m_folder;
    test::PtyPair m_receiver;
    test::RefusedPort m_away;
    QuietFrontEnd m_frontEnd;
    std::unique_ptr<RunEngine> m_engine;
    std::unique_ptr<test::TestCaster> m_caster;
    std::shared_ptr<StuckLookup> m_lookup = std::make_shared<StuckLookup>();
    QStringList m_statuses;

private:
    void TakeStatuses() { m_statuses += test::WrittenStatuses(*m_engine); }
};

bool AllRunning(const outputs::OutputsSnapshot& outputs)
{
    return outputs.tcpServer.state == OutputState::Running &&
           outputs.recording.state == OutputState::Running && outputs.udp.state == OutputState::Running;
}

// The port, every TCP client, the file and the UDP receiver get the same bytes in the same order;
// a client that comes in the middle gets what follows. Stop closes them all.
TEST_F(OutputsRun, EveryOutputGetsTheWholeStreamAndStopClosesThem)
{
    constexpr qint64 kTotal = 60000;
    UseReceiver();
    const test::ReceiverDrain port(m_receiver);
    test::UdpReceiver udp;
    const uint16_t tcpPort = FreeLoopbackPort();
    AlsoTo(QString::number(tcpPort), RecordFolder(), QStringLiteral("127.0.0.1:%1").arg(udp.Port()));
    StartWhileCasterAway();
    ASSERT_TRUE(WaitFor([&] { return AllRunning(Outputs()); })) << Statuses();
    TcpStreamClient first("127.0.0.1", tcpPort, TcpStreamClient::Reading::Now);
    TcpStreamClient second("127.0.0.1", tcpPort, TcpStreamClient::Reading::Now);
    ASSERT_TRUE(WaitFor([&] { return Outputs().tcpServer.counters.clientsConnected == 2; }));

    CasterComesUp({PausingStream(kTotal, 50000)});
    ASSERT_TRUE(WaitFor([&] { return first.ReceivedSize() >= 10000; }));
    TcpStreamClient late("127.0.0.1", tcpPort, TcpStreamClient::Reading::Now);
    ASSERT_TRUE(WaitFor([&] {
        const outputs::OutputsSnapshot now = Outputs();
        return port.Received().size() == kTotal && first.ReceivedSize() == kTotal &&
               second.ReceivedSize() == kTotal && now.recording.snapshot.written == kTotal &&
               udp.ReceivedSize() == kTotal && now.tcpServer.counters.clientsConnected == 3;
    })) << Statuses();
    ASSERT_TRUE(WaitFor([&] { return late.ReceivedSize() > 0 && m_engine->ReceivedBytes() == kTotal; }));

    const QByteArray stream = test::StreamBytes(0, kTotal);
    EXPECT_TRUE(port.Received() == stream);
    EXPECT_TRUE(first.Received() == stream);
    EXPECT_TRUE(second.Received() == stream);
    EXPECT_TRUE(udp.Received() == stream);
    EXPECT_LE(udp.LargestDatagram(), outputs::kMaxDatagramSize);
    const QByteArray lateBytes = late.Received();
    EXPECT_LT(lateBytes.size(), kTotal);
    EXPECT_TRUE(lateBytes == stream.right(lateBytes.size()));
    const outputs::OutputsSnapshot running = Outputs();
    QFile recording(running.recording.snapshot.path);
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly)) << running.recording.snapshot.path.toStdString();
    EXPECT_TRUE(recording.readAll() == stream);
    EXPECT_TRUE(running.recording.snapshot.path.startsWith(RecordFolder() + QStringLiteral("/MPA1-")));
    EXPECT_EQ(running.udp.counters.bytesSent, kTotal);
    EXPECT_EQ(running.tcpServer.counters.clientsDropped, 0);

    m_engine->OnStop();
    ASSERT_TRUE(WaitFor([&] {
        return first.Ended() != TcpStreamClient::End::Open && second.Ended() != TcpStreamClient::End::Open &&
               late.Ended() != TcpStreamClient::End::Open;
    }));
    EXPECT_FALSE(Outputs().Any());
    EXPECT_TRUE(CanListenOn(tcpPort));
    EXPECT_EQ(QFile(running.recording.snapshot.path).size(), kTotal);
}

// A client that stops reading is dropped once its buffer would overflow, and said so once; the
// port and the client that reads get every byte, before the drop and after it.
TEST_F(OutputsRun, StuckClientIsDroppedWhileThePortAndTheOthersGetEverything)
{
    UseReceiver();
    const test::ReceiverDrain port(m_receiver);
    m_engine->OutputsLimits().clientBufferLimit = 64 * 1024;
    const uint16_t tcpPort = FreeLoopbackPort();
    AlsoTo(QString::number(tcpPort), {}, {});
    StartWhileCasterAway();
    ASSERT_TRUE(WaitFor([&] { return Outputs().tcpServer.state == OutputState::Running; }));
    TcpStreamClient reader("127.0.0.1", tcpPort, TcpStreamClient::Reading::Now);
    TcpStreamClient stuck("127.0.0.1", tcpPort, TcpStreamClient::Reading::Later, 4096);
    ASSERT_TRUE(WaitFor([&] { return Outputs().tcpServer.counters.clientsConnected == 2; }));

    // Fast, but not so fast that a client that reads falls behind on a loaded machine.
    CasterComesUp({PausingStream(256 * 1024 * 1024, 500000, 4000)});
    ASSERT_TRUE(WaitFor([&] { return Outputs().tcpServer.counters.clientsDropped == 1; })) << Statuses();
    const qsizetype atDrop = reader.ReceivedSize();
    ASSERT_TRUE(WaitFor([&] { return reader.ReceivedSize() >= atDrop + 100000; }));
    m_caster->StopStreaming();
    const qint64 sent = m_caster->StreamBytesSent();
    ASSERT_TRUE(WaitFor([&] { return port.Received().size() == sent && reader.ReceivedSize() == sent; }))
        << sent << " sent, " << port.Received().size() << " to the port, " << reader.ReceivedSize()
        << " to the client";

    const QByteArray stream = test::StreamBytes(0, sent);
    EXPECT_TRUE(port.Received() == stream);
    EXPECT_TRUE(reader.Received() == stream);
    EXPECT_EQ(Said(ClientsDroppedStatus(1)), 1) << Statuses();
    EXPECT_EQ(Outputs().tcpServer.counters.clientsConnected, 1);
    stuck.StartReading();
    ASSERT_TRUE(WaitFor([&] { return stuck.Ended() != TcpStreamClient::End::Open; }));
    const QByteArray got = stuck.Received();
    EXPECT_TRUE(got == stream.left(got.size()));
}

// What a case of RefusedOutput may set up beside the settings.
struct RefusedOutputSetUp
{
    RunEngine& engine;
    const test::TempProgramDir& folder;
    test::SocketFd& taken; // a listener that holds a port
};

struct RefusedOutputCase
{
    const char* name;
    // Asks for the output that cannot be opened; gives the beginning of the status that says so.
    std::function<QString(SettingsValues&, RefusedOutputSetUp&)> ask;
    std::function<OutputState(const outputs::OutputsSnapshot&)> state;
    // What the snapshot gives as the reason, which the status says.
    std::function<QString(const outputs::OutputsSnapshot&)> failure;
};

class RefusedOutput : public OutputsRun, public ::testing::WithParamInterface<RefusedOutputCase>
{
protected:
    test::SocketFd m_taken;
};

// An output that cannot be opened is said once, with its reason, and the stream goes on.
TEST_P(RefusedOutput, IsSaidOnceAndTheRelayGoesOn)
{
    constexpr qint64 kTotal = 20000;
    const RefusedOutputCase& c = GetParam();
    UseReceiver();
    const test::ReceiverDrain port(m_receiver);
    QString beginning;
    RefusedOutputSetUp setUp{*m_engine, m_folder, m_taken};
    ChangeSettings(*m_engine, [&](SettingsValues& s) { beginning = c.ask(s, setUp); });
    Serve({PausingStream(kTotal, 50000)});
    ASSERT_TRUE(WaitFor([&] { return port.Received().size() == kTotal; })) << Statuses();

    EXPECT_TRUE(port.Received() == test::StreamBytes(0, kTotal));
    const outputs::OutputsSnapshot outputs = Outputs();
    EXPECT_EQ(c.state(outputs), OutputState::Failed);
    const QString failure = c.failure(outputs);
    EXPECT_TRUE(failure.startsWith(beginning)) << failure.toStdString();
    EXPECT_EQ(Said(failure), 1) << Statuses();
    EXPECT_EQ(m_engine->State(), RunState::Streaming);
    m_engine->OnStop();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOutput,
    ::testing::Values(
        RefusedOutputCase{"TcpPortInUse",
                          [](SettingsValues& s, RefusedOutputSetUp& setUp) {
                              quint16 port = 0;
                              setUp.taken = test::BindLoopback(port, true, 1);
                              s.tcpServer = QString::number(port);
                              return QStringLiteral("TCP server 127.0.0.1:%1 cannot listen: %2")
                                  .arg(port)
                                  .arg(QString::fromLocal8Bit(std::strerror(EADDRINUSE)));
                          },
                          [](const outputs::OutputsSnapshot& s) { return s.tcpServer.state; },
                          [](const outputs::OutputsSnapshot& s) { return s.tcpServer.failure; }},
        RefusedOutputCase{"RecordFolderCannotBeMade",
                          [](SettingsValues& s, RefusedOutputSetUp& setUp) {
                              // A plain file stands where a folder of the path would be.
                              EXPECT_TRUE(setUp.folder.WriteFile(QStringLiteral("plain"), "x"));
                              s.recordFolder = setUp.folder.Path(QStringLiteral("plain/recordings"));
                              return QStringLiteral("Recording not started: the folder %1 cannot be made (")
                                  .arg(s.recordFolder);
                          },
                          [](const outputs::OutputsSnapshot& s) { return s.recording.state; },
                          [](const outputs::OutputsSnapshot& s) {
                              return outputs::NotStartedText(s.recording.snapshot.fault);
                          }},
        RefusedOutputCase{"UdpNameNotFound",
                          [](SettingsValues& s, RefusedOutputSetUp& setUp) {
                              setUp.engine.SetHostLookup([](const QByteArray&) {
                                  platform::HostLookupResult result;
                                  result.outcome = platform::HostLookupResult::Outcome::NameNotFound;
                                  result.reason = QStringLiteral("Name or service not known");
                                  return result;
                              });
                              s.udpDestination = QStringLiteral("base.invalid:5000");
                              return QStringLiteral(
                                  "UDP destination base.invalid:5000 not found: Name or service not known");
                          },
                          [](const outputs::OutputsSnapshot& s) { return s.udp.state; },
                          [](const outputs::OutputsSnapshot& s) { return s.udp.failure; }}),
    test::CaseName());

// A recording that meets a full disk stops, is said once, and takes nothing from the relay: the
// port and a TCP client get the whole stream.
TEST_F(OutputsRun, FullDiskStopsTheRecordingAndTheRelayGoesOn)
{
    constexpr qint64 kTotal = 30000;
    constexpr qint64 kRoom = 5000;
    UseReceiver();
    const test::ReceiverDrain port(m_receiver);
    auto written = std::make_shared<std::atomic<qint64>>(0);
    m_engine->OutputsLimits().write = [written](int fd, const void* data, size_t size) -> ssize_t {
        const qint64 room = kRoom - *written;
        if (room <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t done = ::write(fd, data, std::min<size_t>(size, static_cast<size_t>(room)));
        if (done > 0) {
            *written += done;
        }
        return done;
    };
    const uint16_t tcpPort = FreeLoopbackPort();
    AlsoTo(QString::number(tcpPort), RecordFolder(), {});
    StartWhileCasterAway();
    ASSERT_TRUE(WaitFor([&] { return Outputs().tcpServer.state == OutputState::Running; }));
    TcpStreamClient client("127.0.0.1", tcpPort, TcpStreamClient::Reading::Now);
    ASSERT_TRUE(WaitFor([&] { return Outputs().tcpServer.counters.clientsConnected == 1; }));
    CasterComesUp({PausingStream(kTotal, 50000)});
    ASSERT_TRUE(WaitFor([&] { return port.Received().size() == kTotal && client.ReceivedSize() == kTotal; }))
        << Statuses();

    EXPECT_TRUE(port.Received() == test::StreamBytes(0, kTotal));
    EXPECT_TRUE(client.Received() == test::StreamBytes(0, kTotal));
    const outputs::OutputsSnapshot outputs = Outputs();
    EXPECT_EQ(outputs.recording.state, OutputState::Failed);
    EXPECT_EQ(outputs.recording.snapshot.fault.problem, outputs::RecordingProblem::DiskFull);
    EXPECT_EQ(outputs.recording.snapshot.written, kRoom);
    EXPECT_EQ(Said(outputs::StoppedText(outputs.recording.snapshot.fault)), 1) << Statuses();
    EXPECT_EQ(m_engine->State(), RunState::Streaming);
}

// The caster drops the stream and comes back: the run reconnects, and a client of the TCP server
// stays connected through it and gets both streams, one after the other.
TEST_F(OutputsRun, ClientsStayConnectedWhileTheCasterComesBack)
{
    constexpr qint64 kEach = 5000;
    const uint16_t tcpPort = FreeLoopbackPort();
    AlsoTo(QString::number(tcpPort), {}, {});
    StartWhileCasterAway();
    ASSERT_TRUE(WaitFor([&] { return Outputs().tcpServer.state == OutputState::Running; }));
    TcpStreamClient client("127.0.0.1", tcpPort, TcpStreamClient::Reading::Now);
    ASSERT_TRUE(WaitFor([&] { return Outputs().tcpServer.counters.clientsConnected == 1; }));

    CasterComesUp({CasterReply::Stream(kStreamReply, kEach), PausingStream(kEach, 0)});
    ASSERT_TRUE(WaitFor([&] { return client.ReceivedSize() == 2 * kEach; })) << Statuses();

    EXPECT_TRUE(client.Received() == test::StreamBytes(0, kEach) + test::StreamBytes(0, kEach));
    EXPECT_EQ(client.Ended(), TcpStreamClient::End::Open);
    EXPECT_EQ(m_caster->ConnectionCount(), 2);
    EXPECT_EQ(Outputs().tcpServer.counters.clientsConnected, 1);
}

// Stop ends a UDP host's look-up that hangs at once, and the next run opens its outputs.
TEST_F(OutputsRun, StopEndsAHangingLookUpAtOnce)
{
    const std::shared_ptr<StuckLookup> lookup = m_lookup;
    m_engine->SetHostLookup([lookup](const QByteArray&) {
        lookup->entered = true;
        std::unique_lock guard(lookup->lock);
        lookup->wake.wait(guard, [&] { return lookup->released; });
        return platform::HostLookupResult{};
    });
    AlsoTo({}, {}, QStringLiteral("base.invalid:5000"));
    StartWhileCasterAway();
    ASSERT_TRUE(WaitFor([&] { return lookup->entered.load(); }));

    m_engine->OnStop();
    EXPECT_EQ(m_engine->State(), RunState::Idle);
    EXPECT_FALSE(Outputs().Any());

    const uint16_t tcpPort = FreeLoopbackPort();
    AlsoTo(QString::number(tcpPort), {}, {});
    StartWhileCasterAway();
    EXPECT_TRUE(WaitFor([&] { return Outputs().tcpServer.state == OutputState::Running; }));
    m_engine->OnStop();
}

} // namespace

#include "CaseName.h"
#include "ChildProcess.h"
#include "PtyPair.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "WaitFor.h"
#include "control/UdpReceiver.h"
#include "outputs/TcpStreamClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// `corvane --headless`, the program itself, with its settings, its table and its COMn links in a
// folder of their own (--dir) apart from the program's, against a test caster and, on COM3, a
// pseudo-terminal receiver.
class ServiceJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_receiver.IsOpen());
        ASSERT_TRUE(m_folder.LinkAllComPortsToNothing());
        ASSERT_TRUE(m_folder.LinkComPort(3, m_receiver.SlavePath()));
        m_program = m_programDir.CopyProgram();
        ASSERT_FALSE(m_program.isEmpty());
    }

    void TearDown() override { test::EndProcess(m_service); }

    // Before the program starts, as a ThreadSanitizer build wants its threads started first.
    void Serve(std::vector<test::CasterReply> replies)
    {
        m_caster = std::make_unique<test::TestCaster>(std::move(replies));
    }

    // The settings of stream MPA1 of NETA to COM3, or of `mountPoint` when given; `output` is
    // the [Settings] section's value line.
    void WriteSettings(const QByteArray& mountPoint = "MPA1", const QByteArray& output = "Output=0")
    {
        WriteSettingsFor(m_caster->Port(), mountPoint, output);
    }

    void WriteSettingsFor(quint16 casterPort, const QByteArray& mountPoint = "MPA1",
                          const QByteArray& output = "Output=0", const QByteArray& attempts = "3",
                          const QByteArray& host = "127.0.0.1")
    {
        const QByteArray settings = "[NtripCaster]\nIP Port=" + host + ":" + QByteArray::number(casterPort) +
                                    "\nPassword=\nAttemps=" + attempts + "\nTime=1\n[Settings]\n" + output +
                                    "\n[COM-Port]\n"
                                    "COM-Port=COM3\nBaudrate=38400\nDatabits=8 data bits\nParity=no parity\n"
                                    "Stop Bits=1 stop bit\n[GNSS]\nMount Point=" +
                                    mountPoint + "\nNetwork=NETA\n";
        ASSERT_TRUE(m_folder.WriteFile(QStringLiteral("Corvane.ini"), settings));
        ASSERT_TRUE(m_folder.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable));
    }

    // With `options` after the folder, and CORVANE_LOGIN when `login` is given.
    void StartService(const QStringList& options = {}, const QString& login = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("CORVANE_LOGIN"));
        if (!login.isEmpty()) {
            environment.insert(QStringLiteral("CORVANE_LOGIN"), login);
        }
        // The countdown's second, shortened: the pauses of many attempts take a moment.
        environment.insert(QStringLiteral("CORVANE_TEST_SECOND_MS"), QStringLiteral("20"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.Path(QStringLiteral("config")));
        // No display: the service must not need one.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_service.setProcessEnvironment(environment);
        test::StartEndingWithTheTest(
            m_service, m_program,
            QStringList{QStringLiteral("--headless"), QStringLiteral("--dir"), m_folder.Path()} + options);
        ASSERT_TRUE(m_service.waitForStarted(test::kProcessWaitMs));
    }

    // The status texts printed so far, each line's time checked and taken off, once one of them is
    // `text` (or all there are when it does not come in time).
    QStringList WaitForLine(const QString& text)
    {
        while (!m_lines.contains(text) && m_service.state() != QProcess::NotRunning) {
            if (!m_service.canReadLine() && !m_service.waitForReadyRead(test::kProcessWaitMs)) {
                break;
            }
            TakeLines();
        }
        TakeLines();
        return m_lines;
    }

    // Waits for the program's end: its exit code, or nothing when it does not end in time.
    std::optional<int> WaitForExit()
    {
        if (!m_service.waitForFinished(test::kProcessWaitMs) ||
            m_service.exitStatus() != QProcess::NormalExit) {
            return std::nullopt;
        }
        TakeLines();
        return m_service.exitCode();
    }

    test::TempProgramDir m_programDir;
    test::TempProgramDir m_folder;
    test::PtyPair m_receiver;
    std::unique_ptr<test::TestCaster> m_caster;
    QString m_program;
    QProcess m_service;
    QStringList m_lines;

private:
    void TakeLines()
    {
        static const QRegularExpression stamped(
            QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (.+)\n$)"));
        while (m_service.canReadLine()) {
            const QString line = QString::fromUtf8(m_service.readLine());
            const QRegularExpressionMatch match = stamped.match(line);
            EXPECT_TRUE(match.hasMatch()) << line.toStdString();
            m_lines << (match.hasMatch() ? match.captured(1) : line);
        }
    }
};

// The stored stream goes to the receiver whole, each status on a line of its own as it changes;
// SIGTERM stops the run and ends the program with 0.
TEST_F(ServiceJourney, StoredStreamArrivesWholeAndSigtermStopsIt)
{
    constexpr qint64 kStreamLength = 30000;
    test::CasterReply reply = test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength, 0, 3000);
    reply.holdOpen = true;
    Serve({reply});
    WriteSettings();
    StartService();

    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    const QStringList relaying = WaitForLine(QStringLiteral("Writing data to COM3..."));
    ASSERT_FALSE(relaying.isEmpty());
    // The first line says what the service runs: the caster, the stream, the receiver and the folder.
    EXPECT_EQ(relaying.front(),
              QStringLiteral("Corvane 127.0.0.1:%1 (NTRIP 1.0), mount point MPA1, receiver COM3 "
                             "at 38400 baud, folder %2")
                  .arg(m_caster->Port())
                  .arg(m_folder.Path()));
    EXPECT_EQ(relaying.mid(1, 2),
              (QStringList{QStringLiteral("Connect to Server"), QStringLiteral("Connected to Server")}));
    ASSERT_FALSE(m_caster->Requests().isEmpty());
    EXPECT_TRUE(m_caster->Requests().front().startsWith("GET /MPA1 HTTP/1.0\r\n"));

    m_service.terminate();
    EXPECT_EQ(WaitForExit(), 0);
    ASSERT_FALSE(m_lines.isEmpty());
    EXPECT_EQ(m_lines.back(), QStringLiteral("Stopped (SIGTERM)."));
    EXPECT_FALSE(m_lines.contains(QStringLiteral("Adjust Settings or press START.")));
    // Written with every chunk, it is printed once.
    EXPECT_EQ(m_lines.count(QStringLiteral("Writing data to COM3...")), 1);
    // Nothing more than the stream reached the receiver.
    EXPECT_EQ(m_receiver.Receive(1, std::chrono::milliseconds(200)), QByteArray());
}

// A caster that is away for longer than the attempts last, then answers 503, then streams again:
// the service tries on with a growing pause, one line an attempt, and the stream resumes.
TEST_F(ServiceJourney, CasterAwayThenBrokenThenBackResumesTheStream)
{
    constexpr qint64 kStreamLength = 20000;
    test::RefusedPort away;
    const quint16 port = away.Port();
    WriteSettingsFor(port, "MPA1", "Output=0", "2");
    StartService();

    // Two attempts at the countdown's 1 s, then 2 s and 4 s: the caster is away past the attempts.
    WaitForLine(QStringLiteral("Reconnect in 4 s (attempt 5)."));
    test::CasterReply broken = test::CasterReply::Text("HTTP/1.1 503 Service Unavailable\r\n\r\n");
    test::CasterReply stream = test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength, 0, 2000);
    stream.holdOpen = true;
    m_caster = std::make_unique<test::TestCaster>(std::vector{broken, stream}, std::move(away));

    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    const QStringList lines = WaitForLine(QStringLiteral("Writing data to COM3..."));
    EXPECT_EQ(m_caster->ConnectionCount(), 2);
    const QStringList countdowns = lines.filter(QRegularExpression(QStringLiteral("^Reconnect in ")));
    EXPECT_EQ(countdowns.mid(0, 4), (QStringList{QStringLiteral("Reconnect in 1 s (attempt 2)."),
                                                 QStringLiteral("Reconnect in 1 s (attempt 3)."),
                                                 QStringLiteral("Reconnect in 2 s (attempt 4)."),
                                                 QStringLiteral("Reconnect in 4 s (attempt 5).")}));
    // After the 503 the pause goes on growing, 8 s within its jitter: the caster is not hammered.
    ASSERT_FALSE(countdowns.isEmpty());
    EXPECT_THAT(countdowns.back().toStdString(),
                ::testing::MatchesRegex("Reconnect in [789] s \\(attempt 6\\)\\."));
    EXPECT_EQ(lines.count(QStringLiteral("ERROR: Connection to Server failed.")), 4);

    m_service.terminate();
    EXPECT_EQ(WaitForExit(), 0);
    ASSERT_FALSE(m_lines.isEmpty());
    EXPECT_EQ(m_lines.back(), QStringLiteral("Stopped (SIGTERM)."));
    // No line for each second of a countdown.
    EXPECT_TRUE(m_lines.filter(QStringLiteral(" seconds")).isEmpty()) << m_lines.join(u'\n').toStdString();
}

// A caster on the IPv6 loopback alone, named by its bracketed address: the stream arrives whole.
TEST_F(ServiceJourney, CasterOnIpv6LoopbackStreamsWhole)
{
    if (!test::HasIpv6Loopback()) {
        GTEST_SKIP() << "this machine has no ::1";
    }
    constexpr qint64 kStreamLength = 20000;
    test::CasterReply stream = test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength, 0, 2000);
    stream.holdOpen = true;
    m_caster = std::make_unique<test::TestCaster>(test::Ipv6Loopback{}, std::vector{stream});
    WriteSettingsFor(m_caster->Port(), "MPA1", "Output=0", "3", "[::1]");
    StartService();

    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    const QStringList lines = WaitForLine(QStringLiteral("Writing data to COM3..."));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(
        lines.front().startsWith(QStringLiteral("Corvane [::1]:%1 (NTRIP 1.0)").arg(m_caster->Port())))
        << lines.front().toStdString();
    m_service.terminate();
    EXPECT_EQ(WaitForExit(), 0);
}

// With no Corvane.ini at all, the options and the login from the environment are the settings:
// the stream arrives whole with the login, and no file is written.
TEST_F(ServiceJourney, RunsFromTheOptionsAloneWithoutASettingsFile)
{
    constexpr qint64 kStreamLength = 20000;
    test::CasterReply reply = test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength, 0, 2000);
    reply.holdOpen = true;
    Serve({reply});
    StartService({QStringLiteral("--caster"), QStringLiteral("127.0.0.1:%1").arg(m_caster->Port()),
                  QStringLiteral("--mount"), QStringLiteral("MPA1"), QStringLiteral("--port"),
                  QStringLiteral("COM3"), QStringLiteral("--speed"), QStringLiteral("38400"),
                  QStringLiteral("--output"), QStringLiteral("port")},
                 QStringLiteral("rover:s3cret"));

    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    const QStringList lines = WaitForLine(QStringLiteral("Writing data to COM3..."));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(),
              QStringLiteral("Corvane 127.0.0.1:%1 (NTRIP 1.0), mount point MPA1, receiver COM3 "
                             "at 38400 baud, folder %2")
                  .arg(m_caster->Port())
                  .arg(m_folder.Path()));
    ASSERT_FALSE(m_caster->Requests().isEmpty());
    EXPECT_TRUE(m_caster->Requests().front().startsWith("GET /MPA1 HTTP/1.0\r\n"));
    EXPECT_TRUE(m_caster->Requests().front().contains("Authorization: Basic " +
                                                      QByteArray("rover:s3cret").toBase64() + "\r\n"))
        << m_caster->Requests().front().toStdString();

    m_service.terminate();
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_FALSE(QFile::exists(m_folder.Path(QStringLiteral("Corvane.ini"))));
}

// Options over a file: the run uses the caster, the stream and the output that they name, and the
// file stays as it was.
TEST_F(ServiceJourney, OptionsOverTheFileServeThisRunOnly)
{
    constexpr qint64 kStreamLength = 20000;
    test::CasterReply reply = test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength, 0, 2000);
    reply.holdOpen = true;
    Serve({reply});
    test::RefusedPort away;
    WriteSettingsFor(away.Port(), "MPX9", "Output=1");
    const QByteArray stored = m_folder.ReadFile(QStringLiteral("Corvane.ini"));
    StartService({QStringLiteral("--caster"), QStringLiteral("127.0.0.1:%1").arg(m_caster->Port()),
                  QStringLiteral("--mount"), QStringLiteral("MPA1"), QStringLiteral("--output"),
                  QStringLiteral("port")});

    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    ASSERT_FALSE(m_caster->Requests().isEmpty());
    EXPECT_TRUE(m_caster->Requests().front().startsWith("GET /MPA1 HTTP/1.0\r\n"));
    m_service.terminate();
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(m_folder.ReadFile(QStringLiteral("Corvane.ini")), stored);
}

// The service from its options with every output beside the port: two TCP clients, a recording
// and a UDP receiver get the whole stream, as the receiver does. The record folder is named from
// where the service is started.
TEST_F(ServiceJourney, EveryOutputFromTheOptionsGetsTheWholeStream)
{
    constexpr qint64 kStreamLength = 40000;
    test::UdpReceiver udp;
    test::RefusedPort away;
    const quint16 tcpPort = [] {
        quint16 port = 0;
        const test::SocketFd bound = test::BindLoopback(port, false, 0);
        return port;
    }();
    WriteSettingsFor(away.Port());
    m_service.setWorkingDirectory(m_folder.Path());
    StartService({QStringLiteral("--tcp-server"), QString::number(tcpPort), QStringLiteral("--record"),
                  QStringLiteral("recordings"), QStringLiteral("--udp"),
                  QStringLiteral("127.0.0.1:%1").arg(udp.Port())});

    // While the caster is away, the outputs are open already: the clients come before the stream.
    WaitForLine(QStringLiteral("Reconnect in 1 s (attempt 2)."));
    std::vector<std::unique_ptr<test::TcpStreamClient>> clients;
    while (clients.size() < 2) {
        auto client = std::make_unique<test::TcpStreamClient>("127.0.0.1", tcpPort,
                                                              test::TcpStreamClient::Reading::Now);
        if (client->Connected()) {
            clients.push_back(std::move(client));
        }
        ASSERT_EQ(m_service.state(), QProcess::Running);
    }
    test::CasterReply stream = test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength, 100000, 1000);
    stream.holdOpen = true;
    m_caster = std::make_unique<test::TestCaster>(std::vector{stream}, std::move(away));

    const QByteArray whole = test::StreamBytes(0, kStreamLength);
    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)), whole);
    const QDir recordings(m_folder.Path(QStringLiteral("recordings")));
    const auto recorded = [&] {
        const QFileInfoList files = recordings.entryInfoList({QStringLiteral("MPA1-*.rtcm3")}, QDir::Files);
        return files.size() == 1 && files.front().size() == kStreamLength ? files.front().filePath()
                                                                          : QString();
    };
    ASSERT_TRUE(test::WaitFor(
        [&] {
            return clients[0]->ReceivedSize() == kStreamLength &&
                   clients[1]->ReceivedSize() == kStreamLength && udp.ReceivedSize() == kStreamLength &&
                   !recorded().isEmpty();
        },
        std::chrono::seconds(30)))
        << clients[0]->ReceivedSize() << " " << clients[1]->ReceivedSize() << " " << udp.ReceivedSize();
    EXPECT_TRUE(clients[0]->Received() == whole);
    EXPECT_TRUE(clients[1]->Received() == whole);
    EXPECT_TRUE(udp.Received() == whole);
    QFile file(recorded());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == whole);

    m_service.terminate();
    EXPECT_EQ(WaitForExit(), 0);
    // No output was refused; the clients are let go as the service ends.
    EXPECT_TRUE(m_lines.filter(QRegularExpression(QStringLiteral("^(TCP server|Recording|UDP) "))).isEmpty())
        << m_lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return clients[0]->Ended() != test::TcpStreamClient::End::Open; }));
}

// --write-settings keeps the outputs that the options name in [Outputs]; a value that the line
// would refuse is refused as an option, and nothing is written.
TEST_F(ServiceJourney, WriteSettingsKeepsTheOutputsOfTheOptions)
{
    const auto writeSettings = [&](const QStringList& options) {
        QProcess process;
        process.setWorkingDirectory(m_folder.Path());
        test::StartEndingWithTheTest(
            process, m_program,
            QStringList{QStringLiteral("--write-settings"), QStringLiteral("--dir"), m_folder.Path()} +
                options);
        EXPECT_TRUE(process.waitForFinished(test::kProcessWaitMs));
        return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    };
    const auto [refused, reason] = writeSettings({QStringLiteral("--tcp-server"), QStringLiteral("0")});
    EXPECT_EQ(refused, 2);
    EXPECT_TRUE(reason.startsWith(QStringLiteral("corvane: option '--tcp-server' cannot be '0': ")))
        << reason.toStdString();
    EXPECT_FALSE(QFile::exists(m_folder.Path(QStringLiteral("Corvane.ini"))));

    const auto [written, error] = writeSettings(
        {QStringLiteral("--tcp-server"), QStringLiteral("0.0.0.0:2102"), QStringLiteral("--record"),
         QStringLiteral("rtcm/../recordings"), QStringLiteral("--udp"), QStringLiteral("base.example:5000")});
    EXPECT_EQ(written, 0) << error.toStdString();
    const QByteArray file = m_folder.ReadFile(QStringLiteral("Corvane.ini"));
    EXPECT_TRUE(file.contains("\n[Outputs]\nTCP Server=0.0.0.0:2102\nRecord Folder=" +
                              m_folder.Path(QStringLiteral("recordings")).toUtf8() +
                              "\nUDP=base.example:5000\n"))
        << file.toStdString();
}

struct EndCase
{
    const char* name;
    std::optional<QByteArray> mountPoint; // no settings file at all without one
    QByteArray output;
    test::CasterReply reply;
    int exitCode;
    const char* lastLine; // the start of the last line on standard output; else a part of standard error
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

class ServiceEnd : public ServiceJourney, public ::testing::WithParamInterface<EndCase>
{
};

// A run that ends by itself ends the service: a stored table with 0; a caster that would refuse
// again with 3 after one attempt, saying what to change; settings that are not there with 2 before
// anything starts.
TEST_P(ServiceEnd, EndsWithItsCode)
{
    const EndCase& c = GetParam();
    Serve({c.reply});
    if (c.mountPoint) {
        WriteSettings(*c.mountPoint, c.output);
    }
    StartService();
    EXPECT_EQ(WaitForExit(), c.exitCode);
    if (c.exitCode == 2) {
        EXPECT_THAT(m_service.readAllStandardError().toStdString(), HasSubstr(c.lastLine));
        EXPECT_TRUE(m_lines.isEmpty());
        return;
    }
    ASSERT_FALSE(m_lines.isEmpty());
    EXPECT_THAT(m_lines.back().toStdString(), ::testing::StartsWith(c.lastLine));
    EXPECT_EQ(m_caster->ConnectionCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ServiceEnd,
    ::testing::Values(EndCase{"TableStored", "Update source table", "Output=0",
                              test::CasterReply::SourceTable(test::kSampleTable), 0, "Updated source table."},
                      EndCase{"NoMountPointStoresTheTable", "", "Output=0",
                              test::CasterReply::SourceTable(test::kSampleTable), 0, "Updated source table."},
                      EndCase{"LoginRefused", "MPA1", "Output=0",
                              test::CasterReply::Text("HTTP/1.0 401 Unauthorized\r\n\r\n"), 3,
                              "Login refused by the caster: change Password= in /"},
                      EndCase{"NoSettings", std::nullopt, "", test::CasterReply::Silence(), 2,
                              "no settings file"},
                      EndCase{"BadLine", "MPA1", "Output=7", test::CasterReply::Silence(), 2,
                              "Corvane.ini line 7: Output=7: the output is 0 (COM port) or 1 (none); see "
                              "corvane.ini(5)\n"}),
    test::CaseName());

} // namespace

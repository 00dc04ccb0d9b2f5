#include "KeyboardDriver.h"
#include "PtyPair.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "ScreenReader.h"
#include "TempProgramDir.h"
#include "TestAuthority.h"
#include "TestCaster.h"
#include "TlsTerminator.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr auto kScreenLimit = std::chrono::seconds(30);

// The status bar's text in `object` or below it; empty when there is none.
QString StatusOf(const test::AccessibleObject& object)
{
    if (object.role == QLatin1String("status bar")) {
        return object.name;
    }
    for (const test::AccessibleObject& child : object.children) {
        if (QString status = StatusOf(child); !status.isEmpty()) {
            return status;
        }
    }
    return QString();
}

// The real program in a program directory of its own on a virtual X server, driven by the
// keyboard and read by a screen reader, against a test caster behind stunnel and, on COM3, a
// pseudo-terminal receiver. The program trusts the test's authority alone, through its
// environment.
class TlsJourneyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_receiver.IsOpen());
        ASSERT_TRUE(m_directory.LinkAllComPortsToNothing());
        ASSERT_TRUE(m_directory.LinkComPort(3, m_receiver.SlavePath()));
        ASSERT_TRUE(m_driver.IsReady()) << "Xvfb did not start";
        ASSERT_TRUE(m_reader.IsReady()) << "the accessibility bus did not start";
        ASSERT_TRUE(m_trust.isValid());
        ASSERT_TRUE(QDir(m_trust.path()).mkdir(QStringLiteral("certs")));
        QFile authority(m_trust.filePath(QStringLiteral("authority.pem")));
        ASSERT_TRUE(authority.open(QIODevice::WriteOnly));
        ASSERT_EQ(authority.write(m_authority.CertificatePem()), m_authority.CertificatePem().size());
    }

    // The caster's thread first, then stunnel, then the program: a ThreadSanitizer build ends a
    // test process that starts a thread after it has started a process while it had threads.
    void Serve(std::vector<test::CasterReply> replies)
    {
        m_caster = std::make_unique<test::TestCaster>(std::move(replies));
        m_terminator = std::make_unique<test::TlsTerminator>(
            m_caster->Port(), m_authority.Issue({{}, {QStringLiteral("127.0.0.1")}}));
        ASSERT_NE(m_terminator->Port(), 0) << m_terminator->Log().toStdString();
    }

    // Starts the program and waits for its window, where the Broadcaster button has the focus.
    void StartProgram()
    {
        const QString program = m_directory.CopyProgram();
        ASSERT_FALSE(program.isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_directory.Path(QStringLiteral("config")));
        environment.insert(QStringLiteral("SSL_CERT_FILE"),
                           m_trust.filePath(QStringLiteral("authority.pem")));
        environment.insert(QStringLiteral("SSL_CERT_DIR"), m_trust.filePath(QStringLiteral("certs")));
        m_reader.AddTo(environment);
        ASSERT_TRUE(m_driver.Start(program, m_directory.Path(), environment));
        ASSERT_TRUE(m_driver.Focus(QStringLiteral("Corvane")));
    }

    // The status line once it reads `status`, or as it last read when it does not in time.
    QString WaitForStatus(const QString& status)
    {
        QString shown;
        test::WaitFor(
            [&] {
                if (const std::optional<test::AccessibleObject> window =
                        m_reader.Window(QStringLiteral("Corvane"))) {
                    shown = StatusOf(*window);
                }
                return shown == status;
            },
            kScreenLimit);
        return shown;
    }

    test::TestAuthority m_authority;
    QTemporaryDir m_trust;
    test::TempProgramDir m_directory;
    test::PtyPair m_receiver;
    std::unique_ptr<test::TestCaster> m_caster;
    std::unique_ptr<test::TlsTerminator> m_terminator;
    test::ScreenReader m_reader;
    // Ends the program before the reader's buses and stunnel go.
    test::KeyboardDriver m_driver;
};

// An earlier session's caster, which now speaks NTRIP 2.0 over TLS only: the user picks that
// protocol in the Broadcaster dialog by keyboard, confirms it and presses Start. The caster reads
// an NTRIP 2.0 request, its chunked stream reaches the receiver whole, without its framing, while
// the status says it is relayed, and the protocol is kept in the settings file.
TEST_F(TlsJourneyTest, NtripTwoOverTlsRelaysAChunkedStreamWhole)
{
    constexpr qint64 kStreamLength = 30000;
    test::CasterReply reply = test::CasterReply::Stream(test::kChunkedStreamReply, kStreamLength);
    reply.chunked = 700;
    reply.holdOpen = true; // no last chunk: the stream pauses and the relay goes on
    Serve({reply});
    const QByteArray settings =
        "[NtripCaster]\nIP Port=127.0.0.1:" + QByteArray::number(m_terminator->Port()) +
        "\nPassword=\nAttemps=3\nTime=1\n[Settings]\nOutput=0\n[COM-Port]\nCOM-Port=COM3\n"
        "Baudrate=38400\nDatabits=8 data bits\nParity=no parity\nStop Bits=1 stop bit\n"
        "[GNSS]\nMount Point=MPA1\nNetwork=NETA\n";
    ASSERT_TRUE(m_directory.WriteFile(QStringLiteral("Corvane.ini"), settings));
    ASSERT_TRUE(m_directory.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable));
    StartProgram();

    // The dialog opens on OK; Shift+Tab goes round to the Protocol list, its last control, where
    // two entries down from NTRIP 1.0 is "NTRIP 2.0 over TLS". Enter is OK: the caster is the
    // same, so nothing starts, and two Tabs from Broadcaster reach Start.
    ASSERT_TRUE(m_driver.Keys({"space"}));
    ASSERT_TRUE(m_driver.Focus(QStringLiteral("Broadcaster")));
    ASSERT_TRUE(m_driver.Keys({"shift+Tab", "Down", "Down", "Return"}));
    ASSERT_TRUE(m_driver.Focus(QStringLiteral("Corvane")));
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "space"}));

    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    EXPECT_EQ(WaitForStatus(QStringLiteral("Writing data to COM3...")),
              QStringLiteral("Writing data to COM3..."));
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.front().startsWith(
        "GET /MPA1 HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_terminator->Port()) + "\r\n"))
        << requests.front().toStdString();
    EXPECT_TRUE(requests.front().contains("\r\nNtrip-Version: Ntrip/2.0\r\n"))
        << requests.front().toStdString();

    // Stop has Start's focus; Ctrl+Q closes the window with OK.
    ASSERT_TRUE(m_driver.Keys({"space", "ctrl+q"}));
    ASSERT_FALSE(m_driver.StillRunning(std::chrono::seconds(20)));
    EXPECT_EQ(m_driver.ExitCode(), 0);
    const QByteArray kept = m_directory.ReadFile(QStringLiteral("Corvane.ini"));
    EXPECT_TRUE(kept.contains("\n[Caster]\nProtocol=NTRIP 2.0 over TLS\n")) << kept.toStdString();
}

} // namespace

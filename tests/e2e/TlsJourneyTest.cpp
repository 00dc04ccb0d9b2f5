#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "TestAuthority.h"
#include "TlsTerminator.h"
#include "WindowJourney.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The journey through a caster behind stunnel that speaks TLS with a certificate of the test's
// authority. The program trusts that authority alone, through its environment.
class TlsJourneyTest : public test::WindowJourneyTest
{
protected:
    void SetUp() override
    {
        test::WindowJourneyTest::SetUp();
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
        test::WindowJourneyTest::Serve(std::move(replies));
        m_terminator = std::make_unique<test::TlsTerminator>(
            m_caster->Port(), m_authority.Issue({{}, {QStringLiteral("127.0.0.1")}}));
        ASSERT_NE(m_terminator->Port(), 0) << m_terminator->Log().toStdString();
    }

    // Starts the program with the test's authority as the one it trusts.
    void StartProgram()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("SSL_CERT_FILE"),
                           m_trust.filePath(QStringLiteral("authority.pem")));
        environment.insert(QStringLiteral("SSL_CERT_DIR"), m_trust.filePath(QStringLiteral("certs")));
        test::WindowJourneyTest::StartProgram(environment);
    }

    test::TestAuthority m_authority;
    QTemporaryDir m_trust;
    std::unique_ptr<test::TlsTerminator> m_terminator;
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
    EXPECT_EQ(WaitForStatus(QStringLiteral("Writing data to COM3...")).status,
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

#include "LoopbackPorts.h"
#include "TestAuthority.h"
#include "TestCaster.h"
#include "TlsTerminator.h"
#include "ntrip/TCPSocket.h"
#include "ntrip/TlsLoader.h"
#include "platform/Sockets.h"
#include "tls/OpenSslSession.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using test::CasterReply;

constexpr char kRequest[] = "GET /TLSMOUNT HTTP/1.1\r\nHost: localhost\r\n\r\n";
const QByteArray kHttpStream = "HTTP/1.1 200 OK\r\n\r\n";

// A stream behind stunnel, with a certificate for localhost that the test trusts alone.
class TlsSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::StartSockets());
        ASSERT_TRUE(m_authority.IsValid());
    }

    void StartCaster(CasterReply reply)
    {
        m_caster = std::make_unique<test::TestCaster>(std::vector<CasterReply>{std::move(reply)});
        m_terminator = std::make_unique<test::TlsTerminator>(m_caster->Port(), m_authority.Issue({}));
        ASSERT_NE(m_terminator->Port(), 0) << m_terminator->Log().toStdString();
    }

    void ConnectAndAsk()
    {
        ASSERT_TRUE(m_socket.ConnectSocket(test::kLoopback, m_terminator->Port()));
        const TlsHandshake handshake = m_socket.StartTls(QStringLiteral("localhost"));
        ASSERT_EQ(handshake.refusal, TlsRefusal::None) << handshake.detail;
        ASSERT_TRUE(m_socket.sendData(kRequest, sizeof kRequest - 1));
    }

    // Everything the caster sends until `count` bytes have come or a receive fails.
    QByteArray ReceiveUpTo(qsizetype count)
    {
        QByteArray received;
        while (received.size() < count && m_socket.recvMsg()) {
            received += m_socket.Received();
        }
        return received;
    }

    test::TrustedAuthority m_authority;
    std::unique_ptr<test::TestCaster> m_caster;
    std::unique_ptr<test::TlsTerminator> m_terminator;
    TCPSocket m_socket;
};

// The module that the program loads holds a session of its own, which carries a stream as the
// linked one does.
TEST_F(TlsSocketTest, ModuleGivesSessionsThatCarryAStream)
{
    const std::array<std::string, 1> paths{CORVANE_TLS_MODULE_PATH};
    const TlsOpener opener = LoadTlsModule(paths);
    ASSERT_NE(opener.open, nullptr) << opener.error;
    UseTlsSessions(opener.open);
    StartCaster(CasterReply::Stream(kHttpStream, 20000));
    ConnectAndAsk();
    const QByteArray received = ReceiveUpTo(kHttpStream.size() + 20000);
    UseTlsSessions(&OpenOpenSslSession);
    EXPECT_TRUE(received == kHttpStream + test::StreamBytes(0, 20000));
}

TEST_F(TlsSocketTest, MissingModuleIsNamed)
{
    const std::array<std::string, 2> paths{"/nonexistent/a/corvane-tls.so", "/nonexistent/b/corvane-tls.so"};
    const TlsOpener opener = LoadTlsModule(paths);
    EXPECT_EQ(opener.open, nullptr);
    EXPECT_NE(opener.error.find("/nonexistent/b/corvane-tls.so"), std::string::npos) << opener.error;
}

// The position goes out from one thread while the relay receives on another, as InThread and
// OutThread do: every sentence reaches the caster and the stream arrives whole and in order.
TEST_F(TlsSocketTest, SendsWhileAnotherThreadReceives)
{
    constexpr qint64 kTotal = 200000;
    constexpr int kSentences = 200;
    const QByteArray sentence = "$GPGGA,120000.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    StartCaster(CasterReply::Stream(kHttpStream, kTotal, 0, 500));
    ConnectAndAsk();
    std::thread sender([&] {
        for (int i = 0; i < kSentences; ++i) {
            ASSERT_TRUE(m_socket.sendData(sentence.constData(), static_cast<int32_t>(sentence.size())));
            std::this_thread::sleep_for(1ms);
        }
    });
    const QByteArray received = ReceiveUpTo(kHttpStream.size() + kTotal);
    sender.join();
    EXPECT_TRUE(received == kHttpStream + test::StreamBytes(0, kTotal));
    const QByteArray expected = sentence.repeated(kSentences);
    const auto caster = m_caster.get();
    for (int wait = 0; wait < 1000 && caster->Connection(0).afterRequest.size() < expected.size(); ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(caster->Connection(0).afterRequest == expected);
}

} // namespace

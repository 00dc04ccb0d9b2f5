#include "CaseName.h"
#include "TlsRunFixture.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

struct ChunkedCase
{
    std::string name;
    int chunked; // stream bytes to a chunk
    QByteArray extension;
    int sendSize; // the caster's sends, each one or more TLS records of stunnel's
    qint64 total;
};

void PrintTo(const ChunkedCase& c, std::ostream* os)
{
    *os << c.name;
}

class TlsChunkedStreamTest : public test::TlsRunFixture, public ::testing::WithParamInterface<ChunkedCase>
{
};

// An NTRIP 2.0 caster behind TLS: it reads the 2.0 request with the host as typed, and its
// chunked stream reaches the receiver as payload alone, byte for byte, however the chunks fall
// across TLS records and the relay's reads.
TEST_P(TlsChunkedStreamTest, PayloadReachesTheReceiverWhole)
{
    const ChunkedCase& c = GetParam();
    CasterReply reply = CasterReply::Stream(test::kChunkedStreamReply, c.total, 0, c.sendSize);
    reply.chunked = c.chunked;
    reply.chunkExtension = c.extension;
    StartTlsCaster({reply, CasterReply::Silence()});
    Combo(ui::IDC_STREAM)->setEditText(QStringLiteral("TLSMOUNT"));
    Button(ui::IDC_START)->click();

    const QByteArray received = ReceiveWhileRunning(c.total, 60s);
    EXPECT_EQ(received.size(), c.total) << StatusesSeen().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(received == test::StreamBytes(0, c.total));
    ASSERT_GE(m_caster->ConnectionCount(), 1);
    const QByteArray request = m_caster->Connection(0).request;
    EXPECT_TRUE(request.startsWith(
        "GET /TLSMOUNT HTTP/1.1\r\nHost: localhost:" + QByteArray::number(m_terminator->Port()) + "\r\n"))
        << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nNtrip-Version: Ntrip/2.0\r\n")) << request.toStdString();
    Button(ui::IDC_STOP)->click();
}

INSTANTIATE_TEST_SUITE_P(Streams, TlsChunkedStreamTest,
                         ::testing::ValuesIn(std::vector<ChunkedCase>{
                             // A chunk larger than a TLS record (16 KiB): its payload spans several records.
                             {"ChunksLargerThanARecord", 40000, "", 1000, 100000},
                             // Size lines and line ends cut by the sends, and so by the records.
                             {"SmallChunksWithExtensions", 13, ";x=y", 333, 20000},
                         }),
                         test::CaseName());

} // namespace

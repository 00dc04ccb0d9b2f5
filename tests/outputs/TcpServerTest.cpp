#include "outputs/TcpServer.h"

#include "CaseName.h"
#include "TcpStreamClient.h"
#include "TestCaster.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using outputs::TcpServer;
using outputs::TcpServerOpenResult;
using outputs::TcpServerSettings;
using test::TcpStreamClient;

namespace {

constexpr qsizetype kLongStream = 1024 * 1024;
// Sizes that fall across each other and across the clients' reads: 251 is the stream pattern's
// period, 10000 the relay's largest chunk.
constexpr qsizetype kChunkSizes[] = {1, 1400, 251, 10000, 7, 4096, 1401, 333};

TcpServerSettings Settings(const char* address, size_t limit = outputs::kDefaultClientBufferLimit)
{
    TcpServerSettings settings;
    settings.address = address;
    settings.clientBufferLimit = limit;
    return settings;
}

// Feeds stream bytes `first` to `first + count`, in chunks of the sizes above in turn.
void FeedStream(TcpServer& server, qint64 first, qint64 count)
{
    const QByteArray bytes = test::StreamBytes(first, count);
    qsizetype at = 0;
    for (size_t turn = 0; at < bytes.size(); ++turn) {
        const qsizetype size = std::min(kChunkSizes[turn % std::size(kChunkSizes)], bytes.size() - at);
        server.Feed(QByteArrayView(bytes).sliced(at, size));
        at += size;
    }
}

bool Has(const TcpStreamClient& client, qsizetype size)
{
    return test::WaitFor([&] { return client.ReceivedSize() >= size; });
}

bool ConnectedCount(const TcpServer& server, int32_t count)
{
    return test::WaitFor([&] { return server.Counters().clientsConnected == count; });
}

struct ListenCase
{
    std::string name;
    friend void PrintTo(const ListenCase& row, std::ostream* os) { *os << row.name; }
    const char* address;
    QByteArray shown; // where the counters say it listens, before ":PORT"
};

class TcpServerListens : public ::testing::TestWithParam<ListenCase>
{
};

TEST_P(TcpServerListens, EveryClientGetsEveryByteInOrder)
{
    const ListenCase& row = GetParam();
    if (row.address == QByteArray("::1") && !test::HasIpv6Loopback()) {
        GTEST_SKIP() << "no ::1 on this machine";
    }
    TcpServer server;
    // Room for the whole stream: this is about the bytes, not about a client that falls behind.
    ASSERT_EQ(server.Open(Settings(row.address, 2 * kLongStream)).outcome,
              TcpServerOpenResult::Outcome::Listening);
    EXPECT_EQ(server.Counters().address, row.shown + ':' + QByteArray::number(server.Port()));
    std::vector<std::unique_ptr<TcpStreamClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(
            std::make_unique<TcpStreamClient>(row.address, server.Port(), TcpStreamClient::Reading::Now));
    }
    ASSERT_TRUE(ConnectedCount(server, 3));

    FeedStream(server, 0, kLongStream);

    for (const auto& client : clients) {
        ASSERT_TRUE(Has(*client, kLongStream));
        EXPECT_TRUE(client->Received() == test::StreamBytes(0, kLongStream));
    }
    ASSERT_TRUE(test::WaitFor([&] { return server.Counters().bytesSent == 3 * kLongStream; }));
    EXPECT_EQ(server.Counters().clientsDropped, 0);
}

INSTANTIATE_TEST_SUITE_P(Addresses, TcpServerListens,
                         ::testing::Values(ListenCase{"Ipv4", "127.0.0.1", "127.0.0.1"},
                                           ListenCase{"Ipv6", "::1", "[::1]"}),
                         test::CaseName());

TEST(TcpServer, ClientJoiningMidStreamGetsOnlyWhatFollows)
{
    TcpServer server;
    ASSERT_EQ(server.Open(Settings("127.0.0.1", 2 * kLongStream)).outcome,
              TcpServerOpenResult::Outcome::Listening);
    TcpStreamClient first("127.0.0.1", server.Port(), TcpStreamClient::Reading::Now);
    ASSERT_TRUE(ConnectedCount(server, 1));
    FeedStream(server, 0, 100000);
    // Some of it may still wait in the first client's buffer: none of that goes to the second.
    TcpStreamClient second("127.0.0.1", server.Port(), TcpStreamClient::Reading::Now);
    ASSERT_TRUE(ConnectedCount(server, 2));
    FeedStream(server, 100000, 150000);

    ASSERT_TRUE(Has(first, 250000));
    ASSERT_TRUE(Has(second, 150000));
    EXPECT_TRUE(first.Received() == test::StreamBytes(0, 250000));
    EXPECT_TRUE(second.Received() == test::StreamBytes(100000, 150000));
}

TEST(TcpServer, StuckClientIsDroppedAndTheOthersGoOn)
{
    constexpr size_t kLimit = 16 * 1024;
    constexpr qsizetype kChunk = 4000;
    TcpServer server;
    ASSERT_EQ(server.Open(Settings("127.0.0.1", kLimit)).outcome, TcpServerOpenResult::Outcome::Listening);
    TcpStreamClient reader("127.0.0.1", server.Port(), TcpStreamClient::Reading::Now);
    TcpStreamClient stuck("127.0.0.1", server.Port(), TcpStreamClient::Reading::Later, 4096);
    ASSERT_TRUE(ConnectedCount(server, 2));

    // The reader keeps up, chunk by chunk; the stuck client's socket buffers fill, then its own.
    qint64 fed = 0;
    const auto feedChunk = [&] {
        server.Feed(test::StreamBytes(fed, kChunk));
        fed += kChunk;
        return Has(reader, fed);
    };
    while (server.Counters().clientsDropped == 0) {
        ASSERT_LT(fed, 64 * 1024 * 1024) << "the stuck client was never dropped";
        ASSERT_TRUE(feedChunk());
    }
    EXPECT_EQ(server.Counters().clientsConnected, 1);
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(feedChunk());
    }

    EXPECT_TRUE(reader.Received() == test::StreamBytes(0, fed));
    stuck.StartReading();
    ASSERT_TRUE(test::WaitFor([&] { return stuck.Ended() != TcpStreamClient::End::Open; }));
    EXPECT_EQ(stuck.Ended(), TcpStreamClient::End::Reset);
    // Whatever reached the stuck client before the drop is the stream's beginning, whole.
    const QByteArray got = stuck.Received();
    EXPECT_TRUE(got == test::StreamBytes(0, got.size()));
    const outputs::TcpServerCounters counters = server.Counters();
    EXPECT_EQ(counters.clientsDropped, 1);
    EXPECT_EQ(counters.clientsConnected, 1);
}

// On loopback the kernel would let a socket's send buffer grow to megabytes: a client that stops
// reading, with the buffers a program gets by default, is dropped within a bounded backlog.
TEST(TcpServer, StuckClientOnLoopbackIsDroppedSoon)
{
    constexpr qsizetype kChunk = 1000;
    TcpServer server;
    ASSERT_EQ(server.Open(Settings("127.0.0.1", outputs::kDefaultClientBufferLimit)).outcome,
              TcpServerOpenResult::Outcome::Listening);
    TcpStreamClient reader("127.0.0.1", server.Port(), TcpStreamClient::Reading::Now);
    TcpStreamClient stuck("127.0.0.1", server.Port(), TcpStreamClient::Reading::Later);
    ASSERT_TRUE(ConnectedCount(server, 2));
    qint64 fed = 0;
    while (server.Counters().clientsDropped == 0 && fed < 4 * 1024 * 1024) {
        server.Feed(test::StreamBytes(fed, kChunk));
        fed += kChunk;
        ASSERT_TRUE(Has(reader, fed));
    }
    EXPECT_EQ(server.Counters().clientsDropped, 1);
    EXPECT_LT(fed, 1024 * 1024) << "the stuck client was dropped only after " << fed << " bytes";
}

struct HangUpCase
{
    std::string name;
    friend void PrintTo(const HangUpCase& row, std::ostream* os) { *os << row.name; }
    TcpStreamClient::HangUp how;
};

class TcpServerHangUp : public ::testing::TestWithParam<HangUpCase>
{
};

TEST_P(TcpServerHangUp, ClientThatLeavesIsRemoved)
{
    TcpServer server;
    ASSERT_EQ(server.Open(Settings("127.0.0.1")).outcome, TcpServerOpenResult::Outcome::Listening);
    TcpStreamClient staying("127.0.0.1", server.Port(), TcpStreamClient::Reading::Now);
    TcpStreamClient leaving("127.0.0.1", server.Port(), TcpStreamClient::Reading::Later);
    ASSERT_TRUE(ConnectedCount(server, 2));
    leaving.Send("$GPGGA,talking back\r\n");
    leaving.Leave(GetParam().how);

    // A client that closed without a word is only found out by the reset that the next bytes
    // meet, so the stream goes on meanwhile.
    qint64 fed = 0;
    ASSERT_TRUE(test::WaitFor([&] {
        server.Feed(test::StreamBytes(fed, 100));
        fed += 100;
        return server.Counters().clientsConnected == 1;
    }));
    ASSERT_TRUE(Has(staying, fed));
    EXPECT_TRUE(staying.Received() == test::StreamBytes(0, fed));
    EXPECT_EQ(server.Counters().clientsDropped, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, TcpServerHangUp,
                         ::testing::Values(HangUpCase{"Close", TcpStreamClient::HangUp::Close},
                                           HangUpCase{"Reset", TcpStreamClient::HangUp::Reset}),
                         test::CaseName());

TEST(TcpServer, ClientThatOnlyStopsSendingKeepsTheStream)
{
    TcpServer server;
    ASSERT_EQ(server.Open(Settings("127.0.0.1")).outcome, TcpServerOpenResult::Outcome::Listening);
    TcpStreamClient client("127.0.0.1", server.Port(), TcpStreamClient::Reading::Now);
    ASSERT_TRUE(ConnectedCount(server, 1));
    client.StopSending();
    server.Feed(test::StreamBytes(0, 5000));
    ASSERT_TRUE(Has(client, 5000));
    server.Feed(test::StreamBytes(5000, 5000));

    ASSERT_TRUE(Has(client, 10000));
    EXPECT_TRUE(client.Received() == test::StreamBytes(0, 10000));
    EXPECT_EQ(server.Counters().clientsConnected, 1);
}

struct OpenFailureCase
{
    std::string name;
    friend void PrintTo(const OpenFailureCase& row, std::ostream* os) { *os << row.name; }
    const char* address;
    bool portTaken; // a server listens there already
    TcpServerOpenResult::Outcome outcome;
    const char* text; // %1: the port
};

class TcpServerOpenFails : public ::testing::TestWithParam<OpenFailureCase>
{
};

TEST_P(TcpServerOpenFails, WithItsReason)
{
    const OpenFailureCase& row = GetParam();
    TcpServer first;
    TcpServerSettings settings = Settings(row.address);
    if (row.portTaken) {
        ASSERT_EQ(first.Open(Settings(row.address)).outcome, TcpServerOpenResult::Outcome::Listening);
        settings.port = first.Port();
    } else {
        settings.port = 2102;
    }
    TcpServer second;
    const TcpServerOpenResult result = second.Open(settings);

    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.text, QString::fromLatin1(row.text).arg(settings.port));
    EXPECT_EQ(second.Port(), 0);
    EXPECT_TRUE(second.Counters().address.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TcpServerOpenFails,
    ::testing::Values(OpenFailureCase{"PortInUse", "127.0.0.1", true,
                                      TcpServerOpenResult::Outcome::CannotListen,
                                      "TCP server 127.0.0.1:%1 cannot listen: Address already in use"},
                      // Only an address is taken: a name would need a look-up, and could stand
                      // for an outside address.
                      OpenFailureCase{"Name", "localhost", false, TcpServerOpenResult::Outcome::NotAnAddress,
                                      "TCP server localhost:%1 cannot listen: not an IPv4 or IPv6 address"},
                      OpenFailureCase{"Empty", "", false, TcpServerOpenResult::Outcome::NotAnAddress,
                                      "TCP server :%1 cannot listen: not an IPv4 or IPv6 address"}),
    test::CaseName());

TEST(TcpServer, CloseWithClientsAttachedEndsAtOnce)
{
    TcpServer server;
    ASSERT_EQ(server.Open(Settings("127.0.0.1", 2 * kLongStream)).outcome,
              TcpServerOpenResult::Outcome::Listening);
    TcpStreamClient reader("127.0.0.1", server.Port(), TcpStreamClient::Reading::Now);
    TcpStreamClient stuck("127.0.0.1", server.Port(), TcpStreamClient::Reading::Later, 4096);
    ASSERT_TRUE(ConnectedCount(server, 2));
    // More than the stuck client's sockets hold, so bytes still wait in its buffer.
    FeedStream(server, 0, kLongStream);
    ASSERT_TRUE(Has(reader, kLongStream));

    server.Close();

    EXPECT_EQ(server.Port(), 0);
    const outputs::TcpServerCounters counters = server.Counters();
    EXPECT_EQ(counters.clientsConnected, 0);
    EXPECT_TRUE(counters.address.isEmpty());
    ASSERT_TRUE(test::WaitFor([&] { return reader.Ended() != TcpStreamClient::End::Open; }));
    EXPECT_EQ(reader.Ended(), TcpStreamClient::End::Closed);
    server.Feed(test::StreamBytes(0, 100)); // fed after the close: nothing happens

    // It opens again, and a new client gets the stream.
    ASSERT_EQ(server.Open(Settings("127.0.0.1")).outcome, TcpServerOpenResult::Outcome::Listening);
    TcpStreamClient again("127.0.0.1", server.Port(), TcpStreamClient::Reading::Now);
    ASSERT_TRUE(ConnectedCount(server, 1));
    server.Feed(test::StreamBytes(0, 100));
    ASSERT_TRUE(Has(again, 100));
}

} // namespace

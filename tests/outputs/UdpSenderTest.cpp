/*
 * Tests sending a byte stream as UDP datagrams to a host:port destination, with real sockets on
 * loopback. A receiver binds first, its port goes into the destination text, the sender is opened
 * on that text and fed, and the datagrams are then read back and compared with the counters. Host
 * names are answered by lookup functions passed to Open, so no test depends on a real resolver.
 * The remaining tests cover a port that refuses datagrams, feeding after a close, and destinations
 * that cannot be opened.
 */
#include "outputs/UdpSender.h"

#include "CaseName.h"
#include "LoopbackPorts.h"
#include "TestCaster.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <optional>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <vector>

using outputs::UdpOpenResult;
using outputs::UdpSender;
using platform::HostLookupResult;

namespace {

// A datagram socket bound to a loopback address at a port the kernel picks.
class DatagramReceiver
{
public:
    // The address must be a numeric one, without brackets for IPv6, because the parsed result is
    // used without a check.
    explicit DatagramReceiver(const char* address)
    {
        std::optional<platform::HostAddress> bound = platform::NumericAddress(QByteArray(address));
        m_socket = test::SocketFd(::socket(bound->Family(), SOCK_DGRAM | SOCK_CLOEXEC, 0));
        ::bind(m_socket.Get(), bound->Get(), bound->length);
        // getsockname reads this length as the room available and overwrites it with the size of
        // the address, so it is first set to the whole storage.
        bound->length = sizeof bound->storage;
        ::getsockname(m_socket.Get(), reinterpret_cast<sockaddr*>(&bound->storage), &bound->length);
        // Read only after getsockname has filled in the port that the kernel chose; before that
        // the address does not hold it.
        m_port = bound->Port();
    }

    uint16_t Port() const { return m_port; }

    // The next datagram; nothing when none comes within the limit, which only a failure reaches.
    std::optional<QByteArray> Next()
    {
        pollfd watched{m_socket.Get(), POLLIN, 0};
        // Waits at most 10000 ms, so a lost datagram fails the test instead of blocking it in
        // recv.
        if (::poll(&watched, 1, 10000) != 1) {
            return std::nullopt;
        }
        // Larger than a UDP payload can be, since recv silently cuts a datagram that does not fit
        // and the size checks would then mislead. The bytes need no initial value, as the part
        // that recv leaves unwritten is truncated below.
        QByteArray datagram(65536, Qt::Uninitialized);
        const ssize_t got = ::recv(m_socket.Get(), datagram.data(), static_cast<size_t>(datagram.size()), 0);
        // Only a negative result is an error: 0 is a valid empty datagram and is returned as an
        // empty array.
        if (got < 0) {
            return std::nullopt;
        }
        datagram.truncate(got);
        return datagram;
    }

private:
    test::SocketFd m_socket;
    uint16_t m_port = 0;
};

// Adds no brackets, so a caller with an IPv6 address passes them in the host, as in [::1].
QString Destination(const char* host, uint16_t port)
{
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(host)).arg(port);
}

struct SplitCase
{
    std::string name;
    friend void PrintTo(const SplitCase& row, std::ostream* os) { *os << row.name; }
    qsizetype chunk;
    // Expected sizes for one chunk, in order; the test feeds two chunks and goes through this list
    // twice.
    std::vector<qsizetype> datagrams;
    // The receiver binds to the plain address, while the host is what the destination text holds.
    // They differ for IPv6, where the text needs brackets around ::1.
    const char* receiver = "127.0.0.1";
    const char* host = "127.0.0.1";
};

class UdpSenderSplits : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(UdpSenderSplits, ChunksIntoDatagramsInOrder)
{
    const SplitCase& row = GetParam();
    if (row.receiver == QByteArray("::1") && !test::HasIpv6Loopback()) {
        GTEST_SKIP() << "no ::1 on this machine";
    }
    DatagramReceiver receiver(row.receiver);
    UdpSender sender;
    ASSERT_EQ(sender.Open(Destination(row.host, receiver.Port())).outcome, UdpOpenResult::Outcome::Open);

    // Two chunks, so that the order holds across them as well as within one.
    sender.Feed(test::StreamBytes(0, row.chunk));
    // Starts at the stream position where the first chunk ended, so swapped or repeated datagrams
    // would show in the final comparison.
    sender.Feed(test::StreamBytes(row.chunk, row.chunk));

    QByteArray received;
    // Each chunk is split on its own: two chunks of 1401 bytes arrive as 1400, 1, 1400, 1, and the
    // last byte of the first is not joined to the second.
    for (int round = 0; round < 2; ++round) {
        for (const qsizetype size : row.datagrams) {
            const std::optional<QByteArray> datagram = receiver.Next();
            // Has to stop the test on failure, because the lines below dereference the optional.
            ASSERT_TRUE(datagram);
            EXPECT_EQ(datagram->size(), size);
            received += *datagram;
        }
    }
    EXPECT_TRUE(received == test::StreamBytes(0, 2 * row.chunk));
    const outputs::UdpCounters counters = sender.Counters();
    // For chunks of 4000 bytes this is 6 datagrams and 8000 bytes, three datagrams for each chunk.
    EXPECT_EQ(counters.datagramsSent, static_cast<int64_t>(2 * row.datagrams.size()));
    EXPECT_EQ(counters.bytesSent, 2 * row.chunk);
    EXPECT_EQ(counters.datagramsLost, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UdpSenderSplits,
                         ::testing::Values(SplitCase{"OneByte", 1, {1}},
                                           SplitCase{"OneFullDatagram", 1400, {1400}},
                                           SplitCase{"OneByteOver", 1401, {1400, 1}},
                                           SplitCase{"Several", 4000, {1400, 1400, 1200}},
                                           SplitCase{"Ipv6", 4000, {1400, 1400, 1200}, "::1", "[::1]"}),
                         test::CaseName());

TEST(UdpSender, NameIsLookedUpOnceAtOpen)
{
    DatagramReceiver receiver("127.0.0.1");
    int lookups = 0;
    // Stands in for the resolver and counts its calls. It expects the bare name without the port,
    // and answers with loopback so that the datagrams reach the receiver above. The check inside
    // is an EXPECT because an ASSERT returns without a value, which this lambda cannot do.
    const platform::HostLookup lookup = [&](const QByteArray& name) {
        ++lookups;
        EXPECT_EQ(name, "base.example");
        HostLookupResult result;
        result.outcome = HostLookupResult::Outcome::Found;
        result.addresses.push_back(*platform::NumericAddress("127.0.0.1"));
        return result;
    };
    UdpSender sender;
    ASSERT_EQ(sender.Open(Destination("base.example", receiver.Port()), lookup).outcome,
              UdpOpenResult::Outcome::Open);
    // Each feed carries a different part of the stream, so the loop below can tell which datagram
    // it got.
    for (int i = 0; i < 3; ++i) {
        sender.Feed(test::StreamBytes(i * 10, 10));
    }

    for (int i = 0; i < 3; ++i) {
        const std::optional<QByteArray> datagram = receiver.Next();
        ASSERT_TRUE(datagram);
        EXPECT_TRUE(*datagram == test::StreamBytes(i * 10, 10));
    }
    // Checked after the three feeds, so it also shows that sending did not look the name up again.
    EXPECT_EQ(lookups, 1);
}

TEST(UdpSender, DatagramsThatCannotGoAreLostAndFeedGoesOn)
{
    // A port where nothing listens any more: the kernel refuses the datagrams that follow the
    // first one's refusal, and Feed counts them without waiting.
    uint16_t port = 0;
    {
        // Lives just long enough to obtain a port number; leaving the block destroys it, and the
        // sender then has no listener there.
        DatagramReceiver gone("127.0.0.1");
        port = gone.Port();
    }
    UdpSender sender;
    ASSERT_EQ(sender.Open(Destination("127.0.0.1", port)).outcome, UdpOpenResult::Outcome::Open);
    // Feeds again on each attempt, because a refusal only comes to light on a send after the
    // datagram that caused it.
    ASSERT_TRUE(test::WaitFor([&] {
        sender.Feed(test::StreamBytes(0, 3000));
        return sender.Counters().datagramsLost > 0;
    }));
    const outputs::UdpCounters counters = sender.Counters();
    // Each feed of 3000 bytes makes three datagrams, of 1400, 1400 and 200 bytes. Whether sent or
    // lost, each must be counted once, so the sum is a multiple of three.
    EXPECT_EQ((counters.datagramsSent + counters.datagramsLost) % 3, 0);

    sender.Close();
    sender.Feed(test::StreamBytes(0, 3000)); // after the close: nothing happens
    const outputs::UdpCounters closed = sender.Counters();
    // The counters keep their values through Close, and the feed after it adds neither a sent nor
    // a lost datagram.
    EXPECT_EQ(closed.datagramsSent + closed.datagramsLost, counters.datagramsSent + counters.datagramsLost);
}

// TcpServerTest.cpp has a struct of the same name with other fields; the unnamed namespaces keep
// the two apart.
struct OpenFailureCase
{
    std::string name;
    friend void PrintTo(const OpenFailureCase& row, std::ostream* os) { *os << row.name; }
    const char* destination;
    UdpOpenResult::Outcome outcome;
    const char* text;
};

class UdpSenderOpenFails : public ::testing::TestWithParam<OpenFailureCase>
{
};

TEST_P(UdpSenderOpenFails, WithItsReason)
{
    const OpenFailureCase& row = GetParam();
    // No name reaches a resolver: one is unknown, and "down.example" finds the resolver away.
    const platform::HostLookup lookup = [](const QByteArray& name) {
        HostLookupResult result;
        // The two outcomes must stay distinct up to the message: a name that does not exist reads
        // as not found, a resolver that cannot answer as not looked up.
        result.outcome = name == "down.example" ? HostLookupResult::Outcome::Failed
                                                : HostLookupResult::Outcome::NameNotFound;
        result.reason = name == "down.example" ? QStringLiteral("Temporary failure in name resolution")
                                               : QStringLiteral("Name or service not known");
        return result;
    };
    UdpSender sender;
    const UdpOpenResult result = sender.Open(QString::fromLatin1(row.destination), lookup);

    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.text, QString::fromLatin1(row.text));
    // Feeding after a failed Open must do nothing: the 100 bytes count neither as sent nor as
    // lost.
    sender.Feed(test::StreamBytes(0, 100));
    EXPECT_EQ(sender.Counters().datagramsSent + sender.Counters().datagramsLost, 0);
}

// The first two rows get as far as the lookup and carry its reason in their text; the others are
// refused for their form. Ports run from 1 to 65535, so 0 and 65536 fall just outside, and +500 is
// refused for its sign although 500 would be in range.
INSTANTIATE_TEST_SUITE_P(
    Cases, UdpSenderOpenFails,
    ::testing::Values(
        OpenFailureCase{"UnknownHost", "nowhere.example:5000", UdpOpenResult::Outcome::NameNotFound,
                        "UDP destination nowhere.example:5000 not found: Name or service not known"},
        OpenFailureCase{
            "ResolverAway", "down.example:5000", UdpOpenResult::Outcome::LookupFailed,
            "UDP destination down.example:5000 not looked up: Temporary failure in name resolution"},
        OpenFailureCase{"NoPort", "127.0.0.1", UdpOpenResult::Outcome::NotHostPort,
                        "UDP destination 127.0.0.1 is not host:port"},
        OpenFailureCase{"PortZero", "127.0.0.1:0", UdpOpenResult::Outcome::NotHostPort,
                        "UDP destination 127.0.0.1:0 is not host:port"},
        OpenFailureCase{"PortTooLarge", "127.0.0.1:65536", UdpOpenResult::Outcome::NotHostPort,
                        "UDP destination 127.0.0.1:65536 is not host:port"},
        OpenFailureCase{"PortNotANumber", "127.0.0.1:+500", UdpOpenResult::Outcome::NotHostPort,
                        "UDP destination 127.0.0.1:+500 is not host:port"},
        // Its colons leave no place for a port.
        OpenFailureCase{"BareIpv6", "::1:5000", UdpOpenResult::Outcome::NotHostPort,
                        "UDP destination ::1:5000 is not host:port"},
        OpenFailureCase{"UnclosedBracket", "[::1:5000", UdpOpenResult::Outcome::NotHostPort,
                        "UDP destination [::1:5000 is not host:port"},
        OpenFailureCase{"NoHost", ":5000", UdpOpenResult::Outcome::NotHostPort,
                        "UDP destination :5000 is not host:port"}),
    test::CaseName());

} // namespace

/*
 * Drives a TCPSocket over loopback against test casters and ports that refuse or hang, and checks
 * both its results and the public state it leaves behind: descriptor, flag, length and buffer. The
 * tests run from filling the server address through connecting, closing, receiving and sending to
 * calls made from two threads. What the caster sees arrives on its own time, so such checks poll
 * with WaitFor instead of reading once. Interrupt stays in force until CloseSocket, so a test that
 * goes on after an interrupt has to close before it connects again.
 */
#include "ntrip/TCPSocket.h"

#include "CaseName.h"
#include "LoopbackPorts.h"
#include "TestCaster.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using test::CasterReply;
using test::kLoopback;
using test::TestCaster;
using Clock = std::chrono::steady_clock;

// Well below the socket's own waits (10 s to connect, 20 s to receive): a call that ends within
// this did not wait them out.
constexpr auto kPrompt = 5s;

// The array counts its closing NUL, so calls pass sizeof kRequest - 1, which is 18 bytes. The
// blank line at the end completes the request.
constexpr char kRequest[] = "GET / HTTP/1.0\r\n\r\n";

// A failed ASSERT returns from this helper only: the test is marked as failed but its body still
// runs on after the call.
void ConnectAndAsk(TCPSocket& socket, const TestCaster& caster)
{
    ASSERT_TRUE(socket.ConnectSocket(kLoopback, caster.Port()));
    ASSERT_TRUE(socket.sendData(kRequest, sizeof kRequest - 1));
}

// The length leaves out the NUL that strcpy writes, so "previous" gives 8. Nothing checks the size
// here: the text and its NUL must fit in m_buffer.
void FillBuffer(TCPSocket& socket, const char* text)
{
    std::strcpy(socket.m_buffer, text);
    socket.m_length = static_cast<int32_t>(std::strlen(text));
}

struct AddressCase
{
    const char* name;
    const char* host;
    int32_t port;
    int family;
    const char* address;
    // The port expected in the address is the low 16 bits of the one passed in: 0x10000 + 2101
    // gives 2101, and -1 gives 65535.
    uint16_t wirePort;

    // GoogleTest finds this by argument lookup and prints the case by its name instead of dumping
    // the struct's bytes.
    friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }
};

class CreateSocketTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(CreateSocketTest, FillsTheServerAddress)
{
    TCPSocket socket;
    ASSERT_TRUE(socket.CreateSocket(GetParam().host, GetParam().port));
    // Creating opens a descriptor but does not connect, so the flag must still be false.
    EXPECT_GE(socket.m_socket, 0);
    EXPECT_FALSE(socket.m_connected);
    EXPECT_EQ(socket.m_serverAddr.Family(), GetParam().family);
    EXPECT_EQ(socket.m_serverAddr.Text(), GetParam().address);
    EXPECT_EQ(socket.m_serverAddr.Port(), GetParam().wirePort);
    if (GetParam().family == AF_INET) {
        sockaddr_in address{};
        // Copying the bytes out gives a properly typed sockaddr_in without reading the storage
        // through a pointer of another type. The padding in sin_zero must be zero too, which the
        // family, text and port checks would not notice.
        std::memcpy(&address, &socket.m_serverAddr.storage, sizeof address);
        const char zeros[sizeof address.sin_zero] = {};
        EXPECT_EQ(std::memcmp(address.sin_zero, zeros, sizeof zeros), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CreateSocketTest,
    ::testing::Values(AddressCase{"Dotted", "127.0.0.1", 2101, AF_INET, "127.0.0.1", 2101},
                      AddressCase{"Unreadable", "caster.invalid", 2101, AF_INET, "255.255.255.255", 2101},
                      AddressCase{"NoHost", nullptr, 2101, AF_INET, "255.255.255.255", 2101},
                      AddressCase{"PortAbove16Bits", "127.0.0.1", 0x10000 + 2101, AF_INET, "127.0.0.1", 2101},
                      AddressCase{"NegativePort", "127.0.0.1", -1, AF_INET, "127.0.0.1", 65535},
                      AddressCase{"Ipv6Loopback", "::1", 2102, AF_INET6, "::1", 2102},
                      AddressCase{"Ipv6", "2001:db8::5", 0x10000 + 2101, AF_INET6, "2001:db8::5", 2101},
                      // Brackets belong to the caster text, never to an address.
                      AddressCase{"Bracketed", "[::1]", 2101, AF_INET, "255.255.255.255", 2101}),
    test::CaseName());

TEST(TCPSocketConnect, RefusedConnectionFailsAtOnce)
{
    test::RefusedPort refused;
    TCPSocket socket;
    const auto start = Clock::now();
    EXPECT_FALSE(socket.ConnectSocket(kLoopback, refused.Port()));
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_FALSE(socket.m_connected);
}

TEST(TCPSocketConnect, UsesTheLow16BitsOfThePort)
{
    TestCaster caster({CasterReply::Silence()});
    TCPSocket socket;
    // Adding 0x30000 changes only bits above the lowest 16, because a port is below 0x10000. The
    // connection must therefore reach the caster's real port.
    EXPECT_TRUE(socket.ConnectSocket(kLoopback, 0x30000 + caster.Port()));
    EXPECT_TRUE(socket.m_connected);
    EXPECT_TRUE(test::WaitFor([&] { return caster.ConnectionCount() == 1; }));
}

TEST(TCPSocketConnect, ConnectingAgainClosesTheOldConnection)
{
    TestCaster first({CasterReply::Silence()});
    TestCaster second({CasterReply::Silence()});
    TCPSocket socket;
    // The old connection is a working one that has carried a request. The next connect must close
    // it without a CloseSocket call in between.
    ConnectAndAsk(socket, first);
    ASSERT_TRUE(socket.ConnectSocket(kLoopback, second.Port()));
    EXPECT_TRUE(socket.m_connected);
    EXPECT_TRUE(test::WaitFor([&] { return first.Connection(0).closedByClient; }));
}

// A function that returns a value cannot use ASSERT, so a bad text is recorded with EXPECT and a
// default address is returned to let the caller carry on.
platform::HostAddress Address(const char* text)
{
    const std::optional<platform::HostAddress> address = platform::NumericAddress(text);
    EXPECT_TRUE(address.has_value()) << text;
    return address.value_or(platform::HostAddress{});
}

// Skipping in SetUp keeps the test body from running, so tests built on this fixture are reported
// as skipped, not failed, where ::1 is absent.
class Ipv6ConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::HasIpv6Loopback()) {
            GTEST_SKIP() << "this machine has no ::1";
        }
    }
};

TEST_F(Ipv6ConnectTest, ConnectsToAListenerOnIpv6Loopback)
{
    TestCaster caster(test::Ipv6Loopback{}, {CasterReply::Silence()});
    TCPSocket socket;
    ASSERT_TRUE(socket.ConnectSocket("::1", caster.Port()));
    EXPECT_TRUE(socket.m_connected);
    EXPECT_TRUE(test::WaitFor([&] { return caster.ConnectionCount() == 1; }));
    ASSERT_TRUE(socket.sendData(kRequest, sizeof kRequest - 1));
    // QByteArray takes the literal up to its NUL, so this compares the same 18 bytes that were
    // sent.
    EXPECT_TRUE(test::WaitFor([&] { return caster.Requests() == QList<QByteArray>{kRequest}; }));
}

// The caster's name gives 127.0.0.1 first, where nothing answers at the caster's port, and ::1
// second, where the caster listens: the connection goes on to ::1 within the limit.
struct NextAddressCase
{
    const char* name;
    bool firstHangs; // else it refuses at once

    friend void PrintTo(const NextAddressCase& c, std::ostream* out) { *out << c.name; }
};

class NextAddressTest : public Ipv6ConnectTest, public ::testing::WithParamInterface<NextAddressCase>
{
};

TEST_P(NextAddressTest, GoesOnToTheNextAddress)
{
    std::optional<test::RefusedPort> refused;
    std::optional<test::HangingPort> hanging;
    const quint16 port = GetParam().firstHangs ? hanging.emplace().Port() : refused.emplace().Port();
    TestCaster caster(test::Ipv6Loopback{port}, {CasterReply::Silence()});
    TCPSocket socket;
    // Short, so that the hanging address's share of it ends soon.
    socket.m_connectLimit = 400ms;

    const auto start = Clock::now();
    ASSERT_TRUE(socket.ConnectSocket({Address("127.0.0.1"), Address("::1")}, port));
    EXPECT_LT(Clock::now() - start, 400ms + kPrompt);
    EXPECT_TRUE(socket.m_connected);
    // The server address names the address that was tried last, here the one that connected.
    EXPECT_EQ(socket.m_serverAddr.Text(), "::1");
    EXPECT_TRUE(test::WaitFor([&] { return caster.ConnectionCount() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(FirstAddress, NextAddressTest,
                         ::testing::Values(NextAddressCase{"Refused", false}, NextAddressCase{"Hangs", true}),
                         test::CaseName());

// Addresses that all hang share the one limit: the attempt ends with it, not once per address.
TEST(TCPSocketConnect, AddressesThatAllHangShareTheLimit)
{
    test::HangingPort hanging;
    TCPSocket socket;
    socket.m_connectLimit = 300ms;
    const auto start = Clock::now();
    EXPECT_FALSE(socket.ConnectSocket({Address("127.0.0.1"), Address("127.0.0.1"), Address("127.0.0.1")},
                                      hanging.Port()));
    // The lower bound shows that the addresses really hung: a refusal at once would also return
    // false, but long before 300 ms.
    EXPECT_GE(Clock::now() - start, 300ms);
    EXPECT_LT(Clock::now() - start, 300ms + kPrompt);
    EXPECT_FALSE(socket.m_connected);
}

TEST(TCPSocketConnect, NoAddressFailsAndClosesTheOldConnection)
{
    TestCaster caster({CasterReply::Silence()});
    TCPSocket socket;
    ConnectAndAsk(socket, caster);
    // The vector type is spelled out because a bare {} could also stand for the host argument of
    // the other overload.
    EXPECT_FALSE(socket.ConnectSocket(std::vector<platform::HostAddress>{}, caster.Port()));
    EXPECT_FALSE(socket.m_connected);
    EXPECT_EQ(socket.m_socket, -1);
    EXPECT_TRUE(test::WaitFor([&] { return caster.Connection(0).closedByClient; }));
}

// A stop during the first address's wait ends the attempt: the next address is not tried.
TEST_F(Ipv6ConnectTest, InterruptEndsTheAttemptAtEveryAddress)
{
    test::HangingPort hanging;
    TestCaster caster(test::Ipv6Loopback{hanging.Port()}, {CasterReply::Silence()});
    TCPSocket socket;
    // The worker holds the lock for the whole attempt, so the stop below has to work without
    // taking it.
    auto connect = std::async(std::launch::async, [&] {
        std::lock_guard lock(socket.m_lock);
        return socket.ConnectSocket({Address("127.0.0.1"), Address("::1")}, hanging.Port());
    });
    // Once a descriptor exists the attempt has begun, so the interrupt does not come before the
    // worker has started.
    ASSERT_TRUE(test::WaitFor([&] { return socket.m_socket >= 0; }));
    socket.Interrupt();
    ASSERT_EQ(connect.wait_for(kPrompt), std::future_status::ready);
    EXPECT_FALSE(connect.get());
    EXPECT_FALSE(socket.m_connected);
    // Still AF_INET means the attempt ended at 127.0.0.1. Going on to ::1 would have left AF_INET6
    // here, and a caster is listening there.
    EXPECT_EQ(socket.m_serverAddr.Family(), AF_INET);
}

TEST(TCPSocketClose, CloseWithoutConnectionOrTwiceOnlyClearsTheFlag)
{
    TestCaster caster({CasterReply::Silence()});
    TCPSocket socket;
    socket.CloseSocket();
    EXPECT_EQ(socket.m_socket, -1);
    EXPECT_FALSE(socket.m_connected);

    ConnectAndAsk(socket, caster);
    socket.CloseSocket();
    socket.CloseSocket();
    EXPECT_EQ(socket.m_socket, -1);
    EXPECT_FALSE(socket.m_connected);
    EXPECT_FALSE(socket.recvMsg());
    EXPECT_FALSE(socket.sendData(kRequest, sizeof kRequest - 1));
    EXPECT_TRUE(test::WaitFor([&] { return caster.Connection(0).closedByClient; }));
}

struct FailedReceiveCase
{
    const char* name;
    CasterReply reply;
    // A receive that times out leaves the old text in place, while a close or a reset leaves an
    // empty string.
    const char* bufferAfter;
    const char* diagnostic;
    bool waitsOut; // the whole receive limit

    friend void PrintTo(const FailedReceiveCase& c, std::ostream* out) { *out << c.name; }
};

class FailedReceiveTest : public ::testing::TestWithParam<FailedReceiveCase>
{
};

// The reply carries no bytes and ends in a reset instead of an orderly close, so the receive meets
// an error and not the end of the stream.
CasterReply ResetAtOnce()
{
    CasterReply reply = CasterReply::Text({});
    reply.reset = true;
    return reply;
}

// The buffer holds "previous" before; a failed receive changes neither the length nor the flag.
TEST_P(FailedReceiveTest, FailsAsTheCasterMakesIt)
{
    const FailedReceiveCase& c = GetParam();
    TestCaster caster({c.reply});
    TCPSocket socket;
    // The default is checked before it is shortened, so the silent case takes 300 ms instead of 20
    // s.
    EXPECT_EQ(socket.m_receiveLimit.load(), 20s);
    socket.m_receiveLimit = 300ms;
    ConnectAndAsk(socket, caster);
    FillBuffer(socket, "previous");

    // Capturing starts after the connection is made, so the comparison covers the output of the
    // receive alone.
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    EXPECT_FALSE(socket.recvMsg());
    const auto waited = Clock::now() - start;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diagnostic);
    if (c.waitsOut) {
        EXPECT_GE(waited, 300ms);
    } else {
        EXPECT_LT(waited, kPrompt);
    }
    EXPECT_STREQ(socket.m_buffer, c.bufferAfter);
    // 8 is the length of "previous": it stays even where the buffer has become an empty string, so
    // after a failure m_length does not describe the buffer.
    EXPECT_EQ(socket.m_length, 8);
    EXPECT_TRUE(socket.m_connected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedReceiveTest,
    ::testing::Values(FailedReceiveCase{"SilentCaster", CasterReply::Silence(), "previous", "", true},
                      // A close is the stream's end, not worth a line.
                      FailedReceiveCase{"CasterCloses", CasterReply::Text({}), "", "", false},
                      FailedReceiveCase{"CasterResets", ResetAtOnce(), "",
                                        "Error with recvMsg TCPSocket: Connection reset by peer\n", false}),
    test::CaseName());

// Guard bytes on both sides of the socket object, to see that a receive writes nowhere else.
struct GuardedSocket
{
    static constexpr unsigned char kGuard = 0xA5;
    // Members are laid out in the order they are declared, so the socket must stay between the two
    // arrays for them to catch writes on either side.
    unsigned char before[64];
    TCPSocket socket;
    unsigned char after[64];

    GuardedSocket()
    {
        std::memset(before, kGuard, sizeof before);
        std::memset(after, kGuard, sizeof after);
    }
    bool GuardsIntact() const
    {
        // One index serves both arrays, so they must keep the same size.
        for (size_t i = 0; i < sizeof before; ++i) {
            if (before[i] != kGuard || after[i] != kGuard) {
                return false;
            }
        }
        return true;
    }
};

class ReceiveSizeTest : public ::testing::TestWithParam<int>
{
};

// A receive takes at most the buffer; what it leaves, and what Unread keeps, waits for the next.
TEST_P(ReceiveSizeTest, TakesAtMostTheBufferAndEndsItWithNul)
{
    const int sent = GetParam();
    const int expected = std::min(sent, TCPSocket::kBufferSize);
    TestCaster caster({CasterReply::Stream({}, sent)});
    GuardedSocket guarded;
    TCPSocket& socket = guarded.socket;
    ConnectAndAsk(socket, caster);
    // The fill makes untouched bytes recognisable, so the check behind the NUL can tell that the
    // receive wrote no further.
    std::memset(socket.m_buffer, 'x', sizeof socket.m_buffer);
    // TCP may deliver the bytes in pieces. Waiting until all of them are there makes a single
    // receive able to return the full expected count.
    ASSERT_TRUE(test::WaitFor([&] { return socket.WaitingBytes() == sent; }));

    ASSERT_TRUE(socket.recvMsg());
    EXPECT_EQ(socket.m_length, expected);
    EXPECT_EQ(QByteArrayView(socket.m_buffer, expected), test::StreamBytes(0, expected));
    // The NUL goes behind the data, so a full receive writes at index kBufferSize and m_buffer
    // needs at least one byte more than that.
    EXPECT_EQ(socket.m_buffer[expected], '\0');
    if (expected + 1 < static_cast<int>(sizeof socket.m_buffer)) {
        EXPECT_EQ(socket.m_buffer[expected + 1], 'x');
    }
    EXPECT_TRUE(guarded.GuardsIntact());
    // With a kBufferSize of 10000, sending 25000 leaves 15000 waiting, and 15003 after Unread: the
    // count covers both the kernel's bytes and those handed back.
    EXPECT_EQ(socket.WaitingBytes(), sent - expected);
    socket.Unread("abc", 3);
    EXPECT_EQ(socket.WaitingBytes(), sent - expected + 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReceiveSizeTest, ::testing::Values(1, 9999, 10000, 10001, 25000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

TEST(TCPSocketSend, SendsExactlyTheGivenBytes)
{
    TestCaster caster({CasterReply::Silence()});
    TCPSocket socket;
    ASSERT_TRUE(socket.ConnectSocket(kLoopback, caster.Port()));
    FillBuffer(socket, "GET /MOUNT HTTP/1.0\r\n\r\nignored");
    // Cuts off the 7 letters of "ignored", from 30 bytes to 23, to show that sendMsg goes by
    // m_length and not by the NUL.
    socket.m_length -= 7;
    EXPECT_TRUE(socket.sendMsg());
    EXPECT_TRUE(socket.sendData("tail", 4));
    // Sending nothing succeeds, even with a null pointer.
    EXPECT_TRUE(socket.sendData(nullptr, 0));
    EXPECT_TRUE(test::WaitFor([&] { return caster.Connection(0).afterRequest == "tail"; }));
    EXPECT_EQ(caster.Requests(), QList<QByteArray>{"GET /MOUNT HTTP/1.0\r\n\r\n"});
}

TEST(TCPSocketSend, RefusesLengthsOutsideTheBuffer)
{
    TestCaster caster({CasterReply::Silence()});
    TCPSocket socket;
    // The socket is connected, so the refusals below come from the lengths and not from a missing
    // connection.
    ASSERT_TRUE(socket.ConnectSocket(kLoopback, caster.Port()));
    socket.m_length = TCPSocket::kBufferSize + 1;
    EXPECT_FALSE(socket.sendMsg());
    socket.m_length = -1;
    EXPECT_FALSE(socket.sendMsg());
    EXPECT_FALSE(socket.sendData("x", -1));
}

// Sending into a connection the caster has closed fails; it must not end the program by SIGPIPE.
TEST(TCPSocketSend, SendAfterCasterClosedFailsQuietly)
{
    TestCaster caster({CasterReply::Text({})});
    TCPSocket socket;
    ConnectAndAsk(socket, caster);
    testing::internal::CaptureStderr();
    // This receive returns when it meets the caster's close, so the sends that follow are known to
    // come after it.
    EXPECT_FALSE(socket.recvMsg());
    testing::internal::GetCapturedStderr();
    // The first send after a close may still succeed, because the kernel accepts the byte before
    // the other side answers with a reset. Hence the repeated tries until one fails.
    EXPECT_TRUE(test::WaitFor([&] { return !socket.sendData("x", 1); }));
}

// Stop on the window thread closes the socket while a worker waits in recvMsg without the lock.
// The waiting thread must wake at once, and must not read from another file that got the
// descriptor's number in the meantime (the two ends of a fresh socket pair, both readable).
TEST(TCPSocketThreads, CloseWakesAReceiveOnAnotherThread)
{
    TestCaster caster({CasterReply::Silence()});
    for (int round = 0; round < 30; ++round) {
        TCPSocket socket;
        ConnectAndAsk(socket, caster);
        testing::internal::CaptureStderr();
        auto receive = std::async(std::launch::async, [&] { return socket.recvMsg(); });
        // Delays of 0 to 5 ms move the close around the start of the receive, so that over the
        // rounds it can land before or during the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 6));
        {
            std::lock_guard lock(socket.m_lock);
            socket.CloseSocket();
        }
        // New descriptors take the lowest free numbers, so the pair is likely to reuse the one
        // just closed. A receive still using that number would read an "x" and return true.
        int bait[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, bait), 0);
        ASSERT_EQ(::write(bait[0], "x", 1), 1);
        ASSERT_EQ(::write(bait[1], "x", 1), 1);

        // The wait has a limit because get() alone would block for as long as the receive does.
        ASSERT_EQ(receive.wait_for(kPrompt), std::future_status::ready) << "round " << round;
        EXPECT_FALSE(receive.get()) << "round " << round;
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(socket.m_connected);
        ::close(bait[0]);
        ::close(bait[1]);
    }
}

// Stop while InThread holds the lock in a 10-second connection wait: Interrupt, which needs no
// lock, ends the wait, and once the socket is closed the next connection works as usual.
TEST(TCPSocketThreads, InterruptEndsAHangingConnect)
{
    test::HangingPort hanging;
    TestCaster caster({CasterReply::Silence()});
    TCPSocket socket;
    for (int round = 0; round < 5; ++round) {
        auto connect = std::async(std::launch::async, [&] {
            std::lock_guard lock(socket.m_lock);
            return socket.ConnectSocket(kLoopback, hanging.Port());
        });
        // The delays are 0, 20 and 40 ms. With 0 the interrupt may come before the connect has
        // begun, and it must end the attempt all the same.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * (round % 3)));
        socket.Interrupt();
        ASSERT_EQ(connect.wait_for(kPrompt), std::future_status::ready) << "round " << round;
        EXPECT_FALSE(connect.get()) << "round " << round;
        EXPECT_FALSE(socket.m_connected);

        // The worker's guard was released before its result became ready, so this lock is free by
        // now.
        std::lock_guard lock(socket.m_lock);
        // Clears the interrupt. Without this call the connect on the next line would fail, as the
        // test below shows.
        socket.CloseSocket();
        EXPECT_TRUE(socket.ConnectSocket(kLoopback, caster.Port())) << "round " << round;
        socket.CloseSocket();
    }
}

// An interrupt that comes before the wait begins is not lost: the stop still wins, whichever
// thread gets there first. It ends a receive too, with no diagnostic line.
TEST(TCPSocketThreads, InterruptHoldsUntilCloseSocket)
{
    TestCaster caster({CasterReply::Silence()});
    TCPSocket socket;
    ConnectAndAsk(socket, caster);
    socket.Interrupt();
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    EXPECT_FALSE(socket.recvMsg());
    // Connecting again does not lift the interrupt, although a caster is listening: a stop cannot
    // be undone by a worker that goes on to its next connect.
    EXPECT_FALSE(socket.ConnectSocket(kLoopback, caster.Port()));
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    socket.CloseSocket();
    EXPECT_TRUE(socket.ConnectSocket(kLoopback, caster.Port()));
}

} // namespace

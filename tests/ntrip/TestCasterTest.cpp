/*
 * Connects plain POSIX clients to a TestCaster over loopback, sends a request and compares the
 * bytes that come back with the script. The caster runs alongside the test, so its records are
 * either waited for or read after a reply has shown that it got that far. The last two tests check
 * the port helpers through the result of connect, errno and poll.
 */
#include "TestCaster.h"

#include "LoopbackPorts.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

// Only what the other tests rely on: the caster records what it gets and answers as scripted.
namespace {

using namespace std::chrono_literals;
using test::CasterReply;
using test::SocketFd;
using test::TestCaster;

// A plain blocking client, so the caster is checked without the socket class it serves.
SocketFd Connect(quint16 port)
{
    SocketFd client(::socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in address = test::LoopbackAddress(port);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; after a
    // failure the test goes on with an unconnected client.
    EXPECT_EQ(::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return client;
}

void Send(const SocketFd& client, QByteArrayView bytes)
{
    // One call must take all the bytes. With MSG_NOSIGNAL a closed connection shows as a failed
    // assertion instead of ending the program by SIGPIPE.
    ASSERT_EQ(::send(client.Get(), bytes.data(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL),
              bytes.size());
}

// The bytes of one recv call; empty once the caster has closed.
QByteArray ReceiveOnce(const SocketFd& client)
{
    char chunk[65536];
    const ssize_t n = ::recv(client.Get(), chunk, sizeof chunk, 0);
    // A failed recv also gives an empty array, so callers cannot tell it from a close.
    return n > 0 ? QByteArray(chunk, n) : QByteArray();
}

// Ends only when the caster closes or recv fails; on a connection that is held open it would
// block.
QByteArray ReceiveAll(const SocketFd& client)
{
    QByteArray all;
    for (QByteArray chunk = ReceiveOnce(client); !chunk.isEmpty(); chunk = ReceiveOnce(client)) {
        all += chunk;
    }
    return all;
}

constexpr char kRequest[] = "GET /MOUNT HTTP/1.0\r\nUser-Agent: x\r\n\r\n";

TEST(TestCaster, RecordsTheRequestByteForByteAndWhatFollows)
{
    TestCaster caster({CasterReply::Silence()});
    const SocketFd client = Connect(caster.Port());
    // The blank line split across two sends, and more bytes after it.
    Send(client, "GET /MOUNT HTTP/1.0\r\nUser-Agent: x\r\n\r");
    // The line feed completes the blank line; what follows it must land in afterRequest and not in
    // the request.
    Send(client, "\n$GPGGA");
    ASSERT_TRUE(test::WaitFor([&] { return caster.Connection(0).afterRequest == "$GPGGA"; }));
    EXPECT_EQ(caster.Requests(), QList<QByteArray>{kRequest});
    EXPECT_EQ(caster.ConnectionCount(), 1);
}

TEST(TestCaster, SendsEachPieceOfACutReplyOnItsOwn)
{
    CasterReply reply = CasterReply::Text("SOURCETABLE 200 OK\r\nSTR;A\r\nENDSOURCETABLE\r\n");
    // Cuts are offsets into the whole reply and need not be sorted: 7 ends "SOURCET", and 20 ends
    // the first line, 13 bytes later.
    reply.cuts = {20, 7};
    TestCaster caster({reply});
    const SocketFd client = Connect(caster.Port());
    Send(client, kRequest);
    EXPECT_EQ(ReceiveOnce(client), "SOURCET");
    EXPECT_EQ(ReceiveOnce(client), "ABLE 200 OK\r\n");
    EXPECT_EQ(ReceiveOnce(client), "STR;A\r\nENDSOURCETABLE\r\n");
    EXPECT_EQ(ReceiveOnce(client), QByteArray());
}

TEST(TestCaster, ClosesAtTheChosenByte)
{
    CasterReply reply = CasterReply::SourceTable("STR;A\r\nENDSOURCETABLE\r\n");
    // Counted from the start of reply.bytes, so whatever SourceTable puts before the table counts
    // too.
    reply.closeAt = 30;
    TestCaster caster({reply});
    const SocketFd client = Connect(caster.Port());
    Send(client, kRequest);
    EXPECT_EQ(ReceiveAll(client), reply.bytes.left(30));
}

TEST(TestCaster, StreamsAtTheChosenRateAndCountsWhatItSent)
{
    TestCaster caster({CasterReply::Stream("ICY 200 OK\r\n\r\n", 4000, 20000, 1000)});
    const SocketFd client = Connect(caster.Port());
    Send(client, kRequest);
    EXPECT_EQ(ReceiveOnce(client), "ICY 200 OK\r\n\r\n");
    // The clock starts once the header is read, when the first pause may already be running. The
    // bound below therefore asks for three of the four pauses.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReceiveAll(client), test::StreamBytes(0, 4000));
    // Four chunks of 1000 bytes at 20000 bytes per second: a pause of 50 ms after each.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    EXPECT_EQ(caster.StreamBytesSent(), 4000);
}

// Stopped in the middle of a stream, the caster has counted every byte it sent and sends no more,
// and it holds the connection open: its client sees a stream that pauses, not one that ends.
TEST(TestCaster, StopsStreamingWhereItStandsAndHoldsTheConnection)
{
    // 100000 bytes at 20000 per second would take 5 seconds, so a stop after some 3000 bytes falls
    // well inside the stream.
    CasterReply reply = CasterReply::Stream("ICY 200 OK\r\n\r\n", 100000, 20000, 1000);
    reply.recording = "RTCM";
    TestCaster caster({reply});
    const SocketFd client = Connect(caster.Port());
    Send(client, kRequest);
    EXPECT_EQ(ReceiveOnce(client), "ICY 200 OK\r\n\r\n");
    ASSERT_TRUE(test::WaitFor([&] { return caster.StreamBytesSent() >= 3000; }));
    caster.StopStreaming();
    // Read after StopStreaming has returned, when the count must be final; it is compared again at
    // the end.
    const qint64 served = caster.StreamBytesSent();
    ASSERT_LT(served, 100000);

    QByteArray stream;
    ASSERT_TRUE(test::WaitFor([&] {
        char chunk[4096];
        // The connection stays open, so a blocking recv could wait forever. Here -1 counts as no
        // bytes and WaitFor tries again.
        const ssize_t n = ::recv(client.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
        stream += QByteArrayView(chunk, std::max<ssize_t>(n, 0));
        return stream.size() >= served;
    }));
    // The 4-byte recording is repeated to fill the stream: 25000 copies, cut at the number of
    // bytes served.
    EXPECT_EQ(stream, reply.recording.repeated(100000 / 4).left(served));
    EXPECT_EQ(caster.StreamBytesSent(), served);
    char byte = 0;
    // With -1 and EAGAIN the connection is open but has nothing to read; a close would give 0.
    EXPECT_EQ(::recv(client.Get(), &byte, 1, MSG_DONTWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);
}

TEST(TestCaster, ScriptsFollowTheConnectionsAndTheLastOneRepeats)
{
    TestCaster caster(
        {CasterReply::Text("ICY 200 OK\r\n\r\n"), CasterReply::Text("HTTP/1.0 404 Not Found\r\n\r\n")});
    QList<QByteArray> replies;
    // The third connection has no script of its own and gets the last one again.
    for (int i = 0; i < 3; ++i) {
        const SocketFd client = Connect(caster.Port());
        Send(client, kRequest);
        replies.append(ReceiveAll(client));
    }
    EXPECT_EQ(replies, (QList<QByteArray>{"ICY 200 OK\r\n\r\n", "HTTP/1.0 404 Not Found\r\n\r\n",
                                          "HTTP/1.0 404 Not Found\r\n\r\n"}));
    EXPECT_EQ(caster.ConnectionCount(), 3);
}

TEST(TestCaster, StopsWhileAClientHoldsASilentConnection)
{
    // Held by pointer so that the caster can be destroyed while the client is still connected.
    auto caster = std::make_unique<TestCaster>(std::vector{CasterReply::Silence()});
    const SocketFd client = Connect(caster->Port());
    Send(client, kRequest);
    // value(0) gives an empty array while the list is empty, so this can be polled before the
    // request arrives.
    ASSERT_TRUE(test::WaitFor([&] { return caster->Requests().value(0) == kRequest; }));
    pollfd watched{client.Get(), POLLIN, 0};
    // Zero means that neither data nor a close came within 300 ms.
    EXPECT_EQ(::poll(&watched, 1, 300), 0);
    // Must return although the client never closes; the client then reads the end of the
    // connection.
    caster.reset();
    EXPECT_EQ(ReceiveOnce(client), QByteArray());
}

TEST(LoopbackPorts, RefusedPortRefuses)
{
    test::RefusedPort refused;
    SocketFd client(::socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in address = test::LoopbackAddress(refused.Port());
    EXPECT_NE(::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(errno, ECONNREFUSED);
}

TEST(LoopbackPorts, ConnectToHangingPortDoesNotComplete)
{
    test::HangingPort hanging;
    // Non-blocking, so connect returns at once with EINPROGRESS instead of holding up the test.
    SocketFd client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    const sockaddr_in address = test::LoopbackAddress(hanging.Port());
    ASSERT_NE(::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(errno, EINPROGRESS);
    pollfd watched{client.Get(), POLLOUT, 0};
    // POLLOUT would report a completed connection, and an error would wake poll as well; zero
    // after a second means the attempt is still pending.
    EXPECT_EQ(::poll(&watched, 1, 1000), 0);
}

} // namespace

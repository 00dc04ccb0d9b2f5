#pragma once

#include "LoopbackPorts.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace test {

// What the caster does on one connection, once it has read the request up to its blank line:
// it sends `bytes` (split into separate sends at `cuts`, with `pause` between them), then
// `streamBytes` stream bytes, `chunkSize` per send at `bytesPerSecond` (0: as fast as the client
// reads), and then closes, or holds the connection until the client closes it.
struct CasterReply
{
    QByteArray bytes;
    std::vector<qsizetype> cuts; // offsets into `bytes` where a new send begins
    qsizetype closeAt = -1;      // >= 0: close after this many bytes of `bytes`, no stream
    qint64 streamBytes = 0;      // after a `pause`, so it never shares a receive with `bytes`
    QByteArray recording;        // when set, the stream's bytes, repeated as often as it takes
    int chunkSize = 1000;
    int bytesPerSecond = 0;
    bool holdOpen = false;
    bool reset = false;      // the close is a reset (SO_LINGER 0): unread bytes are dropped on both sides
    bool unprompted = false; // sent as soon as the connection is accepted, whatever the client sends
    std::chrono::milliseconds pause{100};
    // > 0: the stream goes out chunk-encoded ("Transfer-Encoding: chunked"), this many stream
    // bytes to a chunk, each size line in hex followed by `chunkExtension` (e.g. ";x=y"), and the
    // last chunk after the last stream byte. The sends still carry `chunkSize` bytes of the
    // encoded stream each, so size lines and line ends fall across sends; `streamBytes` counts
    // payload, StreamBytesSent() what went on the wire. With `holdOpen` the last chunk is left
    // out: the stream pauses rather than ends.
    int chunked = 0;
    QByteArray chunkExtension;

    // `bytes` as they stand, then the close.
    static CasterReply Text(QByteArray bytes);
    // A caster's source-table reply with its headers around `table`, then the close.
    static CasterReply SourceTable(const QByteArray& table);
    // `header` (e.g. "ICY 200 OK\r\n"), then `total` stream bytes, then the close.
    static CasterReply Stream(QByteArray header, qint64 total, int bytesPerSecond = 0, int chunkSize = 1000);
    // NTRIP 2.0's table reply around `table`: "HTTP/1.1 200 OK" with the table's type, the table
    // chunk-encoded `chunked` bytes to a chunk (0: plain, with its length), then the close.
    static CasterReply Ntrip2SourceTable(const QByteArray& table, int chunked);
    // Reads the request and never answers.
    static CasterReply Silence();
};

// Byte number `index` of every stream the caster sends without a recording, so a test can check what was
// relayed.
char StreamByte(qint64 index);
QByteArray StreamBytes(qint64 first, qint64 count);

// `payload` chunk-encoded, `chunkSize` bytes to a chunk, with the last chunk: a chunked body.
QByteArray ChunkEncoded(QByteArrayView payload, qsizetype chunkSize, QByteArrayView extension = {});
// NTRIP 2.0's reply to a stream request whose stream comes chunked.
inline const QByteArray kChunkedStreamReply = "HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\nContent-Type: "
                                              "gnss/data\r\nTransfer-Encoding: chunked\r\n\r\n";

// What the caster saw on one connection.
struct CasterConnection
{
    QByteArray request;      // up to and including the blank line, byte for byte
    QByteArray afterRequest; // whatever the client sent after it
    qint64 streamBytesSent = 0;
    bool closedByClient = false;
};

// Where a test caster listens other than 127.0.0.1 at a port the kernel picks: ::1 alone (no
// IPv4 connection reaches it), at `port` (0: one the kernel picks).
struct Ipv6Loopback
{
    quint16 port = 0;
};

// Whether this machine has ::1 to listen on.
bool HasIpv6Loopback();

// A scriptable NTRIP caster on 127.0.0.1 at an ephemeral port, served from its own thread.
// Connections are served one at a time, in order; connection n gets replies[n], the last reply
// repeating. The destructor ends the connection in progress and joins the thread.
class TestCaster
{
public:
    explicit TestCaster(std::vector<CasterReply> replies);
    // As above, on ::1. Aborts the test program when ::1 cannot be bound (see HasIpv6Loopback).
    TestCaster(Ipv6Loopback where, std::vector<CasterReply> replies);
    // As above, but a request for the caster's table ("GET / ") gets `tableReply` instead.
    TestCaster(std::vector<CasterReply> replies, CasterReply tableReply);
    // A caster that comes up where connections were refused until now: a caster that was away.
    TestCaster(std::vector<CasterReply> replies, RefusedPort away);
    ~TestCaster();

    TestCaster(const TestCaster&) = delete;
    TestCaster& operator=(const TestCaster&) = delete;

    quint16 Port() const { return m_port; }
    int ConnectionCount() const;
    // Connection `index` so far; an empty record until it has been accepted.
    CasterConnection Connection(int index) const;
    QList<QByteArray> Requests() const;
    qint64 StreamBytesSent() const;
    // Ends every stream where it stands, now and on later connections: once this returns, no
    // further stream byte goes out and StreamBytesSent() is final. The connections stay open
    // until their clients close them, so a client sees a stream that pauses, not one that ends.
    void StopStreaming();

private:
    class Session;

    void Run();
    const CasterReply& ReplyFor(size_t connection, const QByteArray& request) const;
    template <class Change> void Record(size_t connection, Change change);

    const std::vector<CasterReply> m_replies;
    const std::optional<CasterReply> m_tableReply;
    quint16 m_port = 0;
    SocketFd m_listener;
    mutable std::mutex m_recordLock;
    std::vector<CasterConnection> m_connections;
    bool m_streamingStopped = false; // under m_recordLock
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace test

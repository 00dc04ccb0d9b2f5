/*
 * Plays a caster on loopback for tests: one thread accepts connections, and for each a Session
 * reads the request, sends the scripted reply in pieces or as a paced stream, and closes, resets
 * or holds the connection. Connections are served one after another, and the reply is picked by
 * the connection's number or, for the table, by the request. What clients send and how many stream
 * bytes went out is recorded under m_recordLock, which the test's queries take too. Each wait is
 * cut into short polls, so m_stop ends the thread soon.
 */
#include "TestCaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace test {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// How often a waiting caster looks whether it has been told to stop.
constexpr milliseconds kPollStep{10};
// A caster that closes first waits this long for the client to close too, reading what it still
// sends: closing with unread bytes would reset the connection and could lose the reply.
constexpr milliseconds kLinger{1000};
// Long enough to stand for "until the client closes".
constexpr milliseconds kForever{std::chrono::hours(24)};

constexpr char kBlankLine[] = "\r\n\r\n";

// A socket bound to ::1 at `port` (0: the kernel picks, and `port` gets it), listening unless
// `listen` is false; no socket when ::1 cannot be bound there.
SocketFd BindIpv6Loopback(quint16& port, bool listen)
{
    SocketFd socket(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int only = 1;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(port);
    socklen_t size = sizeof address;
    // The order matters: V6ONLY can only be set before the bind, and getsockname comes after it to
    // learn the port the kernel picked for 0. On failure `port` keeps the caller's value.
    if (socket.Get() < 0 || ::setsockopt(socket.Get(), IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) != 0 ||
        ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        (listen && ::listen(socket.Get(), 16) != 0) ||
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return SocketFd();
    }
    port = ntohs(address.sin6_port);
    return socket;
}

// Ends the whole test process when ::1 cannot be bound, so a test that may run without IPv6 asks
// HasIpv6Loopback first.
SocketFd ListenOnIpv6Loopback(quint16& port)
{
    SocketFd socket = BindIpv6Loopback(port, true);
    if (socket.Get() < 0) {
        std::perror("::1 socket");
        std::abort();
    }
    return socket;
}

} // namespace

bool HasIpv6Loopback()
{
    quint16 port = 0;
    // Binding without listening is enough to learn whether ::1 exists, and no client can connect
    // meanwhile.
    return BindIpv6Loopback(port, false).Get() >= 0;
}

CasterReply CasterReply::Text(QByteArray bytes)
{
    CasterReply reply;
    reply.bytes = std::move(bytes);
    return reply;
}

CasterReply CasterReply::SourceTable(const QByteArray& table)
{
    return Text("SOURCETABLE 200 OK\r\nServer: NTRIP Test Caster/1.0\r\nContent-Type: text/plain\r\n"
                "Content-Length: " +
                QByteArray::number(table.size()) + "\r\n\r\n" + table);
}

CasterReply CasterReply::Stream(QByteArray header, qint64 total, int bytesPerSecond, int chunkSize)
{
    CasterReply reply = Text(std::move(header));
    reply.streamBytes = total;
    reply.bytesPerSecond = bytesPerSecond;
    reply.chunkSize = chunkSize;
    return reply;
}

// `chunked` above 0 is the payload size of each chunk; otherwise the table goes out whole with its
// length.
CasterReply CasterReply::Ntrip2SourceTable(const QByteArray& table, int chunked)
{
    QByteArray reply = "HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\nServer: NTRIP Test Caster/2.0\r\n"
                       "Content-Type: gnss/sourcetable\r\n";
    if (chunked > 0) {
        reply += "Transfer-Encoding: chunked\r\n\r\n" + ChunkEncoded(table, chunked);
    } else {
        reply += "Content-Length: " + QByteArray::number(table.size()) + "\r\n\r\n" + table;
    }
    return Text(reply);
}

// With no bytes and no stream to send, the session goes on to hold the connection until the client
// leaves or the caster stops.
CasterReply CasterReply::Silence()
{
    CasterReply reply;
    reply.holdOpen = true;
    return reply;
}

char StreamByte(qint64 index)
{
    // 251 is prime, so the pattern does not line up with chunk or buffer sizes.
    return static_cast<char>(index % 251);
}

// `first` counts from the start of the stream, so a slice can be checked by itself: first 250 and
// count 3 give the byte values 250, 0, 1.
QByteArray StreamBytes(qint64 first, qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        bytes[i] = StreamByte(first + i);
    }
    return bytes;
}

namespace {

// The size is hexadecimal, as chunked encoding wants it: 26 gives `1a`, then the extension, then
// CR LF.
QByteArray ChunkSizeLine(qsizetype size, QByteArrayView extension)
{
    return QByteArray::number(size, 16).append(extension).append("\r\n");
}

constexpr char kLastChunk[] = "0\r\n\r\n";

} // namespace

// `chunkSize` must be above 0, or the loop would not advance. Ten bytes in chunks of 4 become
// chunks of 4, 4 and 2 and then the last chunk; an empty payload becomes the last chunk alone.
QByteArray ChunkEncoded(QByteArrayView payload, qsizetype chunkSize, QByteArrayView extension)
{
    QByteArray encoded;
    for (qsizetype at = 0; at < payload.size(); at += chunkSize) {
        const QByteArrayView chunk = payload.sliced(at, std::min(chunkSize, payload.size() - at));
        encoded += ChunkSizeLine(chunk.size(), extension);
        encoded += chunk;
        encoded += "\r\n";
    }
    return encoded + kLastChunk;
}

// `change` runs with m_recordLock held, so it must be short and must not take that lock itself.
template <class Change> void TestCaster::Record(size_t connection, Change change)
{
    std::lock_guard lock(m_recordLock);
    change(m_connections[connection]);
}

// One accepted connection. Whatever the client sends is recorded while the reply goes out, so
// the caster notices at once when the client closes.
class TestCaster::Session
{
public:
    Session(TestCaster& caster, size_t index, SocketFd socket)
        : m_caster(caster), m_index(index), m_socket(std::move(socket))
    {
    }

    void Serve()
    {
        // The first lookup passes an empty request just to learn whether the reply waits for one;
        // an empty request cannot match the table's, so this looks at the connection's numbered
        // reply.
        if (!m_caster.ReplyFor(m_index, {}).unprompted && !ReadRequest()) {
            return;
        }
        const CasterReply& reply = m_caster.ReplyFor(m_index, m_caster.Connection(int(m_index)).request);
        // A reply cut off at `closeAt` sends no stream. The result of the sending is ignored, as
        // the connection ends either way.
        if (reply.closeAt >= 0) {
            SendPieces(reply.bytes.left(reply.closeAt), reply.cuts, reply.pause);
            Close(reply);
            return;
        }
        if (!SendPieces(reply.bytes, reply.cuts, reply.pause)) {
            return;
        }
        bool holdOpen = reply.holdOpen;
        if (reply.streamBytes > 0) {
            // The pause keeps the header and the first stream bytes apart; without a header there
            // is nothing to separate.
            const bool apart = reply.bytes.isEmpty() || Pause(reply.pause);
            if (!apart) {
                return;
            }
            const StreamEnd end = SendStream(reply);
            if (end == StreamEnd::Lost) {
                return;
            }
            // After StopStreaming the connection stays open, so the client sees a stream that has
            // gone silent, not one that has ended.
            holdOpen = holdOpen || end == StreamEnd::Stopped;
        }
        if (holdOpen) {
            Pause(kForever);
        } else {
            Close(reply);
        }
    }

private:
    bool ReadRequest()
    {
        // Step reads what has arrived and Store sets the flag when the blank line is in, however
        // many reads that takes.
        while (!m_requestDone) {
            if (!Step(POLLIN)) {
                return false;
            }
        }
        return true;
    }

    bool SendPieces(const QByteArray& bytes, std::vector<qsizetype> cuts, milliseconds pause)
    {
        // Cuts may come in any order; duplicates and those outside the bytes are skipped. For 10
        // bytes, cuts 5, 2, 5 and 40 give pieces of 2, 3 and 5 bytes.
        std::sort(cuts.begin(), cuts.end());
        qsizetype start = 0;
        for (const qsizetype cut : cuts) {
            if (cut <= start || cut >= bytes.size()) {
                continue;
            }
            if (!SendAll(QByteArrayView(bytes).sliced(start, cut - start)) || !Pause(pause)) {
                return false;
            }
            start = cut;
        }
        return SendAll(QByteArrayView(bytes).sliced(start));
    }

    // Sent means all bytes went out, Stopped that StopStreaming ended them with the connection
    // still usable, and Lost that the client closed, a send failed or the caster is stopping.
    enum class StreamEnd
    {
        Sent,
        Stopped,
        Lost
    };

    StreamEnd SendStream(const CasterReply& reply)
    {
        if (reply.chunked > 0) {
            return SendChunkedStream(reply);
        }
        // At least one byte a send, or the loop would never advance.
        const qint64 chunkSize = std::max(reply.chunkSize, 1);
        for (qint64 sent = 0; sent < reply.streamBytes;) {
            const qint64 count = std::min(chunkSize, reply.streamBytes - sent);
            bool stopped = false;
            const qsizetype done = Send(StreamPiece(reply.recording, sent, count), &stopped);
            sent += done;
            if (stopped) {
                return StreamEnd::Stopped;
            }
            if (done < count) {
                return StreamEnd::Lost;
            }
            // Pacing waits after each send: 500 bytes at 2000 a second wait 250 ms. The division
            // drops fractions, so a single byte at that rate waits 0 ms; a rate of 0 sends without
            // waiting.
            if (reply.bytesPerSecond > 0 && !Pause(milliseconds(count * 1000 / reply.bytesPerSecond))) {
                return StreamEnd::Lost;
            }
        }
        return StreamEnd::Sent;
    }

    // The stream chunk-encoded as it goes: the encoding runs ahead of the sends by one send at most.
    StreamEnd SendChunkedStream(const CasterReply& reply)
    {
        const qsizetype sendSize = std::max(reply.chunkSize, 1);
        QByteArray pending;
        qint64 encoded = 0;
        bool last = false;
        while (!last || !pending.isEmpty()) {
            // Sends need not line up with chunks. With 10-byte chunks, no extension and sends of
            // 25, each chunk takes 15 bytes encoded, so two are queued, 25 bytes go out and 5 stay
            // for the next send.
            while (pending.size() < sendSize && !last) {
                if (encoded < reply.streamBytes) {
                    const qint64 count = std::min<qint64>(reply.chunked, reply.streamBytes - encoded);
                    pending += ChunkSizeLine(count, reply.chunkExtension) +
                               StreamPiece(reply.recording, encoded, count) + "\r\n";
                    encoded += count;
                } else {
                    // A reply held open leaves out the last chunk, so for the client the body has
                    // not ended.
                    if (!reply.holdOpen) {
                        pending += kLastChunk;
                    }
                    last = true;
                }
            }
            const QByteArray piece = pending.left(sendSize);
            bool stopped = false;
            const qsizetype done = Send(piece, &stopped);
            pending.remove(0, done);
            if (stopped) {
                return StreamEnd::Stopped;
            }
            if (done < piece.size()) {
                return StreamEnd::Lost;
            }
            if (reply.bytesPerSecond > 0 && !Pause(milliseconds(done * 1000 / reply.bytesPerSecond))) {
                return StreamEnd::Lost;
            }
        }
        return StreamEnd::Sent;
    }

    static QByteArray StreamPiece(const QByteArray& recording, qint64 first, qint64 count)
    {
        // Without a recording the stream is the StreamByte pattern; with one, the recording
        // repeats. Of a 10-byte recording, first 8 and count 5 take bytes 8, 9, 0, 1, 2.
        if (recording.isEmpty()) {
            return StreamBytes(first, count);
        }
        QByteArray piece;
        piece.reserve(count);
        while (piece.size() < count) {
            const qsizetype at = qsizetype(first + piece.size()) % recording.size();
            piece.append(QByteArrayView(recording).sliced(
                at, std::min<qsizetype>(recording.size() - at, count - piece.size())));
        }
        return piece;
    }

    // Ends the reply; the descriptor itself closes with the session.
    void Close(const CasterReply& reply)
    {
        if (reply.reset) {
            const linger abort{1, 0};
            ::setsockopt(m_socket.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            // The zero linger acts when the descriptor closes, so the socket is dropped here and
            // not left to the session's end.
            m_socket = SocketFd();
            return;
        }
        ::shutdown(m_socket.Get(), SHUT_WR);
        Pause(kLinger);
    }

    bool SendAll(QByteArrayView bytes) { return Send(bytes) == bytes.size(); }

    // Returns how many bytes went out before the client closed or the caster was stopped. With
    // `streamStopped`, the bytes are stream bytes: each send is counted as it goes out, and none
    // goes out once the caster's streaming has been stopped, which sets the flag.
    qsizetype Send(QByteArrayView bytes, bool* streamStopped = nullptr)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            // Waiting for input as well as room lets a client's close be noticed while the send
            // buffer is full.
            if (!Step(POLLIN | POLLOUT)) {
                break;
            }
            // The wait timed out or only brought input, so there is no room to send yet.
            if ((m_revents & POLLOUT) == 0) {
                continue;
            }
            const QByteArrayView rest = bytes.sliced(sent);
            ssize_t n = 0;
            if (streamStopped == nullptr) {
                n = SendNow(rest);
            } else {
                // The send never waits, so the lock is held only for a moment; StopStreaming takes
                // it too, so a stream byte is either counted before it returns or never sent.
                std::lock_guard lock(m_caster.m_recordLock);
                if (m_caster.m_streamingStopped) {
                    *streamStopped = true;
                    break;
                }
                n = SendNow(rest);
                if (n > 0) {
                    m_caster.m_connections[m_index].streamBytesSent += n;
                }
            }
            if (n > 0) {
                // A send may take only part of the bytes; the loop goes on with the rest. A full
                // buffer or an interruption is tried again, and any other error ends with a short
                // count, which callers take as a lost connection.
                sent += n;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                break;
            }
        }
        return sent;
    }

    // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a SIGPIPE that
    // would kill the test process.
    ssize_t SendNow(QByteArrayView bytes)
    {
        return ::send(m_socket.Get(), bytes.data(), static_cast<size_t>(bytes.size()),
                      MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    // Keeps reading for `duration`; false once the client has closed or the caster stops.
    bool Pause(milliseconds duration)
    {
        const auto deadline = Clock::now() + duration;
        // Each step can last up to kPollStep, so a pause may overrun by about that much; a zero
        // duration returns true without reading.
        while (Clock::now() < deadline) {
            if (!Step(POLLIN)) {
                return false;
            }
        }
        return true;
    }

    // One short wait for `events`; reads whatever has arrived. False once the client has closed
    // or the caster stops.
    bool Step(short events)
    {
        if (m_caster.m_stop) {
            return false;
        }
        pollfd watched{m_socket.Get(), events, 0};
        // Send looks at these events afterwards. A timeout or a failed poll counts as no events,
        // and the caller's loop just tries again.
        m_revents = ::poll(&watched, 1, static_cast<int>(kPollStep.count())) > 0 ? watched.revents : 0;
        // Hang-ups and errors go to Take as well, where recv tells whether the connection is over.
        return (m_revents & (POLLIN | POLLHUP | POLLERR)) == 0 || Take();
    }

    // Reads until the socket is empty, and returns true only then.
    bool Take()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(m_socket.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                Store(QByteArrayView(chunk, n));
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return true;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // The end of input or a hard error lands here. A client that merely half-closes
                // looks the same as one that closed, and its reply stops too.
                m_caster.Record(m_index, [](CasterConnection& c) { c.closedByClient = true; });
                return false;
            }
        }
    }

    void Store(QByteArrayView bytes)
    {
        m_caster.Record(m_index, [&](CasterConnection& c) {
            if (m_requestDone) {
                c.afterRequest += bytes;
                return;
            }
            c.request += bytes;
            // The search covers all that was gathered so far, so a blank line split over two reads
            // is still found.
            const qsizetype end = c.request.indexOf(kBlankLine);
            if (end >= 0) {
                m_requestDone = true;
                // sizeof counts the terminating zero, hence the -1. For `GET /M HTTP/1.0`, a blank
                // line and `abc`, `end` is 15 and `length` 19, so `abc` becomes afterRequest; it
                // is copied out before the truncation drops it.
                const qsizetype length = end + qsizetype(sizeof kBlankLine) - 1;
                c.afterRequest = c.request.mid(length);
                c.request.truncate(length);
            }
        });
    }

    TestCaster& m_caster;
    const size_t m_index;
    SocketFd m_socket;
    // Stays false during an unprompted reply until a whole request has come in, and what arrives
    // until then is recorded as the request.
    bool m_requestDone = false;
    short m_revents = 0;
};

TestCaster::TestCaster(std::vector<CasterReply> replies)
    : m_replies(std::move(replies)), m_listener(BindLoopback(m_port, true, 16)), m_thread([this] { Run(); })
{
}

// m_port goes in as the wanted port and comes back as the bound one, since ListenOnIpv6Loopback
// writes it through its reference.
TestCaster::TestCaster(Ipv6Loopback where, std::vector<CasterReply> replies)
    : m_replies(std::move(replies)), m_port(where.port), m_listener(ListenOnIpv6Loopback(m_port)),
      m_thread([this] { Run(); })
{
}

TestCaster::TestCaster(std::vector<CasterReply> replies, CasterReply tableReply)
    : m_replies(std::move(replies)), m_tableReply(std::move(tableReply)),
      m_listener(BindLoopback(m_port, true, 16)), m_thread([this] { Run(); })
{
}

TestCaster::TestCaster(std::vector<CasterReply> replies, RefusedPort away)
    : m_replies(std::move(replies)), m_port(away.Port()), m_listener(away.TakeSocket())
{
    // The taken socket already holds the port, so listening on it turns refusals into connections
    // without the port ever being free for another process.
    if (::listen(m_listener.Get(), 16) != 0) {
        ADD_FAILURE() << "the refused port does not listen";
    }
    // Started only after listen, as Run polls the listener at once. It starts even when listen
    // failed, because the destructor joins it regardless.
    m_thread = std::thread([this] { Run(); });
}

TestCaster::~TestCaster()
{
    // Set before the join: Run and each Step look at it between waits of at most kPollStep, so
    // even a held-open connection ends promptly.
    m_stop = true;
    m_thread.join();
}

int TestCaster::ConnectionCount() const
{
    std::lock_guard lock(m_recordLock);
    return static_cast<int>(m_connections.size());
}

// Hands out a copy, so the caller can look at it while the session records on. An index with no
// connection yet gives an empty record.
CasterConnection TestCaster::Connection(int index) const
{
    std::lock_guard lock(m_recordLock);
    return index >= 0 && size_t(index) < m_connections.size() ? m_connections[size_t(index)]
                                                              : CasterConnection{};
}

// One entry for each accepted connection, in order of arrival; one still being read shows just
// what has come in.
QList<QByteArray> TestCaster::Requests() const
{
    std::lock_guard lock(m_recordLock);
    QList<QByteArray> requests;
    for (const CasterConnection& connection : m_connections) {
        requests.append(connection.request);
    }
    return requests;
}

qint64 TestCaster::StreamBytesSent() const
{
    std::lock_guard lock(m_recordLock);
    qint64 total = 0;
    for (const CasterConnection& connection : m_connections) {
        total += connection.streamBytesSent;
    }
    return total;
}

// Applies to the current connection and to later ones, but only to stream bytes: headers and other
// reply bytes still go out.
void TestCaster::StopStreaming()
{
    std::lock_guard lock(m_recordLock);
    m_streamingStopped = true;
}

void TestCaster::Run()
{
    while (!m_stop) {
        pollfd watched{m_listener.Get(), POLLIN, 0};
        // The timeout is what lets the loop see m_stop while no client comes.
        if (::poll(&watched, 1, static_cast<int>(kPollStep.count())) <= 0) {
            continue;
        }
        SocketFd client(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (client.Get() < 0) {
            continue;
        }
        // Each piece of a cut reply must leave at once, as its own segment.
        const int noDelay = 1;
        ::setsockopt(client.Get(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        size_t index = 0;
        {
            // The record exists before the session runs, as Store and Send reach it by this index.
            std::lock_guard lock(m_recordLock);
            index = m_connections.size();
            m_connections.emplace_back();
        }
        // Served on this same thread, so the next client waits in the listen queue until this
        // session ends. The temporary closes its socket at the end of the statement.
        Session(*this, index, std::move(client)).Serve();
    }
}

const CasterReply& TestCaster::ReplyFor(size_t connection, const QByteArray& request) const
{
    // The space after the slash limits this to the root path, so a request for a mount point does
    // not match. A table request still counts as a connection: if it comes first, the next one
    // gets the second of m_replies.
    if (m_tableReply && request.startsWith("GET / ")) {
        return *m_tableReply;
    }
    // Static because a reference to it is returned.
    static const CasterReply silence = CasterReply::Silence();
    if (m_replies.empty()) {
        return silence;
    }
    // The last reply serves all further connections: with two replies, connection 5 gets the one
    // at index 1.
    return m_replies[std::min(connection, m_replies.size() - 1)];
}

} // namespace test

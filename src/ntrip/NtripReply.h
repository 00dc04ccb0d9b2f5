#pragma once

#include <QByteArrayView>

// What a caster's reply says. "SOURCETABLE" and "Unauthorized" are looked for anywhere in what
// has been received; "OK" only in the first line, so that an error page whose body happens to
// hold the two letters is not taken for a stream. The first that matches, in this order, wins.
enum class NtripReply
{
    SourceTable,  // "SOURCETABLE"
    Unauthorized, // "Unauthorized"
    Stream,       // "OK" in the first line: ICY 200 OK, HTTP/1.0 200 OK and the like
    Other,
};

NtripReply ClassifyReply(QByteArrayView reply);

// Where the reply's first line ends (the offset after its line feed); -1 while it has not.
qsizetype FirstLineEnd(QByteArrayView reply);

// Where the stream begins in a reply accepted as a stream: after the first line of an
// "ICY 200 OK" reply, after the first empty line of an "HTTP/1.x" one. -1 while that end has
// not been received.
qsizetype StreamStart(QByteArrayView reply);

// What an "HTTP/1.x" reply's header says of its body; `header` is the reply up to the end of its
// header (or as much of it as came). Field names and these values are read without regard to case,
// as HTTP has them.
struct ReplyBody
{
    bool chunked = false;     // "Transfer-Encoding: chunked": chunk framing to take off
    bool sourceTable = false; // "Content-Type: gnss/sourcetable": NTRIP 2.0's table
};

ReplyBody ReadReplyBody(QByteArrayView header);

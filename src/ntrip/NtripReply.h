#pragma once

#include <QByteArrayView>

// What a caster's reply says, told by its status line (the reply's first line): the protocol
// ("ICY", "HTTP/1.x" or "SOURCETABLE"), a blank and a three-digit code. Words elsewhere in the reply
// say nothing of its kind: "TOKYO" in a 404 is no "OK".
enum class ReplyType
{
    SourceTable,  // SOURCETABLE 200, or an HTTP/1.x 200 whose content type is NTRIP 2.0's table
    Unauthorized, // 401: the login was refused
    Forbidden,    // 403
    NotFound,     // 404
    ServerError,  // 500 to 599
    Stream,       // ICY 200, or an HTTP/1.x 200 of any other content
    Other,        // any other code, or a first line that is no status line
};

// The type that the reply's status line gives, with or without its line end. An HTTP/1.x 200 is
// a stream here: only its header can tell a table (ClassifyReply).
ReplyType StatusType(QByteArrayView reply);

// The type of a reply whose header has come: StatusType, and an HTTP/1.x 200 that the header
// says is a table.
ReplyType ClassifyReply(QByteArrayView header);

// Where the reply's first line ends (the offset after its line feed); -1 while it has not.
qsizetype FirstLineEnd(QByteArrayView reply);

// Where the reply's header ends and its body begins: after the first empty line of an
// "HTTP/1.x" reply, after the first line of any other (a caster's ICY line and its
// SOURCETABLE line have no header lines of their own). -1 while that end has not been received.
qsizetype StreamStart(QByteArrayView reply);

// What an "HTTP/1.x" reply's header says of its body; `header` is the reply up to the end of its
// header (or as much of it as came). Field names and these values are read without regard to case,
// as HTTP has them.
struct ReplyBody
{
    bool chunked = false;     // chunked is the last of the Transfer-Encoding codings: framing to take off
    bool sourceTable = false; // "Content-Type: gnss/sourcetable": NTRIP 2.0's table
    bool folded = false;      // a header line begins with a blank: HTTP/1.1 forbids such a reply
};

ReplyBody ReadReplyBody(QByteArrayView header);

#pragma once

#include "ntrip/NtripReply.h"
#include "ntrip/TCPSocket.h"

#include <chrono>

// Reading a caster's reply into the socket's buffer. A caster may send its reply in several
// segments, and the first stream bytes in one block with the reply's header.

// How the receipt of a reply ended.
enum class ReplyReception
{
    Whole,   // a status line came, and for a stream or a table the header ended and reads
    NoReply, // nothing came within the wait
    Closed,  // the connection ended (closed by the caster, or failed) before any reply
    // A stream's or a table's header that cannot be taken: nothing of it may reach the receiver.
    HeaderTooLong, // it did not end within the socket's buffer
    HeaderTooSlow, // it was still coming when the wait ended
    HeaderCut,     // the connection ended within it
    HeaderFolded,  // a header line begins with a blank (see ReplyBody::folded)
};

struct ReceivedReply
{
    ReplyReception reception = ReplyReception::NoReply;
    // What the status line says; for a fault of the header, what it would have been.
    ReplyType type = ReplyType::Other;
    ReplyBody body;
    // Where the body begins in the socket's buffer; -1 when the header did not end.
    qsizetype bodyStart = -1;
};

// Receives the reply from its first byte into the socket's buffer (the request there is
// overwritten) until its header has ended (StreamStart), the buffer is full, the connection ends
// or `deadline` has passed, and reads it. An error reply's header need not end: its status line
// is enough, and what came of the rest is in the buffer.
ReceivedReply ReceiveReply(TCPSocket& socket, std::chrono::steady_clock::time_point deadline);

// Keeps the stream bytes that came with the reply's header, from `bodyStart` on, for the next
// recvMsg.
void KeepStreamStart(TCPSocket& socket, qsizetype bodyStart);

#pragma once

#include "ntrip/TCPSocket.h"

#include <chrono>

// Reading a caster's reply into the socket's buffer. A caster may send its first line in several
// segments, and the first stream bytes in one block with the reply's header.

// Receives the reply until its first line is whole, the buffer is full or `deadline` has passed;
// false when nothing came at all.
bool ReceiveReplyLine(TCPSocket& socket, std::chrono::steady_clock::time_point deadline);

// For a reply accepted as a stream or a table: receives until its header has ended (or the buffer
// is full, or `deadline` has passed) and returns where its body begins; -1 when the header did not
// end.
qsizetype ReceiveHeader(TCPSocket& socket, std::chrono::steady_clock::time_point deadline);

// Keeps the stream bytes that came with the reply's header, from `bodyStart` on, for the next
// recvMsg.
void KeepStreamStart(TCPSocket& socket, qsizetype bodyStart);

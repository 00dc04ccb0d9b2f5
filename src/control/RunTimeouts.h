#pragma once

#include <chrono>

// Every time limit of a run, in one value that the front end sets before the workers run and the
// run's steps read. Tests shorten them, so that nothing waits out a limit it does not test.
struct RunTimeouts
{
    // A connection to the caster not made within this long is not made; several addresses share it.
    std::chrono::milliseconds connect{std::chrono::seconds(10)};
    // A stream or a table that sends nothing for this long has gone.
    std::chrono::milliseconds receive{std::chrono::seconds(20)};
    // A caster that sent no whole reply header within this long sent none.
    std::chrono::milliseconds reply{std::chrono::seconds(20)};
    // A TLS handshake not done within this long failed.
    std::chrono::milliseconds handshake{std::chrono::seconds(10)};
    // A receiver's port that takes no byte for this long fails the chunk.
    std::chrono::milliseconds portRoom{std::chrono::seconds(5)};
    // A chunk still going out after this long means the port cannot keep up with the stream.
    std::chrono::milliseconds chunkWrite{std::chrono::seconds(20)};
    // How long a receiver may take to send a position fix before the request.
    std::chrono::milliseconds nmeaRead{std::chrono::seconds(60)};
    // A source-table reply still arriving after this long is no table (a real one takes seconds).
    std::chrono::milliseconds download{std::chrono::minutes(5)};
    // One second of the position's resend interval, and of the age past which the receiver's
    // position is too old to send again.
    std::chrono::milliseconds resendSecond{std::chrono::seconds(1)};
    // One second of the countdown to the next attempt.
    std::chrono::milliseconds countdownTick{std::chrono::seconds(1)};
    // Stop waits this long for the workers to see the closed socket and port before the front end
    // answers again.
    std::chrono::milliseconds stopPause{600};
    // The nearest stream is changed for a nearer one no more often than this.
    std::chrono::milliseconds nearestSwitch{std::chrono::minutes(10)};
};

#pragma once

#include <QtGlobal>

#include <chrono>

namespace bench {

// A client of a relay's TCP server that stops reading once it is connected, as a program that
// hangs does, until it is asked whether the server has given up on it.
class StuckClient
{
public:
    // Takes over `socket`, connected.
    explicit StuckClient(int socket) : m_socket(socket) {}
    ~StuckClient();

    StuckClient(const StuckClient&) = delete;
    StuckClient& operator=(const StuckClient&) = delete;

    enum class Fate
    {
        Dropped,   // the server closed or reset the connection
        Kept,      // all `total` bytes came: it was held on to
        Undecided, // neither by `deadline`
    };

    // Reads now what waits for it, up to the end of the connection or `total` bytes, the whole
    // stream, which it gets when it was never dropped.
    Fate ReadFate(qint64 total, std::chrono::steady_clock::time_point deadline);

private:
    int m_socket;
};

} // namespace bench

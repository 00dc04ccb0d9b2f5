#include "StuckClient.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

StuckClient::~StuckClient()
{
    close(m_socket);
}

StuckClient::Fate StuckClient::ReadFate(qint64 total, std::chrono::steady_clock::time_point deadline)
{
    qint64 received = 0;
    char chunk[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{m_socket, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return Fate::Undecided;
        }
        const ssize_t read = recv(m_socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (read == 0 || (read < 0 && errno != EAGAIN && errno != EINTR)) {
            // A server that drops a client it cannot keep up with may close or reset it.
            return Fate::Dropped;
        }
        received += std::max<ssize_t>(read, 0);
        if (received >= total) {
            // The whole stream came: the server kept it for all its slowness.
            return Fate::Kept;
        }
    }
}

} // namespace bench

/*
 * Ignores SIGPIPE process-wide, so a write to a closed socket returns EPIPE.
 */
#include "Sockets.h"

#include <csignal>

namespace platform {

bool StartSockets()
{
    return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}

} // namespace platform

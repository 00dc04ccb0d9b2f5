/*
 * Open() turns the two signals into a non-blocking descriptor, Take() reads one signal from it,
 * and the destructor closes it.
 */
#include "StopSignals.h"

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {

bool StopSignals::Open()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked first, since an unblocked signal would be delivered the usual way instead of waiting
    // for the descriptor.
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
        return false;
    }
    m_fd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    return m_fd >= 0;
}

StopSignals::~StopSignals()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

int StopSignals::Take()
{
    signalfd_siginfo info{};
    if (m_fd < 0 || read(m_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
        return 0;
    }
    return static_cast<int>(info.ssi_signo);
}

} // namespace platform

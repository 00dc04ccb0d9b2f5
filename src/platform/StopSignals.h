#pragma once

namespace platform {

// SIGINT and SIGTERM as a descriptor to read, so that a stop asked for by the system is handled
// by the event loop like any other event, and no thread is interrupted in a call.
class StopSignals
{
public:
    // Blocks both signals in the calling thread and every thread it starts afterwards; call it
    // before the first thread starts. False when they cannot be taken.
    bool Open();
    ~StopSignals();

    // Readable once a signal is waiting; -1 before Open().
    int Descriptor() const { return m_fd; }
    // The signal waiting (SIGINT or SIGTERM), taken; 0 when none is.
    int Take();

private:
    int m_fd = -1;
};

} // namespace platform

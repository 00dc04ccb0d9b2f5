/*
 * Maps each run state to a fixed English name, a string literal that the caller need not free.
 */
#include "RunState.h"

const char* RunStateName(RunState state)
{
    switch (state) {
    case RunState::Idle:
        return "idle";
    case RunState::LookingUp:
        return "looking up";
    case RunState::Connecting:
        return "connecting";
    case RunState::Asking:
        return "asking";
    case RunState::WaitingForPosition:
        return "waiting for the position";
    case RunState::Streaming:
        return "streaming";
    case RunState::DownloadingTable:
        return "downloading the table";
    case RunState::CountingDown:
        return "counting down";
    case RunState::Stopping:
        return "stopping";
    }
    // Reached only by a value outside the enumeration; the caller then gets an empty string, not
    // null.
    return "";
}

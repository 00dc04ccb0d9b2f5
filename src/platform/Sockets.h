#pragma once

namespace platform {

// Prepares the process for its sockets: a send to a caster that has gone must fail, not end the
// program, so SIGPIPE is ignored. False when that cannot be arranged.
bool StartSockets();

} // namespace platform

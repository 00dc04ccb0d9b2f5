#pragma once

#include <sys/types.h>

namespace test {

// The write system calls of any kind that thread `tid` of this process has made so far, from the
// kernel's I/O accounting; -1 when that cannot be read.
long long ThreadWriteCalls(pid_t tid);

} // namespace test

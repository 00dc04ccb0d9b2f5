#pragma once

namespace test {

// What this process holds, as the kernel lists it under /proc/self.
// Open descriptors, sockets and pipes included; the one that the listing itself opens is not
// counted.
int OpenDescriptors();
int Threads();
// A field of the kernel's status of the process in KiB ("VmRSS" resident, "VmHWM" its peak), or
// -1 when it is not there; of another process when `pid` is given.
long long StatusKiB(const char* field, long long pid = 0);

} // namespace test

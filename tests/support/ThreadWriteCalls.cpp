/*
 * Scans one thread's io file under /proc as pairs of name and number until the syscw field turns
 * up.
 */
#include "ThreadWriteCalls.h"

#include <fstream>
#include <string>

namespace test {

long long ThreadWriteCalls(pid_t tid)
{
    std::ifstream io("/proc/self/task/" + std::to_string(tid) + "/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value) {
        if (field == "syscw:") {
            return value;
        }
    }
    return -1;
}

} // namespace test

#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace test {

// A server or program started by a test that dies would be left running: it gets SIGTERM as soon
// as the test's process ends.
inline void EndWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace test

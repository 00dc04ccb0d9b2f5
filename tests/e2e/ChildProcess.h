#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace test {

// Starts a server or the program for a test. Were the test to die, it would be left running:
// setpriv has it sent SIGTERM as soon as the test's process ends, then runs it in its own place
// (same process, so its exit code and signals stay the test's to see). A modifier of the child
// process would do the same from Qt, but makes ThreadSanitizer end the test.
inline void StartEndingWithTheTest(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(
        QStringLiteral("setpriv"),
        QStringList{QStringLiteral("--pdeathsig"), QStringLiteral("TERM"), QStringLiteral("--"), program} +
            arguments);
}

// Asks a started process to end, and ends it when it does not within `waitMs`.
inline void EndProcess(QProcess& process, int waitMs = 20000)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(waitMs);
    }
}

} // namespace test

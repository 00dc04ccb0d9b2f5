#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace test {

// How long a test waits for one of its processes to start, answer or end.
inline constexpr int kProcessWaitMs = 20000;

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

// Starts a server that tells on its standard output, once it listens, where it does (a display
// number, a bus address), and returns that first line trimmed; empty when it did not start or
// said nothing in time.
inline QString StartServer(QProcess& process, const QString& program, const QStringList& arguments)
{
    StartEndingWithTheTest(process, program, arguments);
    if (!process.waitForStarted(kProcessWaitMs)) {
        return {};
    }
    while (!process.canReadLine() && process.waitForReadyRead(kProcessWaitMs)) {
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// Asks a started process to end, and ends it when it does not in time.
inline void EndProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(kProcessWaitMs)) {
        process.kill();
        process.waitForFinished(kProcessWaitMs);
    }
}

} // namespace test

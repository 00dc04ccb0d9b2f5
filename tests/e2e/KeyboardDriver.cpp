/*
 * Runs a program on a virtual X server and sends it input through short-lived xdotool processes,
 * one per call. The constructor brings up the server and stores its display name, which every
 * later child process gets as DISPLAY. Start must come before Focus, and Focus before Keys or
 * Type, since those two name no window and reach whichever has the focus.
 */
#include "KeyboardDriver.h"

#include "ChildProcess.h"

#include <QProcessEnvironment>

namespace test {

namespace {

// This machine's environment, on the server's display.
QProcessEnvironment OnDisplay(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces any inherited DISPLAY, so xdotool cannot act on the desktop the test was started
    // from.
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

} // namespace

KeyboardDriver::KeyboardDriver()
{
    // What the program says on its way (a sanitizer's report above all) goes into the test's log.
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -displayfd 1: the server takes a free display and writes its number to standard output.
    const QString number = StartServer(
        m_server, QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
         QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!number.isEmpty()) {
        // Number "99" becomes ":99"; without a number the name stays empty, which IsReady()
        // reports as false.
        m_display = QLatin1Char(':') + number;
    }
}

KeyboardDriver::~KeyboardDriver()
{
    // The program is a client of the server, so it ends first; otherwise it would lose its display
    // while still running.
    EndProcess(m_program);
    EndProcess(m_server);
}

bool KeyboardDriver::Start(const QString& program, const QString& directory, QProcessEnvironment environment)
{
    // Set after the caller's values, so these two win over any the caller passed.
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_program.setProcessEnvironment(environment);
    m_program.setWorkingDirectory(directory);
    StartEndingWithTheTest(m_program, program, {});
    return m_program.waitForStarted(kProcessWaitMs);
}

bool KeyboardDriver::Focus(const QString& title, std::chrono::seconds limit)
{
    // xdotool reads the name as a regular expression; the anchors keep "Setup" from matching
    // "Setup - Options". With --sync it blocks until a match appears, so the time limit has to
    // come from the wait below.
    const QStringList search = {QStringLiteral("search"), QStringLiteral("--sync"),
                                QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QLatin1Char('^') + title + QLatin1Char('$')};
    QProcess finder;
    finder.setProcessEnvironment(OnDisplay(m_display));
    finder.start(QStringLiteral("xdotool"), search);
    if (!finder.waitForFinished(static_cast<int>(std::chrono::milliseconds(limit).count()))) {
        finder.kill();
        finder.waitForFinished();
        return false;
    }
    const QString windows = QString::fromUtf8(finder.readAllStandardOutput()).trimmed();
    if (windows.isEmpty()) {
        return false;
    }
    // One window id comes per line; with several matches, "111\n222" selects 222.
    m_window = windows.split(QLatin1Char('\n')).last();
    return Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
}

bool KeyboardDriver::Keys(const QStringList& keys)
{
    return Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
                   keys);
}

bool KeyboardDriver::Type(const QString& text)
{
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool KeyboardDriver::StillRunning(std::chrono::milliseconds wait)
{
    return !m_program.waitForFinished(static_cast<int>(wait.count()));
}

int KeyboardDriver::ExitCode() const
{
    // After a crash exitCode() holds no meaningful value, hence the check of the exit status
    // first.
    return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
}

bool KeyboardDriver::Xdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(OnDisplay(m_display));
    xdotool.start(QStringLiteral("xdotool"), arguments);
    // A timeout and a nonzero exit code both give false.
    return xdotool.waitForFinished(kProcessWaitMs) && xdotool.exitCode() == 0;
}

} // namespace test

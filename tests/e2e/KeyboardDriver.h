#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace test {

// A virtual X server of its own, with the real program on it driven by the keyboard alone, as a
// user without a mouse drives it: xdotool types into the window that has the focus.
class KeyboardDriver
{
public:
    KeyboardDriver();
    ~KeyboardDriver();

    KeyboardDriver(const KeyboardDriver&) = delete;
    KeyboardDriver& operator=(const KeyboardDriver&) = delete;

    // False when Xvfb cannot be started.
    bool IsReady() const { return !m_display.isEmpty(); }

    // Starts `program` in `directory` on the server, with `environment` besides the display.
    bool Start(const QString& program, const QString& directory, QProcessEnvironment environment);
    // Waits until a window of this title is shown and gives it the focus.
    bool Focus(const QString& title, std::chrono::seconds limit = std::chrono::seconds(20));
    // Presses keys in xdotool's names ("Tab", "space", "Return", "ctrl+a").
    bool Keys(const QStringList& keys);
    // Types text as keystrokes.
    bool Type(const QString& text);
    // Whether the program still runs after `wait`.
    bool StillRunning(std::chrono::milliseconds wait);
    // The ended program's exit code; -1 when it crashed or was killed.
    int ExitCode() const;

private:
    bool Xdotool(const QStringList& arguments);

    QProcess m_server;
    QProcess m_program;
    QString m_display;
    QString m_window;
};

} // namespace test

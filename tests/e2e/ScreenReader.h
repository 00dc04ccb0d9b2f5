#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace test {

// One object of a window as a screen reader finds it.
struct AccessibleObject
{
    QString role; // the accessibility bus's role name: "push button", "label", "combo box", ...
    QString name;
    QString text; // what an object with a text holds, such as a pick list's edit field
    std::vector<AccessibleObject> children;
};

// Reads the program's windows as a screen reader does, through an accessibility bus of its own:
// a private session bus with the accessibility bus launcher on it. A test reads what the user
// sees and hears, not what a test hook says. The bus is read by a script in a process of its own
// (read_window.py), so that no D-Bus library runs in the test's process.
class ScreenReader
{
public:
    ScreenReader();
    ~ScreenReader();

    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // False when the buses cannot be started.
    bool IsReady() const { return m_ready; }

    // What a program needs in its environment to show itself to this reader.
    void AddTo(QProcessEnvironment& environment) const;

    // The program's shown window of this title as it stands now; none while there is none.
    std::optional<AccessibleObject> Window(const QString& title) const;

    // Starts hearing what the programs announce, as a screen reader that is told of every changed
    // name; false when the listener did not come up. The programs learn of it as they would of a
    // screen reader started after them.
    bool Listen();
    // Each object whose changed name was announced since Listen(), its role and its name as read
    // when the announcement came; in their order.
    std::vector<AccessibleObject> Announcements();

private:
    QTemporaryDir m_runtime;
    QProcess m_sessionBus;
    QProcess m_launcher;
    QProcess m_listener;
    std::vector<AccessibleObject> m_announcements;
    QString m_sessionAddress;
    bool m_ready = false;
};

} // namespace test

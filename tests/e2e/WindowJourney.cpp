/*
 * Puts the fixtures in place, starts the program in a prepared environment and flattens the
 * accessible tree of its main window into a view that tests can compare. A test calls Serve, then
 * StartProgram, then one of the waits. Each wait reads the window afresh until its condition holds
 * or the time is up, and Collect sorts what was read into the view's fields.
 */
#include "WindowJourney.h"

#include "WaitFor.h"

#include <optional>
#include <utility>

namespace test {
namespace {

// Walks the tree depth first and only adds to or overwrites `view`, so the caller must hand in an
// empty one.
void Collect(const AccessibleObject& object, MainWindowView& view)
{
    if (object.role == QLatin1String("label")) {
        view.labels.append(object.name);
    }
    if (object.role == QLatin1String("status bar")) {
        view.status = object.name;
        view.labels.append(object.name);
    }
    // A combo box is not descended into by recursion, so labels inside it stay out of view.labels.
    if (object.role != QLatin1String("combo box")) {
        for (const AccessibleObject& child : object.children) {
            Collect(child, view);
        }
        return;
    }
    QStringList entries;
    QString shown;
    for (const AccessibleObject& child : object.children) {
        if (child.role == QLatin1String("list")) {
            for (const AccessibleObject& entry : child.children) {
                entries.append(entry.name);
            }
        } else if (child.role == QLatin1String("text")) {
            shown = child.text;
        }
    }
    // The stream list starts with "Update source table", the network list with "All".
    if (!entries.isEmpty() && entries.front() == QLatin1String("Update source table")) {
        view.streams = entries;
        view.stream = shown;
    } else {
        // A combo box without entries lands here too, whichever list it is.
        view.networks = entries;
        view.network = shown;
    }
}

} // namespace

void WindowJourneyTest::SetUp()
{
    ASSERT_TRUE(m_receiver.IsOpen());
    ASSERT_TRUE(m_directory.LinkAllComPortsToNothing());
    // Comes after all ports were led nowhere, so that COM3 keeps the receiver's link.
    ASSERT_TRUE(m_directory.LinkComPort(3, m_receiver.SlavePath()));
    ASSERT_TRUE(m_driver.IsReady()) << "Xvfb did not start";
    ASSERT_TRUE(m_reader.IsReady()) << "the accessibility bus did not start";
}

void WindowJourneyTest::Serve(std::vector<CasterReply> replies)
{
    m_caster = std::make_unique<TestCaster>(std::move(replies));
}

void WindowJourneyTest::StartProgram(const QProcessEnvironment& environment)
{
    const QString program = m_directory.CopyProgram();
    ASSERT_FALSE(program.isEmpty());
    QProcessEnvironment started = QProcessEnvironment::systemEnvironment();
    started.insert(QStringLiteral("XDG_CONFIG_HOME"), m_directory.Path(QStringLiteral("config")));
    // The caller's variables replace those of the same name set so far; the reader's are added
    // after them.
    started.insert(environment);
    m_reader.AddTo(started);
    ASSERT_TRUE(m_driver.Start(program, m_directory.Path(), started));
    ASSERT_TRUE(m_driver.Focus(QStringLiteral("Corvane")));
}

MainWindowView WindowJourneyTest::WaitForWindow(const std::function<bool(const MainWindowView&)>& holds,
                                                std::chrono::milliseconds limit)
{
    MainWindowView view;
    WaitFor(
        [&] {
            // Without this reset the labels of successive readings would pile up. With no window,
            // `holds` judges an empty view.
            view = {};
            if (const std::optional<AccessibleObject> window = m_reader.Window(QStringLiteral("Corvane"))) {
                Collect(*window, view);
            }
            return holds(view);
        },
        limit);
    // Running out of time is no failure here: the test must check the view it gets.
    return view;
}

MainWindowView WindowJourneyTest::WaitForStatus(const QString& status)
{
    return WaitForWindow([&](const MainWindowView& view) { return view.status == status; });
}

} // namespace test

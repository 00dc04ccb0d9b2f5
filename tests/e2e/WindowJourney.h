#pragma once

#include "KeyboardDriver.h"
#include "PtyPair.h"
#include "ScreenReader.h"
#include "TempProgramDir.h"
#include "TestCaster.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace test {

// How long the journeys wait for the screen to show what they expect.
constexpr auto kScreenLimit = std::chrono::seconds(30);

// The main window as a screen reader finds it.
struct MainWindowView
{
    QStringList labels;   // every label's text, the status line among them
    QString status;       // the status line, which a screen reader finds as the status bar
    QStringList networks; // the network list's entries
    QStringList streams;  // the stream list's entries
    QString network;      // what each list shows
    QString stream;
};

// The real program copied into a program directory of its own, started on a virtual X server,
// driven by the keyboard and read by a screen reader, against a test caster and, on COM3, a
// pseudo-terminal receiver; the other COMn lead nowhere.
class WindowJourneyTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // Starts the caster's thread. A ThreadSanitizer build ends a test process that starts a thread
    // after it has started a process while it had threads: serve before starting the program.
    void Serve(std::vector<CasterReply> replies);

    // Starts the program, with `environment` besides this process's own, and waits for its
    // window, where the Broadcaster button has the focus.
    void StartProgram(const QProcessEnvironment& environment = {});

    // The main window as the screen reader finds it once `holds` is true of it, or as it last
    // found it when that does not come within `limit`.
    MainWindowView WaitForWindow(const std::function<bool(const MainWindowView&)>& holds,
                                 std::chrono::milliseconds limit = kScreenLimit);
    MainWindowView WaitForStatus(const QString& status);

    TempProgramDir m_directory;
    PtyPair m_receiver;
    std::unique_ptr<TestCaster> m_caster;
    ScreenReader m_reader;
    // Ends the program before the reader's buses go.
    KeyboardDriver m_driver;
};

} // namespace test

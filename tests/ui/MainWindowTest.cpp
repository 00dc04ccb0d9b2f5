/*
 * Drives the main window with mouse clicks, key presses and posted messages, then reads back its
 * controls, status text, progress bar and settings file. Settings are changed on the engine before
 * START is clicked, and the outcome is checked on the window and the engine. Several tests set the
 * output to -1, so that a run stays up with no worker changing the window while they look at it.
 */
#include "ComboEntries.h"
#include "ControllerFixture.h"
#include "WaitFor.h"
#include "control/Messages.h"
#include "platform/PostedMessage.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;
using test::Entries;

namespace {

// The controls that a run locks together. IDC_STOP is left out because it has to stay enabled both
// during a run and while idle.
constexpr int kRunControls[] = {IDC_NETWORK, IDC_STREAM,      IDC_SOURCETABLE,
                                IDC_START,   IDC_BROADCASTER, IDC_SETTINGS};

class MainWindowTest : public test::ControllerFixture
{
protected:
    void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }

    void ExpectRunControlsEnabled(bool enabled)
    {
        for (const int id : kRunControls) {
            EXPECT_EQ(Enabled(id), enabled) << "control " << id;
        }
        EXPECT_TRUE(Enabled(IDC_STOP));
    }
};

TEST_F(MainWindowTest, StartsWithoutFilesAskingForACaster)
{
    EXPECT_EQ(Text(IDC_STATUS), "Choose a caster in Broadcaster, then press START.");
    EXPECT_EQ(Text(IDC_BYTES), "0");
    EXPECT_EQ(m_dlg->m_progress->value(), 0);
    EXPECT_EQ(m_dlg->m_progress->maximum(), 5000);
    EXPECT_EQ(Entries(Combo(IDC_NETWORK)), QStringList{"All"});
    EXPECT_EQ(Entries(Combo(IDC_STREAM)), QStringList{"Update source table"});
    // Each list has one entry but none is picked: -1 is Qt's index for no selection, while 0 would
    // be that entry.
    EXPECT_EQ(Combo(IDC_NETWORK)->currentIndex(), -1);
    EXPECT_EQ(Combo(IDC_STREAM)->currentIndex(), -1);
    ExpectRunControlsEnabled(true);
    EXPECT_EQ(m_dlg->windowTitle(), "Corvane");
}

TEST_F(MainWindowTest, TabOrderFollowsTheTemplate)
{
    const int order[] = {IDC_BROADCASTER, IDC_SETTINGS, IDC_START,  IDC_STOP,
                         IDC_SOURCETABLE, IDC_STREAM,   IDC_NETWORK};
    QWidget* widget = m_dlg->GetDlgItem(order[0]);
    for (size_t i = 1; i < std::size(order); ++i) {
        QWidget* next = widget->nextInFocusChain();
        // An editable pick list's line edit sits in the chain behind its combo box.
        while (next->parentWidget() == widget) {
            next = next->nextInFocusChain();
        }
        EXPECT_EQ(next, m_dlg->GetDlgItem(order[i])) << "after control " << order[i - 1];
        // The focus chain also holds widgets that take no focus, so one standing between two of
        // these controls fails the check unless it is a child of the first.
        widget = next;
    }
}

TEST_F(MainWindowTest, StartDisablesAllButStopAndStopEnablesThemAgain)
{
    // Nothing waits between click and check, so the controls must have switched by the time the
    // click returns.
    Click(IDC_START);
    ExpectRunControlsEnabled(false);
    Click(IDC_STOP);
    ExpectRunControlsEnabled(true);
    EXPECT_EQ(Text(IDC_STATUS), "Adjust Settings or press START.");
}

TEST_F(MainWindowTest, StopAllMessageEnablesControlsAndKeepsTheErrorText)
{
    ChangeSettings(m_dlg->Engine(),
                   [&](SettingsValues& s) { s.output = -1; }); // no worker writes the status meanwhile
    Click(IDC_START);
    // Counters are filled by hand and shown on the window first, so that the zeros checked below
    // prove a reset and not merely a fresh window.
    test::Inside(m_dlg->Engine()).m_nTotalBytes = 12345;
    test::Inside(m_dlg->Engine()).m_nProgressPos = 2345;
    m_dlg->Engine().OnUpdateProgress();
    m_dlg->Engine().SetStatus("ERROR: Connection to Server failed.");
    platform::Post(m_dlg->Engine().Messages(), WM_REFRESH_VIEW, m_dlg->Engine().CurrentRun());
    platform::Post(m_dlg->Engine().Messages(), WM_STOP_ALL, m_dlg->Engine().CurrentRun());

    // The stop comes by message and not by click, so the test waits for START to be enabled before
    // it checks the rest. A click on STOP would have replaced the error with the idle text.
    ASSERT_TRUE(test::WaitFor([&] { return Enabled(IDC_START); }));
    ExpectRunControlsEnabled(true);
    EXPECT_EQ(Text(IDC_STATUS), "ERROR: Connection to Server failed.");
    EXPECT_EQ(Text(IDC_BYTES), "0");
    EXPECT_EQ(m_dlg->m_progress->value(), 0);
    EXPECT_EQ(m_dlg->Engine().ReceivedBytes(), 0);
}

TEST_F(MainWindowTest, StopWhileIdlePausesThenShowsTheIdleText)
{
    m_dlg->Engine().SetStatus("something else");
    QElapsedTimer clock;
    clock.start();
    Click(IDC_STOP);
    // The click itself has to take the 600 ms, as the clock is read right after it returns.
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_EQ(Text(IDC_STATUS), "Adjust Settings or press START.");
    EXPECT_EQ(Text(IDC_BYTES), "0");
    ExpectRunControlsEnabled(true);
}

TEST_F(MainWindowTest, UnknownOutputModeLeavesTheRunWaitingForStop)
{
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.output = -1; });
    Click(IDC_START);
    // Handling events for a while gives anything queued by START the chance to end the run before
    // the controls are checked.
    test::HandleEventsFor(std::chrono::milliseconds(100));
    ExpectRunControlsEnabled(false);
    Click(IDC_STOP);
    ExpectRunControlsEnabled(true);
}

// "No stream" is the first entry or no selection at all: either asks for the source table, and
// nothing of a position wanted by an earlier stream stays behind.
class NoStreamSelectedTest : public MainWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(NoStreamSelectedTest, StartAsksForTheSourceTableWithoutAPosition)
{
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
        s.output = -1;
        s.mountPoint = "MP1";
    });
    // Set by hand, like the mount point above, so that both checks below fail unless START clears
    // what was left.
    RunEngineInside::NeedsPosition(m_dlg->Engine()) = true;
    Combo(IDC_STREAM)->setCurrentIndex(GetParam());
    Click(IDC_START);
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, "");
    EXPECT_FALSE(m_dlg->Engine().NeedsPosition());
    Click(IDC_STOP);
}

// Index 0 is the "Update source table" entry and -1 is no selection. The cases are named in words
// because googletest allows no minus sign in a test name.
INSTANTIATE_TEST_SUITE_P(Selections, NoStreamSelectedTest, ::testing::Values(0, -1),
                         [](const auto& info) { return info.param == 0 ? "FirstEntry" : "NoSelection"; });

TEST_F(MainWindowTest, UnusableCasterTextShowsTheServerErrorAndStops)
{
    // Brackets are the form for an IPv6 address, but here they hold a host name. The start is
    // refused within the click: no STOP is needed and the run number is 0.
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.hostPort = "[caster.invalid]:2101"; });
    Click(IDC_START);
    EXPECT_EQ(Text(IDC_STATUS), "ERROR: Adjust Server Settings.");
    ExpectRunControlsEnabled(true);
    EXPECT_EQ(m_dlg->Engine().CurrentRun(), 0u);
}

TEST_F(MainWindowTest, EscapeClosesWithoutSavingAndCloseButtonAccepts)
{
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), QDialog::Rejected);
    // Escape has to be tried first, since the close further down writes the file.
    EXPECT_TRUE(ReadFile("Corvane.ini").isEmpty()) << "cancel writes nothing";

    m_dlg->show();
    // A plain QDialog rejects when closed, so the Accepted result below shows that this window
    // treats closing as OK.
    m_dlg->close();
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(ReadFile("Corvane.ini").startsWith("[NtripCaster]\n"))
        << "closing with OK writes the settings";
}

} // namespace

#include "ControllerFixture.h"
#include "WaitFor.h"
#include "control/Messages.h"
#include "platform/PostedMessage.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

class StoppedRunTest : public test::ControllerFixture
{
protected:
    // The messages the workers handled, in order.
    std::vector<int> Handled() const { return m_recorder.WorkerMessages(); }
};

TEST_F(StoppedRunTest, MessagesOfAStoppedRunDoNothingInTheNextRun)
{
    ChangeSettings(m_dlg->Engine(),
                   [&](SettingsValues& s) { s.output = -1; }); // Start then posts nothing of its own
    Button(ui::IDC_START)->click();
    const RunId stopped = m_dlg->Engine().CurrentRun();
    Button(ui::IDC_STOP)->click();
    Button(ui::IDC_START)->click();
    const RunId current = m_dlg->Engine().CurrentRun();
    ASSERT_NE(stopped, current);

    // Everything the stopped run might still have queued, to the workers and to the window.
    for (const int message :
         {WM_CONNECT_SERVER, WM_SEND_REQUEST, WM_RECEIVE_SOURCETABLE, WM_READ_NMEA, WM_SEND_NMEA}) {
        platform::Post(test::Inside(m_dlg->Engine()).m_pInThread.get(), message, stopped);
    }
    for (const int message : {WM_OPEN_PORT, WM_RECEIVE_DATA, WM_DISPATCH_DATA, WM_WRITE_PORT, WM_NO_OUTPUT}) {
        platform::Post(test::Inside(m_dlg->Engine()).m_pOutThread.get(), message, stopped);
    }
    m_dlg->Engine().SetStatus("running");
    for (const int message : {WM_STOP_ALL, WM_START_RECONNECT_TIMER, WM_LOAD_SOURCETABLE}) {
        platform::Post(m_dlg->Engine().Messages(), message, stopped);
    }
    // A message of the current run behind them is handled; then every queue has been handled up
    // to here, the window's last, with whatever the workers posted to it.
    platform::Post(test::Inside(m_dlg->Engine()).m_pInThread.get(), WM_SEND_NMEA, current);
    test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pInThread.get());
    test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pOutThread.get());
    test::HandlePostedEvents(m_dlg->Engine().Messages());

    EXPECT_EQ(Handled(), std::vector<int>{WM_SEND_NMEA});
    EXPECT_FALSE(Enabled(ui::IDC_START)) << "a stale stop-all ended the current run";
    EXPECT_FALSE(m_dlg->Engine().IsCountingDown());
    EXPECT_EQ(m_dlg->Engine().CurrentRun(), current);
}

// A receive that was queued before its connection closed (a failed position send closes it and
// counts down to the next attempt) leaves the run to what the close chose.
TEST_F(StoppedRunTest, ReceiveQueuedBehindTheConnectionsCloseLeavesTheRun)
{
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.output = 1; });
    const RunId run = m_dlg->BeginRun();
    platform::Post(test::Inside(m_dlg->Engine()).m_pOutThread.get(), WM_RECEIVE_DATA, run);
    test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pOutThread.get());
    test::HandlePostedEvents(m_dlg->Engine().Messages());
    EXPECT_EQ(Handled(), std::vector<int>{WM_RECEIVE_DATA});
    EXPECT_EQ(m_dlg->Engine().CurrentRun(), run) << "the receive ended the run";
}

TEST_F(StoppedRunTest, MessagesPostedWhileIdleAreDropped)
{
    platform::Post(test::Inside(m_dlg->Engine()).m_pInThread.get(), WM_CONNECT_SERVER, 0);
    platform::Post(m_dlg->Engine().Messages(), WM_START_RECONNECT_TIMER, 0);
    test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pInThread.get());
    test::HandlePostedEvents(m_dlg->Engine().Messages());
    EXPECT_TRUE(Handled().empty());
    EXPECT_FALSE(m_dlg->Engine().IsCountingDown());
}

TEST_F(StoppedRunTest, StopEndsACountdownAndItsQueuedAttempt)
{
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.seconds = 0; });
    m_dlg->Engine().ResetReconnectCounters();
    const RunId run = m_dlg->BeginRun();
    platform::Post(m_dlg->Engine().Messages(), WM_START_RECONNECT_TIMER, run);
    // The message alone: a run of the event loop here would also take the window's first paint,
    // which a loaded machine can stretch past the first tick, and with no seconds to count that
    // tick posts the attempt and ends the countdown before Stop comes.
    QCoreApplication::sendPostedEvents(m_dlg->Engine().Messages(), WM_START_RECONNECT_TIMER);
    ASSERT_TRUE(m_dlg->Engine().IsCountingDown());
    m_dlg->Engine().OnStopAll();
    // Gone from the event loop as well, so no tick can come however late the loop runs.
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(m_dlg->Engine().Messages()).isEmpty());
    test::HandlePostedEvents(m_dlg->Engine().Messages());
    test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pInThread.get());
    EXPECT_FALSE(m_dlg->Engine().IsCountingDown());
    EXPECT_TRUE(Handled().empty());
}

} // namespace

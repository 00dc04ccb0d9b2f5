#include "CaseName.h"
#include "ControllerFixture.h"
#include "WaitFor.h"
#include "control/Messages.h"
#include "platform/PostedMessage.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace std::chrono_literals;

namespace {

class ReconnectCountdownFixture : public test::ControllerFixture
{
protected:
    void UseSeconds(uint32_t seconds)
    {
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.seconds = seconds; });
        m_dlg->Engine().ResetReconnectCounters();
        m_run = m_dlg->BeginRun();
    }

    // What the status line showed whenever a connection attempt reached the network worker.
    QStringList ShownAtConnect() const
    {
        QStringList shown;
        for (const test::HandledMessage& handled : m_recorder.Entries(test::Handler::InThread)) {
            if (handled.message == WM_CONNECT_SERVER) {
                shown << handled.status;
            }
        }
        return shown;
    }

    RunId m_run = 0;
};

// Each row: the seconds setting, and the statuses of its ticks; the last one posts the attempt.
struct CountdownCase
{
    const char* name;
    uint32_t seconds;
    QStringList ticks;
};

void PrintTo(const CountdownCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReconnectCountdownTest : public ReconnectCountdownFixture,
                               public ::testing::WithParamInterface<CountdownCase>
{
};

TEST_P(ReconnectCountdownTest, ShowsEachSecondAndConnectsAtTheLastTick)
{
    const CountdownCase& c = GetParam();
    UseSeconds(c.seconds);
    for (qsizetype tick = 0; tick < c.ticks.size(); ++tick) {
        m_dlg->Engine().OnTimer(1);
        EXPECT_EQ(Text(ui::IDC_STATUS), c.ticks[tick]);
        if (tick + 1 < c.ticks.size()) {
            test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pInThread.get());
            EXPECT_TRUE(ShownAtConnect().isEmpty()) << "attempt posted at tick " << tick;
        }
    }
    ASSERT_TRUE(test::WaitFor([&] { return !ShownAtConnect().isEmpty(); }));
    EXPECT_EQ(ShownAtConnect(), QStringList{c.ticks.last()});
    EXPECT_EQ(m_dlg->Engine().Countdown(), static_cast<int32_t>(c.seconds))
        << "the next countdown starts in full";
}

INSTANTIATE_TEST_SUITE_P(Seconds, ReconnectCountdownTest,
                         ::testing::Values(CountdownCase{"ThreeSeconds",
                                                         3,
                                                         {"Reconnect in 3 seconds", "Reconnect in 2 seconds",
                                                          "Reconnect in 1 second"}},
                                           CountdownCase{"ZeroSeconds", 0, {"Reconnect in 0 seconds"}}),
                         test::CaseName());

using ReconnectTimerTest = ReconnectCountdownFixture;

TEST_F(ReconnectTimerTest, TicksOnceASecondUntilTheAttemptIsPosted)
{
    UseSeconds(2);
    platform::Post(m_dlg->Engine().Messages(), WM_START_RECONNECT_TIMER, m_run);
    // The message alone, so that the timer is seen before its first tick however slow the machine.
    QCoreApplication::sendPostedEvents(m_dlg->Engine().Messages(), WM_START_RECONNECT_TIMER);
    ASSERT_TRUE(m_dlg->Engine().IsCountingDown());
    // The period as the event loop holds it. A stopwatch would measure the machine's load, and
    // a coarse timer may fire each tick up to 5% early.
    const QList<QAbstractEventDispatcher::TimerInfo> timers =
        QAbstractEventDispatcher::instance()->registeredTimers(m_dlg->Engine().Messages());
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.front().interval, 1000);

    // The attempt comes with the second tick, however late the ticks come.
    ASSERT_TRUE(test::WaitFor([&] { return !ShownAtConnect().isEmpty(); }, 60s));
    EXPECT_EQ(ShownAtConnect(), QStringList{"Reconnect in 1 second"});
    EXPECT_FALSE(m_dlg->Engine().IsCountingDown());
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(m_dlg->Engine().Messages()).isEmpty())
        << "the timer went on after the attempt was posted";
    test::HandlePostedEvents(m_dlg->Engine().Messages());
    test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pInThread.get());
    EXPECT_EQ(ShownAtConnect().size(), 1);
}

} // namespace

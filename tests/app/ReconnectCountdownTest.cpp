#include "ControllerFixture.h"
#include "WaitFor.h"
#include "app/Messages.h"
#include "platform/PostedMessage.h"
#include "ui/MainWindowTemplate.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Each row: the seconds setting, and the statuses shown up to the tick that posts the attempt.
struct CountdownCase
{
    const char* name;
    uint32_t seconds;
    QStringList shown;
};

void PrintTo(const CountdownCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReconnectCountdownTest : public test::ControllerFixture,
                               public ::testing::WithParamInterface<CountdownCase>
{
};

TEST_P(ReconnectCountdownTest, ShowsEachSecondAndConnectsAtTheLastTick)
{
    const CountdownCase& c = GetParam();
    m_dlg->m_dlgBroadcaster.m_nSeconds = c.seconds;
    m_dlg->ResetReconnectCounters();

    // What the status line showed when each connection attempt reached the network worker.
    std::mutex mutex;
    QStringList shownAtConnect;
    std::atomic<int> connects{0};
    m_dlg->m_pInThread->SetTrace([&](int message) {
        if (message == WM_CONNECT_SERVER) {
            std::lock_guard lock(mutex);
            shownAtConnect << m_dlg->Status();
            ++connects;
        }
    });

    QStringList shown;
    auto* status = qobject_cast<QLabel*>(m_dlg->GetDlgItem(ui::IDC_STATUS));
    const RunId run = m_dlg->m_runControl.Begin();
    platform::Post(m_dlg.get(), WM_START_RECONNECT_TIMER, run);

    ASSERT_TRUE(test::WaitFor(
        [&] {
            if (shown.isEmpty() || shown.last() != status->text()) {
                if (status->text().startsWith("Reconnect")) {
                    shown << status->text();
                }
            }
            return connects > 0 && !m_dlg->IsCountingDown();
        },
        std::chrono::seconds(c.seconds + 5)));

    EXPECT_EQ(shown, c.shown);
    std::lock_guard lock(mutex);
    EXPECT_EQ(shownAtConnect, QStringList{c.shown.last()});
    EXPECT_EQ(m_dlg->m_nCountdown, static_cast<int32_t>(c.seconds));
    test::HandleEventsFor(1200ms);
    EXPECT_EQ(connects, 1) << "the timer goes on after the attempt was posted";
}

INSTANTIATE_TEST_SUITE_P(Seconds, ReconnectCountdownTest,
                         ::testing::Values(CountdownCase{"ThreeSeconds",
                                                         3,
                                                         {"Reconnect in 3 seconds", "Reconnect in 2 seconds",
                                                          "Reconnect in 1 seconds"}},
                                           CountdownCase{"ZeroSeconds", 0, {"Reconnect in 0 seconds"}}),
                         [](const ::testing::TestParamInfo<CountdownCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

#include "CaseName.h"
#include "RunFixture.h"
#include "ToolTipText.h"
#include "WaitFor.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using platform::HostLookupResult;
using test::CasterReply;

namespace {

constexpr char kCasterName[] = "caster.example";

HostLookupResult NotFound()
{
    HostLookupResult result;
    result.outcome = HostLookupResult::Outcome::NameNotFound;
    result.reason = QStringLiteral("Name or service not known");
    return result;
}

HostLookupResult Found(const char* address)
{
    HostLookupResult result;
    result.outcome = HostLookupResult::Outcome::Found;
    result.addresses.push_back(platform::NumericAddress(address).value());
    return result;
}

// The caster's name goes through a look-up of the test's, which answers each attempt in turn
// (the last answer repeating) and notes the names it was asked for.
class CasterLookupTest : public test::RunFixture
{
protected:
    void Answer(std::vector<HostLookupResult> answers)
    {
        m_dlg->Engine().SetHostLookup([this, answers = std::move(answers)](const QByteArray& name) {
            std::lock_guard lock(m_lock);
            m_asked.push_back(name);
            return answers[std::min(m_asked.size(), answers.size()) - 1];
        });
    }
    std::vector<QByteArray> Asked() const
    {
        std::lock_guard lock(m_lock);
        return m_asked;
    }
    void NameTheCaster(quint16 port)
    {
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
            s.hostPort = QStringLiteral("%1:%2").arg(kCasterName).arg(port);
        });
    }
    // Inside a reconnect cycle with no pause, so that a failure that may pass is tried again.
    void InsideAReconnectCycle()
    {
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
            s.attempts = 3;
            s.seconds = 0;
        });
        m_dlg->Engine().ResetReconnectCounters();
        test::Inside(m_dlg->Engine()).m_nAttemptsLeft = 2;
    }
    QString StatusDetail() const { return test::ToolTipText(m_dlg->GetDlgItem(ui::IDC_STATUS)); }

    mutable std::mutex m_lock;
    std::vector<QByteArray> m_asked; // under m_lock
};

// As a refused connection: the first attempt of a run ends it, whatever the attempts.
TEST_F(CasterLookupTest, NameNotFoundEndsTheFirstAttemptWithItsText)
{
    Answer({NotFound()});
    NameTheCaster(2101);
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.attempts = 3; });
    m_dlg->Engine().ResetReconnectCounters();
    StartChain("MP1");
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(m_dlg->Engine().Status(), kCasterNameNotFound);
    EXPECT_EQ(StatusDetail(), QStringLiteral("caster.example: Name or service not known"));
    EXPECT_EQ(Asked(), std::vector<QByteArray>{kCasterName});
    EXPECT_EQ(Count(WM_START_RECONNECT_TIMER), 0);
    EXPECT_EQ(Count(WM_SEND_REQUEST), 0);
}

// Each attempt looks the name up again: a name that the network does not know yet, or a caster
// that has moved, is reached on a later attempt.
struct LaterAttemptCase
{
    const char* name;
    bool firstNotFound; // else the first answer is an address where nothing listens
    QString firstStatus;

    friend void PrintTo(const LaterAttemptCase& c, std::ostream* os) { *os << c.name; }
};

class LaterAttemptTest : public CasterLookupTest, public ::testing::WithParamInterface<LaterAttemptCase>
{
};

TEST_P(LaterAttemptTest, TheNextAttemptLooksTheNameUpAgain)
{
    const LaterAttemptCase& c = GetParam();
    CasterReply stream = CasterReply::Stream(test::kStreamReply, 5000);
    stream.holdOpen = true;
    StartCaster({stream});
    // 127.0.0.2 is loopback too, but the caster listens on 127.0.0.1 alone.
    Answer({c.firstNotFound ? NotFound() : Found("127.0.0.2"), Found("127.0.0.1")});
    NameTheCaster(m_caster->Port());
    InsideAReconnectCycle();
    StartChain("MP1");
    ASSERT_TRUE(WaitUntil([&] {
        return m_caster->StreamBytesSent() == 5000 && m_dlg->Engine().ReceivedBytes() == 5000;
    })) << StatusesSeen().join(" | ").toStdString();
    EXPECT_TRUE(StatusesSeen().contains(c.firstStatus)) << StatusesSeen().join(" | ").toStdString();
    EXPECT_EQ(Count(WM_START_RECONNECT_TIMER), 1);
    EXPECT_EQ(m_caster->ConnectionCount(), 1);
    EXPECT_EQ(Asked(), (std::vector<QByteArray>{kCasterName, kCasterName}));
    Button(ui::IDC_STOP)->click();
}

INSTANTIATE_TEST_SUITE_P(FirstAnswer, LaterAttemptTest,
                         ::testing::Values(LaterAttemptCase{"NameNotFound", true, kCasterNameNotFound},
                                           LaterAttemptCase{"OldAddress", false, kConnectionFailed}),
                         test::CaseName());

// A resolver that does not answer holds up neither Stop nor the window: the look-up's late
// answer then does nothing.
TEST_F(CasterLookupTest, StopDuringALookupIsFinal)
{
    struct Held
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::once_flag once;
        std::atomic<bool> asked{false};
        std::atomic<bool> answered{false};
        void Release()
        {
            std::call_once(once, [this] { release.set_value(); });
        }
    };
    const auto held = std::make_shared<Held>();
    m_dlg->Engine().SetHostLookup([held](const QByteArray&) {
        held->asked = true;
        held->released.wait();
        held->answered = true;
        return Found("127.0.0.1");
    });
    const test::RefusedPort refused;
    NameTheCaster(refused.Port());
    InsideAReconnectCycle();
    StartChain("MP1");
    ASSERT_TRUE(WaitUntil([&] { return held->asked.load(); }));

    // Should Stop wait for the look-up, this lets it go, so that the test fails rather than hangs.
    std::thread rescue([held] {
        held->released.wait_for(10s);
        held->Release();
    });
    Button(ui::IDC_STOP)->click();
    const bool answeredBeforeStopReturned = held->answered;
    held->Release();
    rescue.join();
    EXPECT_FALSE(answeredBeforeStopReturned) << "Stop waited for the look-up";
    EXPECT_EQ(Text(ui::IDC_STATUS), kIdleStatus);

    // The late answer has come and everything the workers posted since is handled.
    ASSERT_TRUE(WaitUntil([&] { return held->answered.load(); }));
    test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pInThread.get());
    test::HandlePostedEvents(m_dlg->Engine().Messages());
    EXPECT_EQ(Text(ui::IDC_STATUS), kIdleStatus);
    EXPECT_EQ(Count(WM_START_RECONNECT_TIMER), 0);
    EXPECT_EQ(Count(WM_STOP_ALL), 0);
    EXPECT_TRUE(Enabled(ui::IDC_START));
}

} // namespace

#include "CaseName.h"
#include "LoopbackPorts.h"
#include "ProcessResources.h"
#include "QtPrinters.h"
#include "ReceiverDrain.h"
#include "RunFixture.h"
#include "WaitFor.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

// The descriptors and threads of this process.
struct Resources
{
    int descriptors = test::OpenDescriptors();
    int threads = test::Threads();

    bool operator==(const Resources&) const = default;
    friend void PrintTo(const Resources& r, std::ostream* os)
    {
        *os << r.descriptors << " descriptors, " << r.threads << " threads";
    }
};

enum class Phase
{
    ConnectWait,
    ReplyWait,
    Stream,
};

struct StormCase
{
    const char* name;
    Phase phase;
    // Presses of Start and Stop in turn. A stopped stream's worker finishes the pause after its
    // chunk before it takes up the next Start, so the stream's presses are fewer.
    int presses;

    friend void PrintTo(const StormCase& c, std::ostream* os) { *os << c.name; }
};

// Start and Stop pressed in quick turns against a caster that keeps the run in one phase: every
// other Stop comes as soon as the run has reached that phase, the others at once. Stop waits for
// nobody here, so that the presses come as quickly as a hand could not make them.
class StartStopStormTest : public test::ReceiverRunFixture, public ::testing::WithParamInterface<StormCase>
{
protected:
    void SetUp() override
    {
        ReceiverRunFixture::SetUp();
        m_dlg->Engine().Timeouts().stopPause = 0ms;
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.output = 1; });
        switch (GetParam().phase) {
        case Phase::ConnectWait:
            m_hanging.emplace();
            PointAt(m_hanging->Port());
            m_reached = [this] { return Text(ui::IDC_STATUS) == "Connect to Server"; };
            break;
        case Phase::ReplyWait:
            StartCaster({CasterReply::Silence()});
            m_reached = [this] { return Text(ui::IDC_STATUS) == "Connected to Server"; };
            break;
        case Phase::Stream: {
            CasterReply stream = CasterReply::Stream(test::kStreamReply, qint64{1} << 40, 100000, 1000);
            stream.pause = 1ms;
            StartCaster({stream});
            ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
                s.portText = "COM3";
                s.baudText = "38400";
                s.output = 0;
            });
            m_reached = [this] { return m_dlg->Engine().ReceivedBytes() > 0; };
            break;
        }
        }
    }

    // One Start and one Stop; false when the run did not reach its phase or Stop left it running.
    bool PressStartAndStop(bool waitForPhase)
    {
        Button(ui::IDC_START)->click();
        if (waitForPhase && !WaitUntil(m_reached, 20s)) {
            return false;
        }
        Button(ui::IDC_STOP)->click();
        return Enabled(ui::IDC_START);
    }

    std::optional<test::HangingPort> m_hanging;
    std::function<bool()> m_reached;
};

TEST_P(StartStopStormTest, LeavesNoDescriptorOrThreadBehind)
{
    const test::ReceiverDrain receiver(m_receiver);
    // A first run makes what lives for the whole program (the port's first open among them).
    ASSERT_TRUE(PressStartAndStop(true)) << StatusesSeen().join(" | ").toStdString();
    test::HandleEventsFor(100ms);
    const Resources before;

    for (int i = 0; i < GetParam().presses / 2; ++i) {
        ASSERT_TRUE(PressStartAndStop(i % 2 == 1))
            << "press " << i << ": " << Text(ui::IDC_STATUS).toStdString();
    }

    // The workers let go of what the last run held once they see it closed.
    std::optional<Resources> after;
    WaitUntil(
        [&] {
            after.emplace();
            return *after == before;
        },
        20s);
    EXPECT_EQ(*after, before);
    EXPECT_EQ(Text(ui::IDC_STATUS), "Adjust Settings or press START.");
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
    EXPECT_LT(test::Inside(m_dlg->Engine()).m_tcpSocket.m_socket.load(), 0);

    // The window still runs a whole stream after the storm.
    if (GetParam().phase == Phase::Stream) {
        const qsizetype received = receiver.Received().size();
        Button(ui::IDC_START)->click();
        EXPECT_TRUE(WaitUntil([&] { return receiver.Received().size() > received + 2000; }, 20s));
        Button(ui::IDC_STOP)->click();
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, StartStopStormTest,
                         ::testing::Values(StormCase{"ConnectWait", Phase::ConnectWait, 1000},
                                           StormCase{"ReplyWait", Phase::ReplyWait, 1000},
                                           StormCase{"Stream", Phase::Stream, 200}),
                         test::CaseName());

} // namespace

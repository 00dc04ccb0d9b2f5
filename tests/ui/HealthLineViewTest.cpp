#include "ui/HealthLineView.h"

#include "CaseName.h"
#include "ControllerFixture.h"
#include "SampleHealth.h"
#include "WaitFor.h"
#include "health/HealthLine.h"
#include "support/RunEngineInside.h"
#include "ui/CStreamDlg.h"
#include "ui/MainWindowTemplate.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace ui;

namespace {

health::StreamHealth::RunSetup ReceiverOnThePort()
{
    health::StreamHealth::RunSetup setup;
    setup.receiverExpected = true;
    return setup;
}

class HealthLineWindowTest : public test::ControllerFixture
{
protected:
    HealthLineView* Line() const { return static_cast<HealthLineView*>(m_dlg->GetDlgItem(IDC_HEALTH)); }
    // The pointer is tested first, so the answer is also false while there is no stream dialog at
    // all.
    bool StreamDialogShown() const { return m_dlg->m_dlgStream && m_dlg->m_dlgStream->isVisible(); }

    // A run whose output is a port, told to the window as the workers' refresh does.
    void BeginRun(const health::StreamHealth::RunSetup& setup)
    {
        test::Inside(m_dlg->Engine()).m_health.Begin(setup);
        m_dlg->Engine().OnRefreshView();
    }
};

struct ActivationCase
{
    const char* name;
    std::function<void(HealthLineView*)> activate;

    // A std::function has no readable form, so a failing case is printed by its name alone.
    friend void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }
};

class HealthLineActivationTest : public HealthLineWindowTest,
                                 public ::testing::WithParamInterface<ActivationCase>
{
};

TEST_P(HealthLineActivationTest, OpensTheStreamDialog)
{
    BeginRun(ReceiverOnThePort());
    // Tab reaches the line from the control before it, the stream's pick lists.
    m_dlg->activateWindow();
    // QApplication::focusWidget() is null while the application has no active window, and the Tab
    // key below would then have no target.
    ASSERT_TRUE(test::WaitFor([&] { return m_dlg->isActiveWindow(); }));
    m_dlg->GetDlgItem(IDC_NETWORK)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Line());

    ASSERT_FALSE(StreamDialogShown());
    GetParam().activate(Line());
    EXPECT_TRUE(StreamDialogShown());
    // The window goes on beside it.
    EXPECT_FALSE(m_dlg->m_dlgStream->isModal());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Activations, HealthLineActivationTest, ::testing::Values(
    ActivationCase{"Click", [](HealthLineView* line) { QTest::mouseClick(line, Qt::LeftButton); }},
    ActivationCase{"Enter", [](HealthLineView* line) { QTest::keyClick(line, Qt::Key_Return); }},
    ActivationCase{"KeypadEnter", [](HealthLineView* line) { QTest::keyClick(line, Qt::Key_Enter, Qt::KeypadModifier); }},
    ActivationCase{"Space", [](HealthLineView* line) { QTest::keyClick(line, Qt::Key_Space); }}
), test::CaseName());
// clang-format on

TEST_F(HealthLineWindowTest, OtherKeysAndButtonsLeaveTheDialogClosed)
{
    BeginRun(ReceiverOnThePort());
    QTest::mouseClick(Line(), Qt::RightButton);
    QTest::keyClick(Line(), Qt::Key_A);
    // Space alone opens the dialog, so this shows that the modifier counts as well as the key.
    QTest::keyClick(Line(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(StreamDialogShown());
}

TEST_F(HealthLineWindowTest, FollowsTheRunOnItsOwnAndEmptiesWhenItEnds)
{
    EXPECT_EQ(Line()->Text(), "");
    BeginRun(ReceiverOnThePort());
    EXPECT_EQ(Line()->Text(), "no position from the receiver · 0 B/s");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Line())->text(QAccessible::Name), Line()->Text());

    // No message comes: the line's own timer reads the run again.
    health::StreamHealth::RunSetup fixed;
    fixed.fixedPosition = nmea::FixedPosition{48.1, 11.6, 560};
    test::Inside(m_dlg->Engine()).m_health.Begin(fixed);
    ASSERT_TRUE(test::WaitFor([&] { return Line()->Text() == "fixed position · 0 B/s"; }));
    test::Inside(m_dlg->Engine()).m_health.End();
    ASSERT_TRUE(test::WaitFor([&] { return Line()->Text().isEmpty(); }));

    // Stop empties it at once.
    BeginRun(ReceiverOnThePort());
    ASSERT_FALSE(Line()->Text().isEmpty());
    m_dlg->Engine().OnStopAll();
    EXPECT_EQ(Line()->Text(), "");
}

// The empty line of an idle window is a button too: a screen reader that reaches it hears what it
// is for, and the line itself once a stream runs.
TEST(HealthLineNameTest, IsNamedWhileNoStreamRuns)
{
    HealthLineView line;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&line);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Stream health: no stream running");
    EXPECT_EQ(accessible->role(), QAccessible::Button);

    line.Show(test::SampleHealth());
    ASSERT_FALSE(line.Text().isEmpty());
    EXPECT_EQ(accessible->text(QAccessible::Name), line.Text());

    line.Clear();
    EXPECT_EQ(accessible->text(QAccessible::Name), "Stream health: no stream running");
}

// The three outputs running a while into a run.
outputs::OutputsSnapshot RunningOutputs()
{
    outputs::OutputsSnapshot s;
    s.tcpServer.state = outputs::OutputState::Running;
    s.tcpServer.counters = {3, 1, 1412000, "127.0.0.1:2102"};
    s.recording.state = outputs::OutputState::Running;
    s.recording.snapshot.state = outputs::RecorderState::Recording;
    s.recording.snapshot.path = QStringLiteral("/srv/corrections/MPA1-20270104-22.rtcm3");
    s.recording.snapshot.fileSize = 1234567;
    s.udp.state = outputs::OutputState::Running;
    s.udp.counters = {45, 45000, 0};
    return s;
}

// Whether `text` stands whole in the line, wrapped as the line draws it.
bool FitsIn(const HealthLineView& line, const QString& text)
{
    const QRect room = line.contentsRect();
    const QRect needed =
        line.fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

struct RoomCase
{
    const char* name;
    std::function<void(outputs::OutputsSnapshot&)> change; // applied to RunningOutputs()
    const char* shownPart;                                 // a part that the drawn line keeps
    const char* leftOut; // a part that it has no room for, and the tooltip holds

    friend void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }
};

class HealthLineViewRoomTest : public HealthLineWindowTest, public ::testing::WithParamInterface<RoomCase>
{
};

// The window's line has room for two rows: with all three outputs on, the sample run's line draws
// what fits, and its tooltip and its name hold it whole.
TEST_P(HealthLineViewRoomTest, DrawsWhatFitsAndHoldsTheRest)
{
    health::HealthSnapshot snapshot = test::SampleHealth();
    snapshot.outputs = RunningOutputs();
    GetParam().change(snapshot.outputs);
    Line()->Show(snapshot);

    EXPECT_TRUE(FitsIn(*Line(), Line()->Text())) << Line()->Text().toStdString();
    EXPECT_TRUE(Line()->Text().startsWith(health::HealthLineText(test::SampleHealth())));
    EXPECT_TRUE(Line()->Text().contains(QString::fromUtf8(GetParam().shownPart)));
    EXPECT_FALSE(Line()->Text().contains(QString::fromUtf8(GetParam().leftOut)));
    EXPECT_EQ(Line()->WholeText(), health::HealthLineText(snapshot));
    EXPECT_TRUE(Line()->WholeText().contains(QString::fromUtf8(GetParam().leftOut)));
    EXPECT_EQ(Line()->toolTip(), Line()->WholeText());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Line())->text(QAccessible::Name), Line()->WholeText());

    // A line as wide as the screen draws it whole.
    Line()->resize(4000, Line()->height());
    EXPECT_EQ(Line()->Text(), Line()->WholeText());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, HealthLineViewRoomTest, ::testing::Values(
    RoomCase{"AllRunning", [](outputs::OutputsSnapshot&) {}, "12.3 km", "UDP 45 kB"},
    RoomCase{"TcpServerFailed", [](outputs::OutputsSnapshot& s) {
                 s.tcpServer.state = outputs::OutputState::Failed;
             }, "TCP failed", "UDP 45 kB"}
), test::CaseName());
// clang-format on

TEST_F(HealthLineWindowTest, LineWithoutOutputsIsDrawnWhole)
{
    Line()->Show(test::SampleHealth());
    EXPECT_EQ(Line()->Text(), health::HealthLineText(test::SampleHealth()));
    EXPECT_EQ(Line()->WholeText(), Line()->Text());
    EXPECT_TRUE(FitsIn(*Line(), Line()->Text()));
}

} // namespace

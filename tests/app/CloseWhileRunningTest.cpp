/*
 * Closes the main window by several routes and checks what becomes of the open run, the window and
 * the settings file. StartRun brings a run to a known point against a test caster, a handler for
 * the question box is set up, and CloseTheWindow then makes the box appear. That handler has to be
 * in place before the close, because the box is answered while the closing call is still under
 * way. The checks after it read the engine, the caster's side of the connection and the disk.
 */
#include "CaseName.h"
#include "ModalDialog.h"
#include "RunFixture.h"
#include "WaitFor.h"
#include "control/StatusTexts.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

enum class Close
{
    Escape,   // closes without writing the settings
    CloseBox, // the title bar's button: closes with OK, which writes them
    CtrlQ,    // as the close box
};

enum class Answer
{
    StopAndQuit,
    KeepRunning,
    EscapeOnTheQuestion,
};

enum class OpenRun
{
    Stream,
    TableRequest, // the caster has the request for its table and does not answer yet
};

struct CloseCase
{
    const char* name;
    OpenRun run;
    Close close;
    Answer answer;
};

// Every name below `object`, with its role, as a screen reader walks them.
void Names(QAccessibleInterface* object, QStringList& names)
{
    // The role goes in as its number, so a push button labelled Keep running gives "43: Keep
    // running". An object is listed before its children.
    names.append(QStringLiteral("%1: %2").arg(object->role()).arg(object->text(QAccessible::Name)));
    for (int i = 0; i < object->childCount(); ++i) {
        Names(object->child(i), names);
    }
}

class CloseWhileRunningTest : public test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // Set after the base SetUp, since m_dlg is used here, and before a test starts its run.
        m_dlg->Engine().Timeouts().stopPause = 0ms;
    }

    void StartRun(OpenRun run)
    {
        if (run == OpenRun::Stream) {
            // The stream is 100,000,000 bytes long so that it is still flowing when the question
            // is answered and the checks afterwards look for more bytes.
            StartCaster({test::CasterReply::Stream(test::kStreamReply, 100'000'000, 20'000)});
            StartChain(QStringLiteral("MP1"));
            ASSERT_TRUE(WaitUntil([&] { return m_dlg->Engine().ReceivedBytes() > 0; }));
        } else {
            // This caster sends nothing back, so received bytes cannot show that the run is open;
            // the arrival of its request does.
            StartCaster({test::CasterReply::Silence()});
            StartChain(QString());
            ASSERT_TRUE(WaitUntil([&] { return !m_caster->Requests().isEmpty(); }));
        }
    }

    void CloseTheWindow(Close close)
    {
        switch (close) {
        case Close::Escape:
            QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
            break;
        case Close::CloseBox:
            m_dlg->close();
            break;
        case Close::CtrlQ:
            // Calls the handler itself; no key press is sent, so the shortcut's binding plays no
            // part.
            m_dlg->OnQuit();
            break;
        }
    }

    bool Open() const { return m_dlg->isVisible(); }
    // Mere existence counts as written, so a test that closes the window more than once has to
    // remove the file in between.
    bool SettingsWritten() const { return QFile::exists(Path(QStringLiteral("Corvane.ini"))); }
};

class CloseAnsweredTest : public CloseWhileRunningTest, public ::testing::WithParamInterface<CloseCase>
{
};

// Closing the window while a run is open asks first: the run goes on unless the user chooses to
// stop it, and then Stop runs before the window closes as it would have.
TEST_P(CloseAnsweredTest, AsksBeforeTheRunEnds)
{
    const CloseCase& row = GetParam();
    StartRun(row.run);
    // Kept to tell the same run going on from a new one started in its place.
    const RunId run = m_dlg->Engine().CurrentRun();
    // Stays empty if no question appears, which makes the comparison of its text below fail.
    QString asked;
    test::OnNextModal<QMessageBox>([&](QMessageBox& question) {
        asked = question.text();
        switch (row.answer) {
        case Answer::StopAndQuit:
            for (QAbstractButton* button : question.buttons()) {
                if (button->text() == u"Stop and quit") {
                    button->click();
                }
            }
            break;
        case Answer::KeepRunning:
            // Goes by the default button, not by a label; the test of the question's text and
            // buttons pins down which one that is.
            question.defaultButton()->click();
            break;
        case Answer::EscapeOnTheQuestion:
            QTest::keyClick(&question, Qt::Key_Escape);
            break;
        }
    });
    CloseTheWindow(row.close);
    EXPECT_EQ(asked, "Stop the stream and quit?");

    if (row.answer != Answer::StopAndQuit) {
        EXPECT_TRUE(Open());
        EXPECT_EQ(m_dlg->Engine().CurrentRun(), run);
        // Only growth from this moment on proves that the stream survived the question. A
        // TableRequest row cannot take this branch, as its silent caster sends no bytes; in the
        // table such a row has StopAndQuit.
        const int32_t before = m_dlg->Engine().ReceivedBytes();
        EXPECT_TRUE(WaitUntil([&] { return m_dlg->Engine().ReceivedBytes() > before; }))
            << "the stream stood still";
        EXPECT_FALSE(m_caster->Connection(0).closedByClient);
        EXPECT_FALSE(SettingsWritten());
        return;
    }
    EXPECT_FALSE(Open());
    EXPECT_EQ(m_dlg->result(), row.close == Close::Escape ? QDialog::Rejected : QDialog::Accepted);
    // Zero is the run number when no run is open.
    EXPECT_EQ(m_dlg->Engine().CurrentRun(), 0U);
    EXPECT_EQ(m_dlg->Engine().Status(), kIdleStatus);
    // The caster notices the closed connection in its own time, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return m_caster->Connection(0).closedByClient; }))
        << "the caster's connection stayed open";
    EXPECT_EQ(SettingsWritten(), row.close != Close::Escape);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseAnsweredTest,
    ::testing::Values(CloseCase{"EscapeKeepRunning", OpenRun::Stream, Close::Escape, Answer::KeepRunning},
                      CloseCase{"EscapeEscapeAgain", OpenRun::Stream, Close::Escape,
                                Answer::EscapeOnTheQuestion},
                      CloseCase{"EscapeStopAndQuit", OpenRun::Stream, Close::Escape, Answer::StopAndQuit},
                      CloseCase{"CloseBoxKeepRunning", OpenRun::Stream, Close::CloseBox, Answer::KeepRunning},
                      CloseCase{"CloseBoxStopAndQuit", OpenRun::Stream, Close::CloseBox, Answer::StopAndQuit},
                      CloseCase{"CtrlQStopAndQuit", OpenRun::Stream, Close::CtrlQ, Answer::StopAndQuit},
                      CloseCase{"TableRequestEscapeStopAndQuit", OpenRun::TableRequest, Close::Escape,
                                Answer::StopAndQuit}),
    test::CaseName());

// A screen reader finds a dialog with the question's text and its two buttons; the one that keeps
// the stream is the default.
TEST_F(CloseWhileRunningTest, TheQuestionIsReadWithItsTextAndButtons)
{
    StartRun(OpenRun::Stream);
    QStringList names;
    QString defaultButton;
    test::OnNextModal<QMessageBox>([&](QMessageBox& question) {
        // The names are gathered while the box is still open; the click below ends it.
        Names(QAccessible::queryAccessibleInterface(&question), names);
        defaultButton = question.defaultButton()->text();
        question.defaultButton()->click();
    });
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);

    // Builds an entry in the same form as Names, so that role and text must match together.
    const auto role = [](QAccessible::Role r, const char* name) {
        return QStringLiteral("%1: %2").arg(r).arg(name);
    };
    EXPECT_TRUE(names.contains(role(QAccessible::StaticText, "Stop the stream and quit?")))
        << names.join('\n').toStdString();
    EXPECT_TRUE(names.contains(role(QAccessible::Button, "Stop and quit"))) << names.join('\n').toStdString();
    EXPECT_TRUE(names.contains(role(QAccessible::Button, "Keep running"))) << names.join('\n').toStdString();
    EXPECT_EQ(defaultButton, "Keep running");
    EXPECT_TRUE(Open());
}

// With no run open the window closes at once, as before: Escape writes nothing, the close box does.
TEST_F(CloseWhileRunningTest, WithoutARunClosesAtOnce)
{
    for (const Close close : {Close::Escape, Close::CloseBox}) {
        // Each round starts without the file; otherwise one left by an earlier round would pass
        // for a fresh write.
        QFile::remove(Path(QStringLiteral("Corvane.ini")));
        // The round before has closed the window, so it is shown again.
        m_dlg->show();
        // Should a question appear after all, this reports it and closes the box, so that the test
        // fails instead of waiting for an answer.
        const test::ModalAnswer unexpected([](QWidget* modal) {
            ADD_FAILURE() << "asked with no run open";
            modal->close();
        });
        CloseTheWindow(close);
        EXPECT_FALSE(Open());
        EXPECT_FALSE(unexpected.Answered());
        EXPECT_EQ(SettingsWritten(), close == Close::CloseBox);
    }
}

} // namespace

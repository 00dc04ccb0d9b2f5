/*
 * Puts a real CBroadcasterDlg through opening, typing, choosing, OK and Cancel with synthetic keys
 * and clicks, then compares its members with what the controls were given. The fixture first
 * writes a source table of two casters to a temporary file and fills the dialog's members. Open()
 * then loads both into the controls, so a test that needs other stored values sets them before
 * that call. ClickOk() returns the text of the message box that a refused OK brings up, and an
 * empty string when none came. The parameterized suites reuse the same fixture for labels, failing
 * checks and an entry longer than the field's limit.
 */
#include "CaseName.h"
#include "ComboEntries.h"
#include "ModalDialog.h"
#include "QtPrinters.h"
#include "ui/BroadcasterTemplate.h"
#include "ui/CBroadcasterDlg.h"
#include "ui/DialogTemplate.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;
using test::Entries;

namespace {

// A CAS line is split at semicolons, and its second, third and fourth fields make up a list entry:
// "CAS;beta.example.org;80;BETA;..." becomes "beta.example.org:80/BETA".
const QByteArray kCacheFile = "Server: NTRIP Test Caster/1.0\r\n"
                              "\r\n"
                              "CAS;alpha.example.org;2101;ALPHA;Operator A;0;DEU;50.00;8.00;none\r\n"
                              "CAS;beta.example.org;80;BETA;Operator B;1;AUT;48.20;16.40;none\r\n"
                              "ENDSOURCETABLE\r\n";
// In the order of the table's lines. Tests count on alpha at index 0 and beta at index 1 when they
// move through the list by key.
const QStringList kCasters = {"alpha.example.org:2101/ALPHA", "beta.example.org:80/BETA"};

// A Broadcaster dialog with stored settings and a cached table, opened without a parent and shown
// without a modal loop of its own, so that the test can act on it.
class BroadcasterDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // half-written table.
        ASSERT_TRUE(m_directory.isValid());
        m_dlg.m_strCachePath = m_directory.filePath("sourcetable.dat");
        QFile cache(m_dlg.m_strCachePath);
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(kCacheFile);
        // Closing flushes the buffered bytes, so the whole table is on disk before the dialog
        // reads it.
        cache.close();
        // Stored without "/BETA", so on opening the dialog has to find the longer list entry that
        // this text begins.
        m_dlg.m_strHostPort = "beta.example.org:80";
        m_dlg.m_strUserPassword = "user:secret";
        // Both numbers lie inside the range of 0 to 1000 and differ from what the tests type, so a
        // member overwritten by mistake shows up.
        m_dlg.m_nAttempts = 5;
        m_dlg.m_nSeconds = 30;
    }

    // Runs after a failed assertion too, and takes down a window that a test left open.
    void TearDown() override { m_dlg.hide(); }

    // May be called again on the same dialog for a further showing. The assertion at its end
    // leaves this function alone, not the test that called it.
    void Open()
    {
        m_dlg.OnInitDialog();
        m_dlg.show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // tests that send keys to it depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dlg));
    }

    // The cast gives null for a control of another class. The caster field is a combo box, so its
    // text is reached through HostPort()->lineEdit() instead.
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(m_dlg.GetDlgItem(id)); }
    QComboBox* HostPort() const { return m_dlg.m_cbHostPort; }
    QComboBox* Protocols() const { return qobject_cast<QComboBox*>(m_dlg.GetDlgItem(IDC_PROTOCOL)); }
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(m_dlg.GetDlgItem(id)); }

    // Replaces the text of a field as a user would: select all, then type.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        // Needed for an empty text: keyClicks() then sends nothing, and without the Backspace the
        // old, selected text would stay in the field.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Clicks OK; the message box that it opens, if any, is answered and its text returned.
    QString ClickOk()
    {
        QString message;
        // Has to be in place before the click. The message box runs its own event loop inside the
        // click, so mouseClick() does not return until something has closed the box.
        const test::ModalAnswer answer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            // Stays empty if no box appears, which is why callers compare the result with "" to
            // say that OK raised no complaint.
            message = box->text();
            box->accept();
        });
        QTest::mouseClick(Button(IDOK), Qt::LeftButton);
        return message;
    }

    // Declared before the dialog and therefore destroyed after it, so the folder with the cached
    // table outlasts its reader.
    QTemporaryDir m_directory;
    CBroadcasterDlg m_dlg;
};

TEST_F(BroadcasterDialogTest, OpensWithTheMembersAndTheCachedCasters)
{
    Open();
    EXPECT_EQ(m_dlg.windowTitle(), "Broadcaster");
    EXPECT_EQ(Entries(HostPort()), kCasters);
    // The stored "beta.example.org:80" selects the second entry, and the field then shows that
    // entry in full, "/BETA" included.
    EXPECT_EQ(HostPort()->currentIndex(), 1);
    EXPECT_EQ(HostPort()->currentText(), "beta.example.org:80/BETA");
    EXPECT_EQ(Edit(IDC_ATTEMPTS)->text(), "5");
    EXPECT_EQ(Edit(IDC_SECONDS)->text(), "30");
    EXPECT_EQ(m_dlg.focusWidget(), Button(IDOK));
    EXPECT_TRUE(qobject_cast<QPushButton*>(Button(IDOK))->isDefault());
}

TEST_F(BroadcasterDialogTest, PasswordIsShownMaskedOnlyAndHiddenFromAssistiveTools)
{
    Open();
    QLineEdit* password = Edit(IDC_USERPASSWORD);
    EXPECT_EQ(password->text(), "user:secret");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // text() returns the real password whatever the echo mode; displayText() is what gets painted,
    // and in Password mode that is mask characters.
    EXPECT_FALSE(password->displayText().contains("secret"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(password);
    ASSERT_NE(accessible, nullptr);
    // Assistive tools ask for the value by this route and not through displayText(), so the
    // masking is checked here separately.
    EXPECT_FALSE(accessible->text(QAccessible::Value).contains("secret"));
}

TEST_F(BroadcasterDialogTest, TabOrderFollowsTheTemplate)
{
    Open();
    // IDOK stands at both ends: the dialog opens with the focus there, and the seventh Tab has to
    // wrap round to it from the protocol list.
    const int order[] = {IDOK,         IDCANCEL,    IDC_HOSTPORT, IDC_USERPASSWORD,
                         IDC_ATTEMPTS, IDC_SECONDS, IDC_PROTOCOL, IDOK};
    for (size_t i = 1; i < std::size(order); ++i) {
        // The focus moves with each press, so the receiver is looked up anew every time round the
        // loop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // An editable pick list takes the focus in its line edit.
        if (focus && focus->parentWidget() == m_dlg.GetDlgItem(IDC_HOSTPORT)) {
            focus = focus->parentWidget();
        }
        EXPECT_EQ(focus, m_dlg.GetDlgItem(order[i])) << "after control " << order[i - 1];
    }
}

// A screen reader reads each field with the label in front of it.
struct LabelCase
{
    const char* name;
    int field;
    QString label;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
    // message instead of the raw bytes of the struct.
    friend void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds GetParam() to the existing fixture, so SetUp() and the helpers work here
// as in the plain tests.
class BroadcasterLabelTest : public BroadcasterDialogTest, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(BroadcasterLabelTest, FieldIsNamedByItsLabel)
{
    Open();
    QWidget* field = m_dlg.GetDlgItem(GetParam().field);
    // The name set on the widget itself. It is independent of the label relation checked further
    // down, and one can be right while the other is missing.
    EXPECT_EQ(field->accessibleName(), GetParam().label);
    // What a screen reader reads: the label that names the field, through its buddy.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(accessible, nullptr);
    const auto labels = accessible->relations(QAccessible::Label);
    // Fatal, because front() on an empty list is undefined. A second label would be a failure too,
    // as a reader could then announce either.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->text(QAccessible::Name), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BroadcasterLabelTest,
    ::testing::Values(LabelCase{"HostPort", IDC_HOSTPORT, "Host:Port"},
                      LabelCase{"UserPassword", IDC_USERPASSWORD, "User-ID:Password"},
                      LabelCase{"Attempts", IDC_ATTEMPTS, "Number of reconnection attempts:"},
                      LabelCase{"Seconds", IDC_SECONDS, "Time between reconnection attempts:"},
                      LabelCase{"Protocol", IDC_PROTOCOL, "Protocol:"}),
    test::CaseName());

TEST_F(BroadcasterDialogTest, KeyboardAloneFillsEveryFieldAndEnterAccepts)
{
    Open();
    // The focus starts on OK, so the first Tab reaches Cancel and the second the caster field.
    QTest::keyClick(&m_dlg, Qt::Key_Tab);
    QTest::keyClick(&m_dlg, Qt::Key_Tab);
    QWidget* hostPort = QApplication::focusWidget();
    ASSERT_EQ(hostPort, HostPort());
    // Selects "beta.example.org:80/BETA", so that the typing replaces it rather than adding to it.
    QTest::keyClick(hostPort, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(hostPort, "gamma.example.org:2102");
    // Goes one stop on and replaces the text there. The calls below must therefore follow the tab
    // order: password, attempts, seconds.
    auto typeNext = [](const QString& text) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    typeNext("other:pass");
    typeNext("7");
    typeNext("12");
    // A line edit does not use up Return, so the key gets to the dialog and presses the default
    // button, OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg.m_strHostPort, "gamma.example.org:2102");
    EXPECT_EQ(m_dlg.m_strUserPassword, "other:pass");
    EXPECT_EQ(m_dlg.m_nAttempts, 7);
    EXPECT_EQ(m_dlg.m_nSeconds, 12U);
    EXPECT_TRUE(m_dlg.m_bChanged);
}

TEST_F(BroadcasterDialogTest, OkWithoutTouchingTheListTakesTheSelectedEntryAndNoChange)
{
    m_dlg.m_bChanged = true; // left from an earlier showing that was cancelled
    Open();
    EXPECT_EQ(ClickOk(), "");
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    // The flag was true before opening, so a showing without edits has to clear it and not merely
    // leave it alone.
    EXPECT_FALSE(m_dlg.m_bChanged);
    // OK takes the entry shown, so the member grows from "beta.example.org:80" to the full entry,
    // and that still does not count as a change.
    EXPECT_EQ(m_dlg.m_strHostPort, "beta.example.org:80/BETA");
}

TEST_F(BroadcasterDialogTest, ChoosingAnotherEntryWithTheKeyboardIsAChange)
{
    Open();
    HostPort()->setFocus();
    QTest::keyClick(HostPort(), Qt::Key_Up);
    // Already set before OK, unlike the caster text, which the member receives on OK.
    EXPECT_TRUE(m_dlg.m_bChanged);
    EXPECT_EQ(ClickOk(), "");
    EXPECT_EQ(m_dlg.m_strHostPort, "alpha.example.org:2101/ALPHA");
}

TEST_F(BroadcasterDialogTest, CancelKeepsTheMembers)
{
    Open();
    Type(HostPort()->lineEdit(), "gamma.example.org:2102");
    Type(Edit(IDC_ATTEMPTS), "9");
    Protocols()->setCurrentIndex(2);
    QTest::mouseClick(Button(IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(m_dlg.result(), QDialog::Rejected);
    // Still the short stored form. Not even the full entry that the field showed on opening has
    // been written back.
    EXPECT_EQ(m_dlg.m_strHostPort, "beta.example.org:80");
    EXPECT_EQ(m_dlg.m_nAttempts, 5);
    // The fixture does not set the protocol, so this is the value the dialog was constructed with,
    // although the list stood on index 2.
    EXPECT_EQ(m_dlg.m_protocol, NtripProtocol::Ntrip1);
}

// The list offers the three protocols and nothing typed; it opens on the member, the keys move
// through it, and OK keeps the choice.
TEST_F(BroadcasterDialogTest, ProtocolIsChosenFromTheListByKeyboard)
{
    m_dlg.m_protocol = NtripProtocol::Ntrip2;
    Open();
    EXPECT_EQ(Entries(Protocols()), QStringList({"NTRIP 1.0", "NTRIP 2.0", "NTRIP 2.0 over TLS"}));
    EXPECT_FALSE(Protocols()->isEditable());
    EXPECT_EQ(Protocols()->currentText(), "NTRIP 2.0");
    Protocols()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Protocols(), Qt::Key_Down);
    EXPECT_EQ(Protocols()->currentText(), "NTRIP 2.0 over TLS");
    // A closed pick list leaves Return to the dialog, where it presses OK.
    QTest::keyClick(Protocols(), Qt::Key_Return);
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg.m_protocol, NtripProtocol::Ntrip2Tls);

    // A failing check on OK leaves the protocol as it was, too.
    m_dlg.m_protocol = NtripProtocol::Ntrip1;
    Open();
    Type(Edit(IDC_ATTEMPTS), "1001");
    // A valid choice by itself. It must be dropped because the attempts field, at 1001, is one
    // over its range.
    Protocols()->setCurrentIndex(1);
    EXPECT_NE(ClickOk(), "");
    EXPECT_EQ(m_dlg.m_protocol, NtripProtocol::Ntrip1);
}

// The limits hold for typing: of 60 characters 50 are kept, of 120 the first 100. A longer text
// that was stored beforehand is treated differently, being shown whole and checked on OK.
TEST_F(BroadcasterDialogTest, TypingStopsAtTheTextLimits)
{
    Open();
    Type(Edit(IDC_USERPASSWORD), QString(60, 'p'));
    Type(HostPort()->lineEdit(), QString(120, 'h'));
    EXPECT_EQ(Edit(IDC_USERPASSWORD)->text(), QString(50, 'p'));
    EXPECT_EQ(HostPort()->currentText(), QString(100, 'h'));
}

TEST_F(BroadcasterDialogTest, EachShowingListsTheCastersAfreshWithTheFocusOnOk)
{
    Open();
    Edit(IDC_SECONDS)->setFocus();
    EXPECT_EQ(ClickOk(), "");
    Open();
    // The same dialog object is filled twice. If the list were not emptied first, alpha and beta
    // would stand in it twice.
    EXPECT_EQ(Entries(HostPort()), kCasters);
    EXPECT_EQ(m_dlg.focusWidget(), Button(IDOK));
}

TEST_F(BroadcasterDialogTest, WithoutCacheFileTheListHoldsTheCasterTextAlone)
{
    m_dlg.m_strCachePath = m_directory.filePath("missing.dat");
    Open();
    EXPECT_EQ(Entries(HostPort()), QStringList{"beta.example.org:80"});
    // The stored text has become an entry of its own and is selected, so the index is 0 and not
    // -1.
    EXPECT_EQ(HostPort()->currentIndex(), 0);
}

// A failing check on OK: its message, the dialog still open with the focus on the control, and
// the members as they were, also those whose checks came before and passed.
struct CheckCase
{
    const char* name;
    // Names both the field that gets the bad text and the control that must have the focus after
    // the refused OK.
    int control;
    QString text; // typed into a number field; for a text, stored before the dialog opens
    QString message;

    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class BroadcasterCheckTest : public BroadcasterDialogTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(BroadcasterCheckTest, FailingCheckKeepsTheDialogOpenOnItsControl)
{
    const CheckCase& row = GetParam();
    // Typing cannot make these texts too long, since the field stops at its limit, so they go into
    // the member before the dialog opens.
    if (row.control == IDC_USERPASSWORD) {
        m_dlg.m_strUserPassword = row.text;
    } else if (row.control == IDC_HOSTPORT) {
        m_dlg.m_strHostPort = row.text;
    }
    Open();
    if (row.control == IDC_ATTEMPTS || row.control == IDC_SECONDS) {
        Type(Edit(row.control), row.text);
    }
    if (row.control == IDC_SECONDS) {
        Type(Edit(IDC_ATTEMPTS), "8"); // passes, but is not taken
    }
    const QString password = m_dlg.m_strUserPassword;
    const QString hostPort = m_dlg.m_strHostPort;

    EXPECT_EQ(ClickOk(), row.message);
    EXPECT_TRUE(m_dlg.isVisible());
    QWidget* focus = m_dlg.focusWidget();
    EXPECT_TRUE(focus == m_dlg.GetDlgItem(row.control) ||
                focus->parentWidget() == m_dlg.GetDlgItem(row.control));
    EXPECT_EQ(m_dlg.m_strUserPassword, password);
    EXPECT_EQ(m_dlg.m_strHostPort, hostPort);
    // In the seconds cases the attempts field holds a valid 8 by now. A 5 here shows that passing
    // its own check is not enough for a value to be written.
    EXPECT_EQ(m_dlg.m_nAttempts, 5);
    EXPECT_EQ(m_dlg.m_nSeconds, 30U);
    // A stored text over its limit is shown whole, never cut unseen.
    if (row.control == IDC_USERPASSWORD) {
        EXPECT_EQ(Edit(IDC_USERPASSWORD)->text(), row.text);
    }
}

// The messages tell two failures apart. Text that is no integer ("12a", "1.5" or nothing) asks for
// an integer, whereas an integer outside 0 to 1000 names the range. The numbers of twenty digits
// exceed 64 bits, yet must still count as out of range and not as unreadable. The two stored texts
// are one character over their limits of 50 and 100.
INSTANTIATE_TEST_SUITE_P(
    Checks, BroadcasterCheckTest,
    ::testing::Values(
        CheckCase{"AttemptsAboveTheRange", IDC_ATTEMPTS, "1001",
                  "Please enter an integer between 0 and 1000."},
        CheckCase{"AttemptsBelowTheRange", IDC_ATTEMPTS, "-1", "Please enter an integer between 0 and 1000."},
        CheckCase{"AttemptsNotANumber", IDC_ATTEMPTS, "12a", "Please enter an integer."},
        CheckCase{"AttemptsEmpty", IDC_ATTEMPTS, "", "Please enter an integer."},
        CheckCase{"AttemptsFarAboveTheRange", IDC_ATTEMPTS, "99999999999999999999",
                  "Please enter an integer between 0 and 1000."},
        CheckCase{"SecondsNegative", IDC_SECONDS, "-1", "Please enter an integer between 0 and 1000."},
        CheckCase{"SecondsFarBelowTheRange", IDC_SECONDS, "-99999999999999999999",
                  "Please enter an integer between 0 and 1000."},
        CheckCase{"SecondsNotANumber", IDC_SECONDS, "1.5", "Please enter a positive integer."},
        CheckCase{"SecondsAboveTheRange", IDC_SECONDS, "1001", "Please enter an integer between 0 and 1000."},
        CheckCase{"StoredPasswordTooLong", IDC_USERPASSWORD, QString(51, 'p'),
                  "Please enter no more than 50 characters."},
        CheckCase{"StoredCasterTextTooLong", IDC_HOSTPORT, QString(101, 'h'),
                  "Please enter no more than 100 characters."}),
    test::CaseName());

// A caster whose line in the cached table gives an entry longer than the field takes: OK takes it
// as the list gave it, chosen by the program or by the user, since nobody typed it; once edited it
// is the user's text and must fit.
const QString kLongHost = QString(90, 'l') + QStringLiteral(".example.org");
// The host has 90 + 12 = 102 characters, and ":2101/LONG" adds 10. The host alone is already over
// the limit of 100.
const QString kLongEntry = kLongHost + QStringLiteral(":2101/LONG"); // 112 characters

enum class LongEntryAction
{
    Untouched,   // the list stands on it when the dialog opens
    ChosenByKey, // the user moves the list onto it
    Shortened,   // the user deletes its last character
};

struct LongEntryCase
{
    const char* name;
    QString stored; // the caster text before the dialog opens
    LongEntryAction action;
    QString message;
    QString taken; // the caster text after OK

    friend void PrintTo(const LongEntryCase& c, std::ostream* os) { *os << c.name; }
};

class BroadcasterLongEntryTest : public BroadcasterDialogTest,
                                 public ::testing::WithParamInterface<LongEntryCase>
{
};

TEST_P(BroadcasterLongEntryTest, OkTakesTheTablesEntryButNoLongTypedText)
{
    const LongEntryCase& row = GetParam();
    QFile cache(m_dlg.m_strCachePath);
    // WriteOnly truncates, so this replaces the table that SetUp() wrote. It has to happen before
    // Open(), which reads the file.
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    QByteArray table = kCacheFile;
    // Put in front of the closing line, which makes the long caster the third entry, after alpha
    // and beta.
    table.insert(table.indexOf("ENDSOURCETABLE"),
                 "CAS;" + kLongHost.toUtf8() + ";2101;LONG;Operator L;0;DEU;50.00;8.00;none\r\n");
    cache.write(table);
    cache.close();
    m_dlg.m_strHostPort = row.stored;
    Open();
    ASSERT_EQ(Entries(HostPort()), QStringList(kCasters) << kLongEntry);
    switch (row.action) {
    case LongEntryAction::Untouched:
        break;
    case LongEntryAction::ChosenByKey:
        HostPort()->setFocus();
        // From beta at index 1 to the long entry at index 2.
        QTest::keyClick(HostPort(), Qt::Key_Down);
        break;
    case LongEntryAction::Shortened:
        HostPort()->lineEdit()->setFocus();
        // Puts the cursor behind the last character and drops any selection; otherwise Backspace
        // could delete more than one character.
        HostPort()->lineEdit()->end(false);
        QTest::keyClick(HostPort()->lineEdit(), Qt::Key_Backspace);
        break;
    }
    // Shows that the field did not cut the entry to 100. After one Backspace 111 characters
    // remain, still too many, but now they count as the user's text.
    ASSERT_EQ(HostPort()->currentText().size(), row.action == LongEntryAction::Shortened ? 111 : 112);

    EXPECT_EQ(ClickOk(), row.message);
    EXPECT_EQ(m_dlg.isVisible(), !row.message.isEmpty());
    EXPECT_EQ(m_dlg.m_strHostPort, row.taken);
}

// The stored text kLongHost + ":2101" has 107 characters and is over the limit too. Untouched
// passes because opening turned it into the table's entry; Shortened is refused and leaves the
// stored text in place.
INSTANTIATE_TEST_SUITE_P(
    Entries, BroadcasterLongEntryTest,
    ::testing::Values(
        LongEntryCase{"Untouched", kLongHost + ":2101", LongEntryAction::Untouched, "", kLongEntry},
        LongEntryCase{"ChosenByKey", "beta.example.org:80", LongEntryAction::ChosenByKey, "", kLongEntry},
        LongEntryCase{"Shortened", kLongHost + ":2101", LongEntryAction::Shortened,
                      "Please enter no more than 100 characters.", kLongHost + ":2101"}),
    test::CaseName());

TEST_F(BroadcasterDialogTest, NumbersWithBlanksAndTheRangeEndsPass)
{
    Open();
    // The blanks around the number are ignored, and 1000 and 0 are themselves inside the range.
    Type(Edit(IDC_ATTEMPTS), " 1000 ");
    Type(Edit(IDC_SECONDS), "0");
    EXPECT_EQ(ClickOk(), "");
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg.m_nAttempts, 1000);
    EXPECT_EQ(m_dlg.m_nSeconds, 0U);
}

} // namespace

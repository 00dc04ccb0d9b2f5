/*
 * Drives the settings dialog's fields for the TCP server, the recording folder and rotation, and
 * UDP as a user would, by key and mouse events, and checks what comes back. Values from Stored()
 * go in through Edit() or SetValues(); a test changes the fields, presses a button and compares
 * the outcome with Stored() itself or a copy altered by the case. Whatever opens a modal window
 * blocks its caller, so the step that answers it is queued with OnNextModal beforehand. The other
 * tests call OnInitDialog() themselves, with no modal loop, to look at labels, layout and the pick
 * list.
 */
#include "CaseName.h"
#include "ComboEntries.h"
#include "ModalDialog.h"
#include "QtPrinters.h"
#include "settings/OutputSettings.h"
#include "settings/SettingsFile.h"
#include "ui/CSettingsDlg.h"
#include "ui/DialogTemplate.h"

#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace ui;

namespace {

// Stored values whose outputs are all on, so that a field that drops or mixes up its value shows.
SettingsValues Stored()
{
    SettingsValues values;
    ApplySettingsDefaults(values);
    values.output = 0;
    values.tcpServer = QStringLiteral("2102");
    values.recordFolder = QStringLiteral("/srv/rtcm");
    values.recordRotation = RecordRotation::Day;
    values.recordLimitMb = 500;
    values.udpDestination = QStringLiteral("127.0.0.1:9000");
    return values;
}

// Looks the control up by its object name and its type. The result is null when the id belongs to
// another kind of control, such as the combo box of IDC_RECORD_FILES, and callers use it without a
// check.
QLineEdit* EditOf(const QDialog& dialog, int id)
{
    return dialog.findChild<QLineEdit*>(ControlName(id));
}

QComboBox* RotationsOf(const QDialog& dialog)
{
    return dialog.findChild<QComboBox*>(ControlName(IDC_RECORD_FILES));
}

// Replaces the whole text by key events, which pass through the edit's own input handling as
// setText() would not. The Delete key is needed for an empty `text`: keyClicks() then sends
// nothing, and the old text would stay, merely selected.
void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The cast is unchecked, so `id` must be that of a button. The click is handled before this
// returns; if it opens a modal box, the call lasts until that box is closed.
void Click(const CSettingsDlg& dialog, int id)
{
    QTest::mouseClick(static_cast<QAbstractButton*>(dialog.GetDlgItem(id)), Qt::LeftButton);
}

struct LabelCase
{
    std::string name;
    int id;
    // Expected both as the text of the visible label and as the name a screen reader gets, so the
    // two cannot drift apart.
    QString label;
    QAccessible::Role role;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the type; without it a
// failure would print the case as raw bytes.
void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputsLabelTest : public ::testing::TestWithParam<LabelCase>
{
};

// Each field shows its label, above it or on its left within the group, and a screen reader hears
// the label as the field's name.
TEST_P(OutputsLabelTest, FieldHasAVisibleLabelThatIsItsName)
{
    const LabelCase& c = GetParam();
    CSettingsDlg dialog;
    dialog.OnInitDialog();
    // A child widget counts as visible only while its window is shown, which the label check below
    // relies on.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QWidget* field = dialog.GetDlgItem(c.id);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), c.label);
    EXPECT_EQ(accessible->role(), c.role);
    EXPECT_TRUE(accessible->state().focusable);

    // The label is sought by its buddy, not by its text: one with the right words that is tied to
    // another field does not count.
    const QLabel* label = nullptr;
    for (const QLabel* text : dialog.findChildren<QLabel*>()) {
        if (text->buddy() == field) {
            label = text;
        }
    }
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), c.label);
    // geometry() is relative to a widget's parent, so these comparisons mean something only while
    // label, field and group box share one parent.
    EXPECT_FALSE(label->geometry().intersects(field->geometry()));
    // bottom() and right() give the last pixel inside the rectangle, so touching neighbours pass:
    // a label at top 10 with height 8 has bottom 17, and a field may start at 18.
    EXPECT_TRUE(label->geometry().bottom() < field->geometry().top() ||
                label->geometry().right() < field->geometry().left());
    EXPECT_LE(label->sizeHint().width(), label->width()) << "the label is cut";

    const QGroupBox* group = nullptr;
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        if (box->title() == "Also send to") {
            group = box;
        }
    }
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->geometry().contains(field->geometry()));
    EXPECT_TRUE(group->geometry().contains(label->geometry()));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OutputsLabelTest,
    ::testing::Values(
        LabelCase{"TcpServer", IDC_TCP_SERVER, "TCP server ([address:]port):", QAccessible::EditableText},
        LabelCase{"RecordFolder", IDC_RECORD_FOLDER, "Record to folder:", QAccessible::EditableText},
        LabelCase{"RecordFiles", IDC_RECORD_FILES, "New file every:", QAccessible::ComboBox},
        LabelCase{"Udp", IDC_UDP, "UDP to (host:port):", QAccessible::EditableText}),
    test::CaseName());

TEST(OutputsPickListTest, OffersHourAndDayAndShowsTheRotationHeld)
{
    CSettingsDlg dialog;
    // One dialog serves all rounds, so OnInitDialog() must refill the list: if it appended, the
    // second round would find hour, day, hour, day.
    for (const RecordRotation rotation : kRecordRotations) {
        dialog.m_recordRotation = rotation;
        dialog.OnInitDialog();
        // The order counts too: the tests below pick "hour" by index 0.
        EXPECT_EQ(test::Entries(RotationsOf(dialog)), QStringList({"hour", "day"}));
        EXPECT_FALSE(RotationsOf(dialog)->isEditable());
        EXPECT_EQ(RotationsOf(dialog)->currentText(), RecordRotationText(rotation));
        // A screen reader hears the entry shown as the value.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(RotationsOf(dialog))->text(QAccessible::Value),
                  RecordRotationText(rotation));
    }
}

struct EditCase
{
    std::string name;
    // What the user does in the shown dialog, and the button that ends it.
    std::function<void(CSettingsDlg&)> act;
    int button;
    // The stored values as OK gives them back; none after Cancel.
    std::function<void(SettingsValues&)> expected;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputsEditTest : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(OutputsEditTest, OkGivesTheOutputsBackAndCancelGivesNothing)
{
    const EditCase& c = GetParam();
    test::OnNextModal<CSettingsDlg>([&c](CSettingsDlg& dialog) {
        // Checked before `act` changes anything, to show that the values given to Edit() reached
        // the fields.
        EXPECT_EQ(EditOf(dialog, IDC_TCP_SERVER)->text(), "2102");
        EXPECT_EQ(EditOf(dialog, IDC_RECORD_FOLDER)->text(), "/srv/rtcm");
        EXPECT_EQ(RotationsOf(dialog)->currentText(), "day");
        EXPECT_EQ(EditOf(dialog, IDC_UDP)->text(), "127.0.0.1:9000");
        c.act(dialog);
        Click(dialog, c.button);
    });
    CSettingsDlg dialog;
    const std::optional<SettingsValues> given = dialog.Edit(Stored());
    if (!c.expected) {
        EXPECT_EQ(given, std::nullopt);
        return;
    }
    SettingsValues expected = Stored();
    c.expected(expected);
    ASSERT_TRUE(given);
    // Compared singly first so that a failure names the field; the whole comparison at the end
    // also covers what has no field here, such as the size limit of 500.
    EXPECT_EQ(given->tcpServer, expected.tcpServer);
    EXPECT_EQ(given->recordFolder, expected.recordFolder);
    EXPECT_EQ(given->recordRotation, expected.recordRotation);
    EXPECT_EQ(given->udpDestination, expected.udpDestination);
    EXPECT_EQ(*given, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputsEditTest,
    ::testing::Values(EditCase{"OkKeepsWhatWasShown", [](CSettingsDlg&) {}, IDOK, [](SettingsValues&) {}},
                      EditCase{"OkTakesWhatWasTyped",
                               [](CSettingsDlg& d) {
                                   Type(EditOf(d, IDC_TCP_SERVER), "[::1]:2103");
                                   Type(EditOf(d, IDC_RECORD_FOLDER), "/home/rover/GNSS recordings");
                                   RotationsOf(d)->setCurrentIndex(0);
                                   Type(EditOf(d, IDC_UDP), "rtk-engine.local:5000");
                               },
                               IDOK,
                               [](SettingsValues& v) {
                                   v.tcpServer = "[::1]:2103";
                                   v.recordFolder = "/home/rover/GNSS recordings";
                                   v.recordRotation = RecordRotation::Hour;
                                   v.udpDestination = "rtk-engine.local:5000";
                               }},
                      // Empty is off; the size limit, which the dialog does not show, stays.
                      EditCase{"OkWithEmptyFieldsTurnsTheOutputsOff",
                               [](CSettingsDlg& d) {
                                   Type(EditOf(d, IDC_TCP_SERVER), "");
                                   Type(EditOf(d, IDC_RECORD_FOLDER), "");
                                   Type(EditOf(d, IDC_UDP), "");
                               },
                               IDOK,
                               [](SettingsValues& v) {
                                   v.tcpServer.clear();
                                   v.recordFolder.clear();
                                   v.udpDestination.clear();
                               }},
                      EditCase{"OkTakesTheTextsWithoutBlanksAtTheirEnds",
                               [](CSettingsDlg& d) {
                                   // Blanks at both ends here, and only at the end for the folder.
                                   Type(EditOf(d, IDC_TCP_SERVER), " 0.0.0.0:2102 ");
                                   Type(EditOf(d, IDC_RECORD_FOLDER), "/srv/rtcm2 ");
                               },
                               IDOK,
                               [](SettingsValues& v) {
                                   v.tcpServer = "0.0.0.0:2102";
                                   v.recordFolder = "/srv/rtcm2";
                               }},
                      EditCase{"CancelGivesNothing",
                               [](CSettingsDlg& d) {
                                   // Real changes are made first, so that a Cancel that still
                                   // handed them back would show.
                                   Type(EditOf(d, IDC_TCP_SERVER), "2200");
                                   RotationsOf(d)->setCurrentIndex(0);
                               },
                               IDCANCEL, nullptr}),
    test::CaseName());

struct RefusedCase
{
    std::string name;
    int field;
    QString typed;
    // The check for this kind of field: it returns the reason for refusing a text, and an empty
    // string means no fault.
    QString (*fault)(const QString&);
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputsRefusedTest : public ::testing::TestWithParam<RefusedCase>
{
};

// OK says what the field takes, as the file's check does, and the dialog stays open with the focus
// on that field and nothing taken over.
TEST_P(OutputsRefusedTest, OkSaysTheReasonAndKeepsTheDialogOpenUnchanged)
{
    const RefusedCase& c = GetParam();
    CSettingsDlg dialog;
    dialog.SetValues(Stored());
    dialog.OnInitDialog();
    dialog.show();
    // Valid changes made before the faulty one: a refusal must not take over these either. In the
    // TCP cases the faulty text then replaces "2200", leaving the rotation as the valid change.
    Type(EditOf(dialog, IDC_TCP_SERVER), "2200");
    RotationsOf(dialog)->setCurrentIndex(0);
    Type(EditOf(dialog, c.field), c.typed);

    QString message;
    // Queued before the click, which does not return until the box is closed. If no box comes,
    // `message` stays empty and the comparisons below fail.
    test::OnNextModal<QMessageBox>([&message](QMessageBox& box) {
        message = box.text();
        box.accept();
    });
    Click(dialog, IDOK);

    const QString reason = c.fault(c.typed.trimmed());
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_EQ(message, CSettingsDlg::OutputMessage(c.field, reason));
    // The comparison above uses the dialog's own wording on both sides; this one pins down that
    // the message opens with the field's name and the reason.
    EXPECT_TRUE(message.startsWith(EditOf(dialog, c.field)->accessibleName() + ' ' + reason))
        << message.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // focusWidget() tells which child holds the focus within the dialog, even if the desktop has
    // not made the window active.
    EXPECT_EQ(dialog.focusWidget(), EditOf(dialog, c.field));
    EXPECT_EQ(dialog.Values(Stored()), Stored());
}

// Port numbers end at 65535, so 70000 is out of range. "::1:2102" lacks the brackets that set an
// IPv6 address apart from its port; "[::1]:2103" is accepted above.
INSTANTIATE_TEST_SUITE_P(
    Fields, OutputsRefusedTest,
    ::testing::Values(RefusedCase{"TcpPortBeyondRange", IDC_TCP_SERVER, "70000", TcpServerFault},
                      RefusedCase{"TcpHostName", IDC_TCP_SERVER, "localhost:2102", TcpServerFault},
                      RefusedCase{"TcpBareIpv6", IDC_TCP_SERVER, "::1:2102", TcpServerFault},
                      RefusedCase{"RelativeFolder", IDC_RECORD_FOLDER, "recordings", RecordFolderFault},
                      RefusedCase{"UdpWithoutPort", IDC_UDP, "rtk-engine.local", UdpFault},
                      RefusedCase{"UdpPortZero", IDC_UDP, "127.0.0.1:0", UdpFault}),
    test::CaseName());

} // namespace

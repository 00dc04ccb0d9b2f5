/*
 * Opens the program's dialogs one at a time and checks that they can be used by keyboard and
 * screen reader. A test names a Dialog value, and ShownDialog builds that dialog, fills it, shows
 * it and hands out its controls by template id. The accessibility tests then ask Qt's accessible
 * interface of a control for its name, role, value and relations, while the layout tests compare
 * the geometry of the widgets. The keyboard tests send keys to the widget that has the
 * application's focus, so they first require that the window became active. Tests that press a
 * link create their UrlRecorder before the dialog and read the opened address from it.
 */
#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "UrlRecorder.h"
#include "sourcetable/SourceTableReader.h"
#include "ui/BroadcasterTemplate.h"
#include "ui/CAboutDlg.h"
#include "ui/CBroadcasterDlg.h"
#include "ui/CComPortDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/CSourceTableDlg.h"
#include "ui/CStaticLink.h"
#include "ui/DialogTemplate.h"
#include "ui/MainWindowTemplate.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

using namespace ui;

namespace {

// A new value also needs a case in ShownDialog's constructor: without one `dialog` stays null, and
// the show() after the switch goes through it.
enum class Dialog
{
    Broadcaster,
    Settings,
    ComPort,
    About,
    SourceTable,
    MainWindow, // its controls, on a dialog of their own
};

// One of the dialogs, shown without a parent and active, with a way to its controls by id.
struct ShownDialog
{
    // Each case follows the same order: the fields that the test relies on are set, OnInitDialog()
    // runs, `item` is bound to the concrete type and the dialog moves into the base pointer.
    // GetDlgItem() is reached through the concrete type, which is why `item` must be made before
    // the type is lost in `dialog`.
    explicit ShownDialog(Dialog which)
    {
        switch (which) {
        case Dialog::Broadcaster: {
            auto broadcaster = std::make_unique<CBroadcasterDlg>();
            broadcaster->m_strHostPort = QStringLiteral("caster.example:2101");
            broadcaster->OnInitDialog();
            // The lambda keeps the raw pointer, taken before the move below. Moving a unique_ptr
            // hands over ownership and leaves the object where it is, so the pointer stays good as
            // long as `dialog` holds it.
            item = [d = broadcaster.get()](int id) { return d->GetDlgItem(id); };
            dialog = std::move(broadcaster);
            break;
        }
        case Dialog::Settings: {
            auto settings = std::make_unique<CSettingsDlg>();
            settings->OnInitDialog();
            item = [d = settings.get()](int id) { return d->GetDlgItem(id); };
            dialog = std::move(settings);
            break;
        }
        case Dialog::ComPort: {
            auto comPort = std::make_unique<CComPortDlg>();
            // The name cases expect these texts as the values of the lists, and ComPortByKeysAlone
            // counts on "8 data bits" as the entry from which it moves up.
            comPort->m_settings = {"COM1", "19200", "8 data bits", "no parity", "1 stop bit"};
            comPort->OnInitDialog();
            item = [d = comPort.get()](int id) { return d->GetDlgItem(id); };
            dialog = std::move(comPort);
            break;
        }
        case Dialog::About: {
            auto about = std::make_unique<CAboutDlg>();
            about->OnInitDialog();
            item = [d = about.get()](int id) { return d->GetDlgItem(id); };
            dialog = std::move(about);
            break;
        }
        case Dialog::SourceTable: {
            auto view = std::make_unique<CSourceTableDlg>();
            SourceTableBytesReader table(test::kSampleTable);
            // EXPECT rather than ASSERT, because a fatal assertion returns from its function with
            // an expression that a constructor does not allow. A table that fails to parse is
            // reported and the dialog is still shown.
            EXPECT_TRUE(view->m_table.Parse(table));
            // Between the ends, where Previous and Next can both be pressed.
            view->m_strMountPoint = QStringLiteral("MPA2");
            view->OnInitDialog();
            item = [d = view.get()](int id) { return d->GetDlgItem(id); };
            dialog = std::move(view);
            break;
        }
        case Dialog::MainWindow: {
            // A plain QDialog stands in for the window, so there is no GetDlgItem() here: the
            // controls are found through the table that BuildMainWindow() returns.
            dialog = std::make_unique<QDialog>();
            const QHash<int, QWidget*> controls = BuildMainWindow(dialog.get());
            // Each list on its first entry, as after a table was read: "All", "Update source table".
            for (const int id : {IDC_NETWORK, IDC_STREAM}) {
                static_cast<QComboBox*>(controls.value(id))->setCurrentIndex(0);
            }
            // The table is captured by copy, since the local one ends with this block. An id that
            // is not in it gives a null pointer.
            item = [controls](int id) { return controls.value(id); };
            break;
        }
        }
        // Focus comes only with an active window, and activation arrives through the event loop,
        // hence the wait. The result is kept rather than asserted: tests that send keys check
        // `active`, while those that just read names or geometry can do without it.
        dialog->show();
        dialog->activateWindow();
        active = QTest::qWaitForWindowActive(dialog.get());
    }

    // Owns the dialog and, through it, its controls. Pointers obtained from `item` must not be
    // used after this object has ended.
    std::unique_ptr<QDialog> dialog;
    std::function<QWidget*(int)> item;
    bool active = false;
};

// The control that has the keyboard's focus, by id: an editable pick list's own line edit counts
// as the pick list.
int FocusedId(const ShownDialog& shown, std::span<const int> ids)
{
    // Returns the first id in `ids` whose control, or a direct child of it, has the focus. When
    // none matches, 0 means that the dialog itself has it, and -1 that it is on a control outside
    // `ids` or nowhere, so a stray Tab stop shows up as -1 in a failure.
    const QWidget* focus = QApplication::focusWidget();
    for (const int id : ids) {
        const QWidget* control = shown.item(id);
        if (focus && (focus == control || focus->parentWidget() == control)) {
            return id;
        }
    }
    return focus == shown.dialog.get() ? 0 : -1;
}

struct NameCase
{
    std::string name;
    Dialog dialog;
    int id;
    QString accessibleName;
    QAccessible::Role role;
    // Without a value the test leaves the value unchecked, as for buttons and links.
    std::optional<QString> value = std::nullopt; // what a pick list shows
};

// GoogleTest finds this by the argument's type and prints the case's name in its messages, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class AccessibleNameTest : public ::testing::TestWithParam<NameCase>
{
};

// A screen reader says the name, then the role, then the value: a pick list is heard by its label
// first and then by the entry it shows.
TEST_P(AccessibleNameTest, ScreenReaderHearsTheControlByItsLabelThenItsValue)
{
    const NameCase& c = GetParam();
    ShownDialog shown(c.dialog);
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(shown.item(c.id));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(QAccessible::Name), c.accessibleName);
    EXPECT_EQ(control->role(), c.role);
    EXPECT_TRUE(control->state().focusable);
    if (c.value) {
        EXPECT_EQ(control->text(QAccessible::Value), *c.value);
    }
    // A label shown beside the field names it too, for a reader that follows the relation.
    for (const auto& [label, relation] : control->relations(QAccessible::Label)) {
        // A control without a label relation passes through this loop unchecked; its own name has
        // been compared above.
        EXPECT_EQ(label->text(QAccessible::Name), c.accessibleName);
    }
}

// Expected values come from what ShownDialog sets up: "caster.example:2101" is the text it gives
// the broadcaster dialog, and "All" is the first entry that it selects in the network list.
// Changing the setup there changes what must stand here.
INSTANTIATE_TEST_SUITE_P(
    Controls, AccessibleNameTest,
    ::testing::Values(
        NameCase{"HostPort", Dialog::Broadcaster, IDC_HOSTPORT, "Host:Port", QAccessible::ComboBox,
                 "caster.example:2101"},
        NameCase{"Protocol", Dialog::Broadcaster, IDC_PROTOCOL, "Protocol:", QAccessible::ComboBox,
                 "NTRIP 1.0"},
        NameCase{"SettingsOk", Dialog::Settings, IDOK, "OK", QAccessible::Button},
        NameCase{"SettingsCancel", Dialog::Settings, IDCANCEL, "Cancel", QAccessible::Button},
        NameCase{"OutputComPort", Dialog::Settings, IDC_OUTPUT_COMPORT, "COM-Port", QAccessible::RadioButton},
        NameCase{"OutputNone", Dialog::Settings, IDC_OUTPUT_NONE, "None", QAccessible::RadioButton},
        NameCase{"ComPortSettings", Dialog::Settings, IDC_COMPORT_SETTINGS, "COM-Port Settings",
                 QAccessible::Button},
        NameCase{"About", Dialog::Settings, IDC_ABOUT, "About", QAccessible::Button},
        NameCase{"GgaInterval", Dialog::Settings, IDC_GGA_INTERVAL, "Send position every",
                 QAccessible::ComboBox, "10 s"},
        NameCase{"FixedLatitude", Dialog::Settings, IDC_FIXED_LATITUDE, "Latitude (\u00B0)",
                 QAccessible::EditableText, ""},
        NameCase{"FixedLongitude", Dialog::Settings, IDC_FIXED_LONGITUDE, "Longitude (\u00B0)",
                 QAccessible::EditableText, ""},
        NameCase{"FixedHeight", Dialog::Settings, IDC_FIXED_HEIGHT, "Height (m)", QAccessible::EditableText,
                 ""},
        NameCase{"ComPortOk", Dialog::ComPort, IDOK, "OK", QAccessible::Button},
        NameCase{"ComPortCancel", Dialog::ComPort, IDCANCEL, "Cancel", QAccessible::Button},
        NameCase{"Port", Dialog::ComPort, IDC_PORT, "Port", QAccessible::ComboBox, "COM1"},
        NameCase{"BaudRate", Dialog::ComPort, IDC_BAUDRATE, "Baud rate", QAccessible::ComboBox, "19200"},
        NameCase{"DataBits", Dialog::ComPort, IDC_DATABITS, "Data bits", QAccessible::ComboBox,
                 "8 data bits"},
        NameCase{"Parity", Dialog::ComPort, IDC_PARITY, "Parity", QAccessible::ComboBox, "no parity"},
        NameCase{"StopBits", Dialog::ComPort, IDC_STOPBITS, "Stop bits", QAccessible::ComboBox, "1 stop bit"},
        NameCase{"UpdateLink", Dialog::About, IDC_LINK_UPDATE, "latest version.", QAccessible::Link},
        NameCase{"InfoLink", Dialog::About, IDC_LINK_INFO, "https://corvane.example.org", QAccessible::Link},
        NameCase{"MailLink", Dialog::About, IDC_LINK_MAIL, "E-Mail: team@corvane.example", QAccessible::Link},
        NameCase{"WebLink", Dialog::About, IDC_LINK_WEB, "corvane.example", QAccessible::Link},
        NameCase{"Previous", Dialog::SourceTable, IDC_PREVIOUS, "Previous", QAccessible::Button},
        NameCase{"Select", Dialog::SourceTable, IDC_SELECT, "Select", QAccessible::Button},
        NameCase{"Details", Dialog::SourceTable, IDC_DETAILS, "Stream details", QAccessible::EditableText},
        NameCase{"NetworkList", Dialog::MainWindow, IDC_NETWORK, "Select Network:", QAccessible::ComboBox,
                 "All"},
        NameCase{"StreamList", Dialog::MainWindow, IDC_STREAM,
                 "Select Stream or Update:", QAccessible::ComboBox, "Update source table"},
        NameCase{"Broadcaster", Dialog::MainWindow, IDC_BROADCASTER, "Broadcaster", QAccessible::Button}),
    test::CaseName());

// Every list of the COM-Port Settings shows its label, beside it on its left.
TEST(ComPortLabelTest, EveryListHasAVisibleLabelOnItsLeft)
{
    ShownDialog shown(Dialog::ComPort);
    for (const int id : {IDC_PORT, IDC_BAUDRATE, IDC_DATABITS, IDC_PARITY, IDC_STOPBITS}) {
        QWidget* list = shown.item(id);
        const QLabel* label = nullptr;
        for (const QLabel* text : shown.dialog->findChildren<QLabel*>()) {
            // The label is found by its buddy, not by its place or text, because the buddy is the
            // link from which Qt derives the label relation. The checks below then tell whether
            // that label is also where a user looks for it.
            if (text->buddy() == list) {
                label = text;
            }
        }
        ASSERT_NE(label, nullptr) << "list " << id;
        EXPECT_TRUE(label->isVisible()) << "list " << id;
        EXPECT_EQ(label->text(), list->accessibleName());
        EXPECT_LE(label->geometry().right(), list->geometry().left()) << "list " << id;
        // Two vertical spans share a row when each begins before the other ends. A label from 10
        // to 24 beside a list from 8 to 28 passes, as 10 < 28 and 8 < 24; a label from 30 to 44
        // fails, as 30 is not below 28.
        EXPECT_TRUE(label->geometry().top() < list->geometry().bottom() &&
                    list->geometry().top() < label->geometry().bottom())
            << "the label of list " << id << " stands on another row";
        EXPECT_LE(label->sizeHint().width(), label->width()) << "the label of list " << id << " is cut";
    }
}

// What Tab does not reach has a name too: the bar, named for what it shows, and the counter, which the text
// before it labels, so that a screen reader reads "Bytes:" with the number.
TEST(MainWindowAccessTest, ProgressBarAndCounterAreNamed)
{
    ShownDialog shown(Dialog::MainWindow);
    QAccessibleInterface* progress = QAccessible::queryAccessibleInterface(shown.item(IDC_PROGRESS));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->text(QAccessible::Name), "Data received");
    EXPECT_EQ(progress->role(), QAccessible::ProgressBar);
    // The tooltip, which a screen reader reads as its description, says what fills it.
    EXPECT_TRUE(progress->text(QAccessible::Description).contains("source table"))
        << progress->text(QAccessible::Description).toStdString();
    // Qt falls back to the tooltip when a widget has no accessible description of its own, so one
    // text serves both the mouse and the screen reader.
    EXPECT_EQ(shown.item(IDC_PROGRESS)->toolTip(), progress->text(QAccessible::Description));

    QAccessibleInterface* counter = QAccessible::queryAccessibleInterface(shown.item(IDC_BYTES));
    ASSERT_NE(counter, nullptr);
    // A text label's accessible name is the text it shows, here the bare number. What the number
    // means reaches a reader through the label relation alone.
    EXPECT_EQ(counter->text(QAccessible::Name), "0");
    const auto labels = counter->relations(QAccessible::Label);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->text(QAccessible::Name), "Bytes:");
}

TEST(LinkAccessTest, ScreenReadersPressOpensTheLink)
{
    test::UrlRecorder handler({"https"});
    ShownDialog shown(Dialog::About);
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(shown.item(IDC_LINK_INFO));
    ASSERT_NE(link, nullptr);
    QAccessibleActionInterface* actions = link->actionInterface();
    ASSERT_NE(actions, nullptr);
    // Checked before the press, so that a failure tells a link that offers no press action from
    // one whose press opens nothing.
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(handler.m_opened, QList<QUrl>{CAboutDlg::kInfoUrl});
}

struct DialogCase
{
    std::string name;
    Dialog dialog;
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class ButtonRowTest : public ::testing::TestWithParam<DialogCase>
{
};

// OK and Cancel end a dialog: every other control stands above their row, and the row inside the
// dialog.
TEST_P(ButtonRowTest, NoControlLiesBelowOkAndCancel)
{
    ShownDialog shown(GetParam().dialog);
    const QRect ok = shown.item(IDOK)->geometry();
    const QRect cancel = shown.item(IDCANCEL)->geometry();
    EXPECT_EQ(ok.top(), cancel.top());
    EXPECT_LE(ok.bottom(), shown.dialog->rect().bottom());
    // Direct children only: geometry() is relative to a widget's parent, so the positions of
    // deeper widgets could not be compared with those of the buttons.
    for (const QWidget* control : shown.dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow() || !control->isVisible() || control == shown.item(IDOK) ||
            control == shown.item(IDCANCEL)) {
            continue;
        }
        // bottom() is the last row of pixels inside the control. With OK beginning at 200, a
        // control that ends at 199 passes and one that ends at 200 overlaps the row.
        EXPECT_LT(control->geometry().bottom(), ok.top())
            << control->metaObject()->className() << " " << control->objectName().toStdString() << " at "
            << control->y() << ", OK at " << ok.top();
    }
}

// The test uses the geometry of IDOK and IDCANCEL without a null check, so a dialog listed here
// must have both.
INSTANTIATE_TEST_SUITE_P(Dialogs, ButtonRowTest,
                         ::testing::Values(DialogCase{"Broadcaster", Dialog::Broadcaster},
                                           DialogCase{"Settings", Dialog::Settings},
                                           DialogCase{"ComPort", Dialog::ComPort}),
                         test::CaseName());

struct TabCase
{
    std::string name;
    Dialog dialog;
    // Must name every stop, since the test expects the focus to return to the first after as many
    // Tabs as there are entries.
    std::vector<int> order; // template order of the controls that Tab reaches
    int first;              // what has the focus when the dialog opens; 0 the dialog itself
};

void PrintTo(const TabCase& c, std::ostream* os)
{
    *os << c.name;
}

class TabOrderTest : public ::testing::TestWithParam<TabCase>
{
};

TEST_P(TabOrderTest, TabVisitsTheControlsInTemplateOrderAndShiftTabGoesBack)
{
    const TabCase& c = GetParam();
    ShownDialog shown(c.dialog);
    ASSERT_TRUE(shown.active);
    const std::span<const int> ids(c.order);
    EXPECT_EQ(FocusedId(shown, ids), c.first);

    // The target is looked up anew for each key, because the key before it has moved the focus.
    // With no focus widget the key goes to the dialog.
    auto press = [&](Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : shown.dialog.get();
        QTest::keyClick(target, Qt::Key_Tab, modifiers);
    };
    // The round starts from a known control, as a dialog may open with the focus elsewhere: the
    // About box opens with it on itself.
    shown.item(c.order.front())->setFocus(Qt::TabFocusReason);
    // Runs one step past the last entry to see the focus wrap. With the four links of the About
    // box, Tabs 1 to 3 reach entries 1 to 3, and Tab 4 reaches entry 4 % 4 = 0, from which
    // Shift+Tab must go back to the last.
    for (size_t i = 1; i <= c.order.size(); ++i) {
        press(Qt::NoModifier);
        EXPECT_EQ(FocusedId(shown, ids), c.order[i % c.order.size()]) << "Tab number " << i;
    }
    press(Qt::ShiftModifier);
    EXPECT_EQ(FocusedId(shown, ids), c.order.back());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, TabOrderTest,
    ::testing::Values(
        TabCase{"Settings",
                Dialog::Settings,
                // The radio group is one stop; the arrow keys move within it.
                {IDOK, IDCANCEL, IDC_OUTPUT_COMPORT, IDC_COMPORT_SETTINGS, IDC_ABOUT, IDC_GGA_INTERVAL,
                 IDC_FIXED_LATITUDE, IDC_FIXED_LONGITUDE, IDC_FIXED_HEIGHT, IDC_TCP_SERVER, IDC_RECORD_FOLDER,
                 IDC_RECORD_FILES, IDC_UDP},
                IDOK},
        TabCase{"ComPort",
                Dialog::ComPort,
                {IDOK, IDCANCEL, IDC_PORT, IDC_BAUDRATE, IDC_DATABITS, IDC_PARITY, IDC_STOPBITS},
                IDOK},
        // No link has the focus at first: a habitual space bar opens nothing.
        TabCase{"About", Dialog::About, {IDC_LINK_UPDATE, IDC_LINK_INFO, IDC_LINK_MAIL, IDC_LINK_WEB}, 0},
        // The details text is read by the keyboard too, and Tab leaves it again for the filter and
        // the list of streams.
        TabCase{"SourceTable",
                Dialog::SourceTable,
                {IDC_PREVIOUS, IDC_NEXT, IDC_SELECT, IDCANCEL, IDC_DETAILS, IDC_FILTER, IDC_STREAMS},
                IDC_PREVIOUS}),
    test::CaseName());

TEST(KeyboardTest, SettingsByKeysAlone)
{
    ShownDialog shown(Dialog::Settings);
    ASSERT_TRUE(shown.active);
    auto& settings = static_cast<CSettingsDlg&>(*shown.dialog);
    auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

    auto checked = [&](int id) { return static_cast<QRadioButton*>(shown.item(id))->isChecked(); };

    shown.item(IDC_OUTPUT_COMPORT)->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_TRUE(checked(IDC_OUTPUT_COMPORT));
    // Within a radio group an arrow key moves the focus and the choice together, so None is
    // checked without a Space and COM-Port is unchecked.
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), shown.item(IDC_OUTPUT_NONE));
    EXPECT_TRUE(checked(IDC_OUTPUT_NONE));
    EXPECT_FALSE(checked(IDC_OUTPUT_COMPORT));
    key(Qt::Key_Escape);
    EXPECT_FALSE(settings.isVisible());
    // None was checked when Escape closed the dialog, yet the field still holds -1: a cancelled
    // choice does not reach it.
    EXPECT_EQ(settings.m_nOutput, -1);

    // The same dialog is opened a second time, so the wait for activation is needed again before
    // any key is sent.
    settings.OnInitDialog();
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    // From Cancel, Tab enters the radio group; Space chooses the button it reached.
    shown.item(IDCANCEL)->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    const QWidget* reached = QApplication::focusWidget();
    // Either button may take the focus here. The test remembers which one did and derives the
    // expected `m_nOutput` from it: 0 for COM-Port, 1 for None.
    ASSERT_TRUE(reached == shown.item(IDC_OUTPUT_COMPORT) || reached == shown.item(IDC_OUTPUT_NONE));
    key(Qt::Key_Space);
    key(Qt::Key_Return); // the default button, OK
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(settings.result(), QDialog::Accepted);
    EXPECT_EQ(settings.m_nOutput, reached == shown.item(IDC_OUTPUT_NONE) ? 1 : 0);
}

TEST(KeyboardTest, ComPortByKeysAlone)
{
    ShownDialog shown(Dialog::ComPort);
    ASSERT_TRUE(shown.active);
    auto& comPort = static_cast<CComPortDlg&>(*shown.dialog);

    shown.item(IDC_BAUDRATE)->setFocus(Qt::TabFocusReason);
    // Selects the whole "19200" in the editable list, so that the typed digits replace it instead
    // of being added to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "57600");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The next list's choice moves with the arrow keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Return in a closed list goes on to the dialog, whose default button accepts it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(comPort.isVisible());
    EXPECT_EQ(comPort.result(), QDialog::Accepted);
    // The text and the number are separate fields, so both are compared, to show that the typed
    // rate was also converted.
    EXPECT_EQ(comPort.m_settings.baudText, "57600");
    EXPECT_EQ(comPort.m_settings.baudRate, 57600);
    EXPECT_EQ(comPort.m_settings.dataBitsText, "7 data bits");
    EXPECT_EQ(comPort.m_settings.dataBits, 7);
}

TEST(KeyboardTest, AboutLinkByKeysAlone)
{
    // Records both schemes although one mail address is expected: a web link opened by mistake
    // would then appear in the list and fail the comparison.
    test::UrlRecorder handler({"https", "mailto"});
    ShownDialog shown(Dialog::About);
    ASSERT_TRUE(shown.active);
    QTest::keyClick(shown.dialog.get(), Qt::Key_Tab); // the update link, which is not pressed here
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Fatal, because the Space that follows would otherwise press whichever control the Tabs had
    // reached.
    ASSERT_EQ(QApplication::focusWidget(), shown.item(IDC_LINK_MAIL));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(handler.m_opened, QList<QUrl>{CAboutDlg::kMailUrl});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(shown.dialog->isVisible());
}

} // namespace

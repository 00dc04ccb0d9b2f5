#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "UrlRecorder.h"
#include "sourcetable/SourceTableReader.h"
#include "ui/CAboutDlg.h"
#include "ui/CComPortDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/CSourceTableDlg.h"
#include "ui/CStaticLink.h"
#include "ui/DialogTemplate.h"
#include "ui/MainWindowTemplate.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

using namespace ui;

namespace {

enum class Dialog
{
    Settings,
    ComPort,
    About,
    SourceTable,
    MainWindow, // its controls, on a dialog of their own
};

// One of the dialogs, shown without a parent and active, with a way to its controls by id.
struct ShownDialog
{
    explicit ShownDialog(Dialog which)
    {
        switch (which) {
        case Dialog::Settings: {
            auto settings = std::make_unique<CSettingsDlg>();
            settings->OnInitDialog();
            item = [d = settings.get()](int id) { return d->GetDlgItem(id); };
            dialog = std::move(settings);
            break;
        }
        case Dialog::ComPort: {
            auto comPort = std::make_unique<CComPortDlg>();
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
            EXPECT_TRUE(view->m_table.Parse(table));
            // Between the ends, where Previous and Next can both be pressed.
            view->m_strMountPoint = QStringLiteral("MPA2");
            view->OnInitDialog();
            item = [d = view.get()](int id) { return d->GetDlgItem(id); };
            dialog = std::move(view);
            break;
        }
        case Dialog::MainWindow: {
            dialog = std::make_unique<QDialog>();
            item = [controls = BuildMainWindow(dialog.get())](int id) { return controls.value(id); };
            break;
        }
        }
        dialog->show();
        dialog->activateWindow();
        active = QTest::qWaitForWindowActive(dialog.get());
    }

    std::unique_ptr<QDialog> dialog;
    std::function<QWidget*(int)> item;
    bool active = false;
};

// The control that has the keyboard's focus, by id: an editable pick list's own line edit counts
// as the pick list.
int FocusedId(const ShownDialog& shown, std::span<const int> ids)
{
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
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class AccessibleNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(AccessibleNameTest, ScreenReaderReadsTheControlWithItsLabel)
{
    const NameCase& c = GetParam();
    ShownDialog shown(c.dialog);
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(shown.item(c.id));
    ASSERT_NE(control, nullptr);
    // A pick list's name is the label that names it as its buddy; its own Name is its value.
    const auto labels = control->relations(QAccessible::Label);
    const QString name =
        labels.isEmpty() ? control->text(QAccessible::Name) : labels.front().first->text(QAccessible::Name);
    EXPECT_EQ(name, c.accessibleName);
    EXPECT_EQ(control->role(), c.role);
    EXPECT_TRUE(control->state().focusable);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, AccessibleNameTest,
    ::testing::Values(
        NameCase{"SettingsOk", Dialog::Settings, IDOK, "OK", QAccessible::Button},
        NameCase{"SettingsCancel", Dialog::Settings, IDCANCEL, "Cancel", QAccessible::Button},
        NameCase{"OutputComPort", Dialog::Settings, IDC_OUTPUT_COMPORT, "COM-Port", QAccessible::RadioButton},
        NameCase{"OutputNone", Dialog::Settings, IDC_OUTPUT_NONE, "None", QAccessible::RadioButton},
        NameCase{"ComPortSettings", Dialog::Settings, IDC_COMPORT_SETTINGS, "COM-Port Settings",
                 QAccessible::Button},
        NameCase{"About", Dialog::Settings, IDC_ABOUT, "About", QAccessible::Button},
        NameCase{"GgaInterval", Dialog::Settings, IDC_GGA_INTERVAL, "Send position every",
                 QAccessible::ComboBox},
        NameCase{"FixedLatitude", Dialog::Settings, IDC_FIXED_LATITUDE, "Latitude (\u00B0)",
                 QAccessible::EditableText},
        NameCase{"FixedLongitude", Dialog::Settings, IDC_FIXED_LONGITUDE, "Longitude (\u00B0)",
                 QAccessible::EditableText},
        NameCase{"FixedHeight", Dialog::Settings, IDC_FIXED_HEIGHT, "Height (m)", QAccessible::EditableText},
        NameCase{"ComPortOk", Dialog::ComPort, IDOK, "OK", QAccessible::Button},
        NameCase{"ComPortCancel", Dialog::ComPort, IDCANCEL, "Cancel", QAccessible::Button},
        NameCase{"Port", Dialog::ComPort, IDC_PORT, "Port", QAccessible::ComboBox},
        NameCase{"BaudRate", Dialog::ComPort, IDC_BAUDRATE, "Baud rate", QAccessible::ComboBox},
        NameCase{"DataBits", Dialog::ComPort, IDC_DATABITS, "Data bits", QAccessible::ComboBox},
        NameCase{"Parity", Dialog::ComPort, IDC_PARITY, "Parity", QAccessible::ComboBox},
        NameCase{"StopBits", Dialog::ComPort, IDC_STOPBITS, "Stop bits", QAccessible::ComboBox},
        NameCase{"UpdateLink", Dialog::About, IDC_LINK_UPDATE, "latest version.", QAccessible::Link},
        NameCase{"InfoLink", Dialog::About, IDC_LINK_INFO, "https://corvane.example.org", QAccessible::Link},
        NameCase{"MailLink", Dialog::About, IDC_LINK_MAIL, "E-Mail: team@corvane.example", QAccessible::Link},
        NameCase{"WebLink", Dialog::About, IDC_LINK_WEB, "corvane.example", QAccessible::Link},
        NameCase{"Previous", Dialog::SourceTable, IDC_PREVIOUS, "Previous", QAccessible::Button},
        NameCase{"Select", Dialog::SourceTable, IDC_SELECT, "Select", QAccessible::Button},
        NameCase{"Details", Dialog::SourceTable, IDC_DETAILS, "Stream details", QAccessible::EditableText},
        NameCase{"NetworkList", Dialog::MainWindow, IDC_NETWORK, "Select Network:", QAccessible::ComboBox},
        NameCase{"StreamList", Dialog::MainWindow, IDC_STREAM,
                 "Select Stream or Update:", QAccessible::ComboBox},
        NameCase{"Broadcaster", Dialog::MainWindow, IDC_BROADCASTER, "Broadcaster", QAccessible::Button}),
    test::CaseName());

// What Tab does not reach has a name too: the progress bar, and the counter, which the text
// before it labels, so that a screen reader reads "Bytes:" with the number.
TEST(MainWindowAccessTest, ProgressBarAndCounterAreNamed)
{
    ShownDialog shown(Dialog::MainWindow);
    QAccessibleInterface* progress = QAccessible::queryAccessibleInterface(shown.item(IDC_PROGRESS));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->text(QAccessible::Name), "Progress");
    EXPECT_EQ(progress->role(), QAccessible::ProgressBar);

    QAccessibleInterface* counter = QAccessible::queryAccessibleInterface(shown.item(IDC_BYTES));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(QAccessible::Name), "0");
    const auto labels = counter->relations(QAccessible::Label);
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
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(handler.m_opened, QList<QUrl>{CAboutDlg::kInfoUrl});
}

struct TabCase
{
    std::string name;
    Dialog dialog;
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

    auto press = [&](Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : shown.dialog.get();
        QTest::keyClick(target, Qt::Key_Tab, modifiers);
    };
    shown.item(c.order.front())->setFocus(Qt::TabFocusReason);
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
                 IDC_FIXED_LATITUDE, IDC_FIXED_LONGITUDE, IDC_FIXED_HEIGHT},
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
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), shown.item(IDC_OUTPUT_NONE));
    EXPECT_TRUE(checked(IDC_OUTPUT_NONE));
    EXPECT_FALSE(checked(IDC_OUTPUT_COMPORT));
    key(Qt::Key_Escape);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(settings.m_nOutput, -1);

    settings.OnInitDialog();
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    // From Cancel, Tab enters the radio group; Space chooses the button it reached.
    shown.item(IDCANCEL)->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    const QWidget* reached = QApplication::focusWidget();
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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "57600");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The next list's choice moves with the arrow keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(comPort.isVisible());
    EXPECT_EQ(comPort.result(), QDialog::Accepted);
    EXPECT_EQ(comPort.m_settings.baudText, "57600");
    EXPECT_EQ(comPort.m_settings.baudRate, 57600);
    EXPECT_EQ(comPort.m_settings.dataBitsText, "7 data bits");
    EXPECT_EQ(comPort.m_settings.dataBits, 7);
}

TEST(KeyboardTest, AboutLinkByKeysAlone)
{
    test::UrlRecorder handler({"https", "mailto"});
    ShownDialog shown(Dialog::About);
    ASSERT_TRUE(shown.active);
    QTest::keyClick(shown.dialog.get(), Qt::Key_Tab); // the update link, which is not pressed here
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), shown.item(IDC_LINK_MAIL));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(handler.m_opened, QList<QUrl>{CAboutDlg::kMailUrl});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(shown.dialog->isVisible());
}

} // namespace

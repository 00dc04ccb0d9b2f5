/*
 * Checks how the serial port dialog turns stored settings into list selections and, on OK, turns
 * the shown texts back into settings with their derived numbers. The fixture gives the dialog
 * default texts and a device folder of its own. A test may change the settings or add device links
 * and then calls Open(), which fills the lists. Click() on OK or Cancel ends the showing unless a
 * check refuses it. Two parameterized suites cover the way out, from text to number, and the way
 * in, from stored text to list item.
 */
#include "CaseName.h"
#include "ComboEntries.h"
#include "DeviceFolder.h"
#include "ModalDialog.h"
#include "PtyPair.h"
#include "QtPrinters.h"
#include "ui/CComPortDlg.h"
#include "ui/DialogTemplate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;
using test::Entries;

namespace {

// The dialog shown without a modal loop, holding the settings that a missing settings file gives.
// Its devices are looked for in a folder of the test's own, which holds none unless a test adds them.
class ComPortDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_devices.IsValid());
        // Must be set before Open(), which looks for devices; otherwise the port list would depend
        // on what is plugged into the machine running the test.
        m_dlg.m_deviceRoot = m_devices.Path();
        m_dlg.m_settings = {"COM1", "19200", "8 data bits", "no parity", "1 stop bit"};
        // Derives the numbers from the five texts. The parity code 0 that a mistyped parity must
        // leave standing comes from "no parity" here.
        m_dlg.m_settings.ParseTexts();
    }

    void Open()
    {
        // Fills the controls from m_settings anew, so a test can close the dialog and open it
        // again.
        m_dlg.OnInitDialog();
        m_dlg.show();
        m_dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dlg));
    }

    QComboBox* Combo(int id) const { return m_dlg.Combo(id); }
    void Click(int id) { QTest::mouseClick(static_cast<QPushButton*>(m_dlg.GetDlgItem(id)), Qt::LeftButton); }

    void Choose(int id, const QString& item)
    {
        // An exact match, so that "COM1" cannot end on "COM10". A missing item is reported by the
        // text looked for.
        const int index = Combo(id)->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << item.toStdString();
        Combo(id)->setCurrentIndex(index);
    }

    void Type(int id, const QString& text)
    {
        // Clearing is done by the program, but the text then arrives as key presses, so the
        // field's typing limit applies to it.
        Combo(id)->lineEdit()->clear();
        QTest::keyClicks(Combo(id)->lineEdit(), text);
    }

    // Declared before the dialog, so the folder still exists while the dialog is destroyed.
    test::DeviceFolder m_devices;
    CComPortDlg m_dlg;
};

struct OkCase
{
    std::string name;
    int id;
    bool typed; // typed into the field, or else chosen from the list
    QString text;
    // Pointers to members let a row say which text and which number it is about, and one test body
    // serves all five fields.
    QString ComSettings::*field;
    int32_t ComSettings::*number;
    int32_t expected;

    friend void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }
};

class ComPortOkTest : public ComPortDialogTest, public ::testing::WithParamInterface<OkCase>
{
};

TEST_P(ComPortOkTest, KeepsTheTextAndDerivesItsNumber)
{
    const OkCase& c = GetParam();
    Open();
    if (c.typed) {
        Type(c.id, c.text);
    } else {
        Choose(c.id, c.text);
    }
    Click(IDOK);
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.m_settings.*c.field, c.text);
    EXPECT_EQ(m_dlg.m_settings.*c.number, c.expected);
}

// The parity codes do not follow the list: "even parity" is the second item but has code 2, and
// "odd parity", the third, has code 1. Deriving the number from the index would swap them.
INSTANTIATE_TEST_SUITE_P(
    Fields, ComPortOkTest,
    ::testing::Values(
        OkCase{"PortTen", IDC_PORT, false, "COM10", &ComSettings::portText, &ComSettings::portNumber, 10},
        OkCase{"PortTwelve", IDC_PORT, false, "COM12", &ComSettings::portText, &ComSettings::portNumber, 12},
        OkCase{"Baud115200", IDC_BAUDRATE, false, "115200", &ComSettings::baudText, &ComSettings::baudRate,
               115200},
        OkCase{"Baud921600", IDC_BAUDRATE, false, "921600", &ComSettings::baudText, &ComSettings::baudRate,
               921600},
        OkCase{"OddParity", IDC_PARITY, false, "odd parity", &ComSettings::parityText, &ComSettings::parity,
               1},
        OkCase{"EvenParity", IDC_PARITY, false, "even parity", &ComSettings::parityText, &ComSettings::parity,
               2},
        // No item of the list; whether the driver takes it shows at the next Start.
        OkCase{"TypedBaudRate", IDC_BAUDRATE, true, "250000", &ComSettings::baudText, &ComSettings::baudRate,
               250000},
        OkCase{"SevenDataBits", IDC_DATABITS, false, "7 data bits", &ComSettings::dataBitsText,
               &ComSettings::dataBits, 7},
        OkCase{"TwoStopBits", IDC_STOPBITS, false, "2 stop bits", &ComSettings::stopBitsText,
               &ComSettings::stopBits, 2},
        // A mistyped parity leaves the code it had.
        OkCase{"UnknownParity", IDC_PARITY, true, "mark parity", &ComSettings::parityText,
               &ComSettings::parity, 0}),
    test::CaseName());

struct StoredCase
{
    std::string name;
    int id;
    QString ComSettings::*field;
    QString stored;
    QString shown;
    // Position in the list after opening. With -1 the field still shows the stored text, but no
    // item is selected.
    int index; // -1: no item begins with the stored text

    friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }
};

class ComPortStoredTextTest : public ComPortDialogTest, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(ComPortStoredTextTest, ShowsTheFirstItemBeginningWithItAndOkKeepsWhatIsShown)
{
    const StoredCase& c = GetParam();
    // A reference into the dialog's own settings: the next line sets what Open() will read, and
    // the last check reads what OK wrote there.
    QString& stored = m_dlg.m_settings.*c.field;
    stored = c.stored;
    Open();
    EXPECT_EQ(Combo(c.id)->currentIndex(), c.index);
    EXPECT_EQ(Combo(c.id)->currentText(), c.shown);
    Click(IDOK);
    EXPECT_EQ(stored, c.shown);
}

// Matching ignores case and takes the first item that begins with the stored text. So "1" finds "1
// stop bit" and not "1.5 stop bits", and "EVEN" is replaced by "even parity" on OK. Text that
// begins no item, such as "COM13", is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Fields, ComPortStoredTextTest,
    ::testing::Values(
        StoredCase{"StopBitsDigitOne", IDC_STOPBITS, &ComSettings::stopBitsText, "1", "1 stop bit", 0},
        // COM1 comes before COM10, which also begins with it.
        StoredCase{"PortInSmallLetters", IDC_PORT, &ComSettings::portText, "com1", "COM1", 0},
        StoredCase{"ParityInCapitals", IDC_PARITY, &ComSettings::parityText, "EVEN", "even parity", 1},
        StoredCase{"BaudRateOfNoItem", IDC_BAUDRATE, &ComSettings::baudText, "250000", "250000", -1},
        StoredCase{"HighBaudRate", IDC_BAUDRATE, &ComSettings::baudText, "921600", "921600", 12},
        StoredCase{"PortTwelve", IDC_PORT, &ComSettings::portText, "COM12", "COM12", 11},
        StoredCase{"PortOfNoItem", IDC_PORT, &ComSettings::portText, "COM13", "COM13", -1}),
    test::CaseName());

TEST_F(ComPortDialogTest, OffersTheItemsInOrderOnEveryShowing)
{
    const std::pair<int, QStringList> lists[] = {
        {IDC_PORT,
         {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "COM10", "COM11", "COM12"}},
        {IDC_BAUDRATE,
         {"50", "300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400",
          "460800", "921600"}},
        {IDC_DATABITS, {"7 data bits", "8 data bits"}},
        {IDC_PARITY, {"no parity", "even parity", "odd parity"}},
        {IDC_STOPBITS, {"1 stop bit", "1.5 stop bits", "2 stop bits"}},
    };
    // The second round would find doubled lists if opening added the items without clearing the
    // old ones.
    for (int showing = 1; showing <= 2; ++showing) {
        Open();
        for (const auto& [id, items] : lists) {
            EXPECT_EQ(Entries(Combo(id)), items) << "list " << id << ", showing " << showing;
            EXPECT_TRUE(Combo(id)->isEditable());
        }
        Click(IDCANCEL);
    }
}

TEST_F(ComPortDialogTest, TypingStopsAtEachFieldsLimit)
{
    // The port's limit is that of a path, well beyond what typing here reaches.
    const QString typed = QStringLiteral("12345678901234567890");
    const std::pair<int, int> limits[] = {{IDC_PORT, CComPortDlg::kPortTextLimit},
                                          {IDC_BAUDRATE, 10},
                                          {IDC_DATABITS, 15},
                                          {IDC_PARITY, 15},
                                          {IDC_STOPBITS, 15}};
    Open();
    for (const auto& [id, limit] : limits) {
        Type(id, typed);
        // left() returns the whole text when the limit is larger, so the port keeps all 20 digits,
        // the baud rate ends at "1234567890" and the other fields stop after 15.
        EXPECT_EQ(Combo(id)->currentText(), typed.left(limit)) << "list " << id;
    }
}

// The devices present when the dialog opens follow COM12; one chosen is kept by its path, which
// the port opens, and shows as itself at the next showing.
TEST_F(ComPortDialogTest, OffersThePresentDevicesAfterTheComPortsAndKeepsTheOneChosenByItsPath)
{
    // A pseudo-terminal plays the device. A link in the test's folder points to its slave side, so
    // no hardware is needed.
    test::PtyPair receiver;
    ASSERT_TRUE(receiver.IsOpen());
    const QString device = m_devices.Path(QStringLiteral("serial/by-id/usb-u-blox_AG_GNSS_receiver-if00"));
    ASSERT_TRUE(m_devices.Link(QStringLiteral("serial/by-id/usb-u-blox_AG_GNSS_receiver-if00"),
                               receiver.SlavePath()));
    Open();
    QStringList expected = OfferedComSettings().ports;
    expected << device;
    EXPECT_EQ(Entries(Combo(IDC_PORT)), expected);

    Choose(IDC_PORT, device);
    Click(IDOK);
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg.m_settings.portText, device);
    EXPECT_EQ(m_dlg.m_settings.portPath, device);
    // A path carries no COM number, so the number is 0 and portPath is what identifies the port.
    EXPECT_EQ(m_dlg.m_settings.portNumber, 0);

    Open();
    // The device is the last entry, behind the COM ports.
    EXPECT_EQ(Combo(IDC_PORT)->currentIndex(), expected.size() - 1);
    EXPECT_EQ(Combo(IDC_PORT)->currentText(), device);
    Click(IDCANCEL);
}

// A stored path that is not present now is shown as it stands, never as a device whose name
// begins with it or differs in case: OK keeps the path that the settings hold.
TEST_F(ComPortDialogTest, StoredPathOfADeviceNotPresentIsShownAsItStands)
{
    test::PtyPair receiver;
    ASSERT_TRUE(receiver.IsOpen());
    ASSERT_TRUE(m_devices.Link(QStringLiteral("ttyUSB10"), receiver.SlavePath()));
    // The first path is a beginning of the present "ttyUSB10", the second differs from it in case
    // only. The loose matching that turns "com1" into "COM1" would wrongly select the device for
    // both.
    for (const QString& stored :
         {m_devices.Path(QStringLiteral("ttyUSB1")), m_devices.Path(QStringLiteral("ttyusb10"))}) {
        m_dlg.m_settings.portText = stored;
        Open();
        EXPECT_EQ(Entries(Combo(IDC_PORT)).last(), m_devices.Path(QStringLiteral("ttyUSB10")));
        EXPECT_EQ(Combo(IDC_PORT)->currentIndex(), -1) << stored.toStdString();
        EXPECT_EQ(Combo(IDC_PORT)->currentText(), stored);
        Click(IDOK);
        EXPECT_EQ(m_dlg.m_settings.portText, stored);
    }
}

TEST_F(ComPortDialogTest, OverlongStoredTextIsRefusedOnOkAndKeepsTheDialogOpen)
{
    // One over the limit of 15. "no parity" does not match it, because an item has to begin with
    // the stored text and not the other way round.
    m_dlg.m_settings.parityText = QStringLiteral("no parity at all"); // 16 characters
    const ComSettings before = m_dlg.m_settings;
    Open();
    EXPECT_EQ(Combo(IDC_PARITY)->currentText(), "no parity at all");
    // A valid choice made alongside the bad text. The refused OK must not store it, while the list
    // must keep it for the second OK.
    Choose(IDC_PORT, "COM10");

    QString message;
    // Registered before the click, since the message box blocks inside Click() until it is
    // answered.
    test::OnNextModal<QMessageBox>([&](QMessageBox& box) {
        message = box.text();
        box.accept();
    });
    Click(IDOK);
    EXPECT_EQ(message, "Please enter no more than 15 characters.");
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.focusWidget(), Combo(IDC_PARITY));
    // Nothing is taken over from a refused OK.
    EXPECT_EQ(m_dlg.m_settings.portText, before.portText);
    EXPECT_EQ(m_dlg.m_settings.portNumber, before.portNumber);

    // Once shortened, it cannot grow past the limit again.
    QTest::keyClick(Combo(IDC_PARITY)->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(Combo(IDC_PARITY)->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(Combo(IDC_PARITY)->lineEdit(), "xy");
    // Two Backspaces leave "no parity at a" with 14 characters. The x makes 15, and the y is
    // dropped at the limit.
    EXPECT_EQ(Combo(IDC_PARITY)->currentText(), "no parity at ax");
    Click(IDOK);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.m_settings.parityText, "no parity at ax");
    // COM10 was chosen before the refusal and is taken over now, without being chosen again.
    EXPECT_EQ(m_dlg.m_settings.portNumber, 10);
}

TEST_F(ComPortDialogTest, CancelKeepsTheTextsAndNumbers)
{
    // A copy, so the comparison below does not depend on what the dialog does to its own settings.
    const ComSettings before = m_dlg.m_settings;
    Open();
    Choose(IDC_PORT, "COM10");
    Type(IDC_BAUDRATE, "57600");
    Choose(IDC_PARITY, "odd parity");
    Click(IDCANCEL);
    EXPECT_EQ(m_dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.m_settings.portText, before.portText);
    EXPECT_EQ(m_dlg.m_settings.baudText, before.baudText);
    EXPECT_EQ(m_dlg.m_settings.parityText, before.parityText);
    EXPECT_EQ(m_dlg.m_settings.Numbers(), before.Numbers());

    Open();
    // The controls are loaded from the settings again, so what was typed and then cancelled does
    // not come back.
    EXPECT_EQ(Combo(IDC_PORT)->currentText(), "COM1");
    EXPECT_EQ(Combo(IDC_BAUDRATE)->currentText(), "19200");
}

} // namespace

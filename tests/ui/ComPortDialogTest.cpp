#include "CaseName.h"
#include "ComboEntries.h"
#include "ModalDialog.h"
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
class ComPortDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dlg.m_settings = {"COM1", "19200", "8 data bits", "no parity", "1 stop bit"};
        m_dlg.m_settings.ParseTexts();
    }

    void Open()
    {
        m_dlg.OnInitDialog();
        m_dlg.show();
        m_dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dlg));
    }

    QComboBox* Combo(int id) const { return m_dlg.Combo(id); }
    void Click(int id) { QTest::mouseClick(static_cast<QPushButton*>(m_dlg.GetDlgItem(id)), Qt::LeftButton); }

    void Choose(int id, const QString& item)
    {
        const int index = Combo(id)->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << item.toStdString();
        Combo(id)->setCurrentIndex(index);
    }

    void Type(int id, const QString& text)
    {
        Combo(id)->lineEdit()->clear();
        QTest::keyClicks(Combo(id)->lineEdit(), text);
    }

    CComPortDlg m_dlg;
};

struct OkCase
{
    std::string name;
    int id;
    bool typed; // typed into the field, or else chosen from the list
    QString text;
    QString ComSettings::*field;
    int32_t ComSettings::*number;
    int32_t expected;
};

void PrintTo(const OkCase& c, std::ostream* os)
{
    *os << c.name;
}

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

INSTANTIATE_TEST_SUITE_P(
    Fields, ComPortOkTest,
    ::testing::Values(OkCase{"PortTen", IDC_PORT, false, "COM10", &ComSettings::portText,
                             &ComSettings::portNumber, 10},
                      OkCase{"OddParity", IDC_PARITY, false, "odd parity", &ComSettings::parityText,
                             &ComSettings::parity, 1},
                      OkCase{"EvenParity", IDC_PARITY, false, "even parity", &ComSettings::parityText,
                             &ComSettings::parity, 2},
                      // No item of the list; whether the driver takes it shows at the next Start.
                      OkCase{"TypedBaudRate", IDC_BAUDRATE, true, "57600", &ComSettings::baudText,
                             &ComSettings::baudRate, 57600},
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
    int index; // -1: no item begins with the stored text
};

void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

class ComPortStoredTextTest : public ComPortDialogTest, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(ComPortStoredTextTest, ShowsTheFirstItemBeginningWithItAndOkKeepsWhatIsShown)
{
    const StoredCase& c = GetParam();
    QString& stored = m_dlg.m_settings.*c.field;
    stored = c.stored;
    Open();
    EXPECT_EQ(Combo(c.id)->currentIndex(), c.index);
    EXPECT_EQ(Combo(c.id)->currentText(), c.shown);
    Click(IDOK);
    EXPECT_EQ(stored, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ComPortStoredTextTest,
    ::testing::Values(
        StoredCase{"StopBitsDigitOne", IDC_STOPBITS, &ComSettings::stopBitsText, "1", "1 stop bit", 0},
        // COM1 comes before COM10, which also begins with it.
        StoredCase{"PortInSmallLetters", IDC_PORT, &ComSettings::portText, "com1", "COM1", 0},
        StoredCase{"ParityInCapitals", IDC_PARITY, &ComSettings::parityText, "EVEN", "even parity", 1},
        StoredCase{"BaudRateOfNoItem", IDC_BAUDRATE, &ComSettings::baudText, "115200", "115200", -1},
        StoredCase{"PortOfNoItem", IDC_PORT, &ComSettings::portText, "COM12", "COM12", -1}),
    test::CaseName());

TEST_F(ComPortDialogTest, OffersTheItemsInOrderOnEveryShowing)
{
    const std::pair<int, QStringList> lists[] = {
        {IDC_PORT, {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "COM10"}},
        {IDC_BAUDRATE, {"50", "300", "1200", "2400", "4800", "9600", "19200", "38400"}},
        {IDC_DATABITS, {"7 data bits", "8 data bits"}},
        {IDC_PARITY, {"no parity", "even parity", "odd parity"}},
        {IDC_STOPBITS, {"1 stop bit", "1.5 stop bits", "2 stop bits"}},
    };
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
    const std::pair<int, int> limits[] = {
        {IDC_PORT, 10}, {IDC_BAUDRATE, 10}, {IDC_DATABITS, 15}, {IDC_PARITY, 15}, {IDC_STOPBITS, 15}};
    Open();
    for (const auto& [id, limit] : limits) {
        Type(id, QStringLiteral("12345678901234567890"));
        EXPECT_EQ(Combo(id)->currentText(), QStringLiteral("12345678901234567890").left(limit))
            << "list " << id;
    }
}

TEST_F(ComPortDialogTest, OverlongStoredTextIsRefusedOnOkAndKeepsTheDialogOpen)
{
    m_dlg.m_settings.parityText = QStringLiteral("no parity at all"); // 16 characters
    const ComSettings before = m_dlg.m_settings;
    Open();
    EXPECT_EQ(Combo(IDC_PARITY)->currentText(), "no parity at all");
    Choose(IDC_PORT, "COM10");

    QString message;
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
    EXPECT_EQ(Combo(IDC_PARITY)->currentText(), "no parity at ax");
    Click(IDOK);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.m_settings.parityText, "no parity at ax");
    EXPECT_EQ(m_dlg.m_settings.portNumber, 10);
}

TEST_F(ComPortDialogTest, CancelKeepsTheTextsAndNumbers)
{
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
    EXPECT_EQ(Combo(IDC_PORT)->currentText(), "COM1");
    EXPECT_EQ(Combo(IDC_BAUDRATE)->currentText(), "19200");
}

} // namespace

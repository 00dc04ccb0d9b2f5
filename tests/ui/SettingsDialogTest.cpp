/*
 * Checks that the settings dialog moves its values between members and controls correctly: members
 * are shown on opening, taken back on OK and left alone on Cancel, Escape or a refused OK. Most
 * tests set the members, call Open, act on the controls and read the members again, with parameter
 * tables listing the combinations. Tests that involve a further modal dialog queue their steps
 * with OnNextModal before the call that opens it, because that call does not return until the
 * dialog has closed.
 */
#include "CaseName.h"
#include "ComboEntries.h"
#include "ModalDialog.h"
#include "QtPrinters.h"
#include "ui/CAboutDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/DialogTemplate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;

namespace {

class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The texts have to be in place before ParseTexts reads them. COM1 and no parity also
        // differ from what the serial port test picks later, so its results cannot come from here.
        m_dlg.m_dlgComPort.m_settings = {"COM1", "19200", "8 data bits", "no parity", "1 stop bit"};
        m_dlg.m_dlgComPort.m_settings.ParseTexts();
    }

    // Shows the dialog without a modal loop, so the test carries on after the call. OnInitDialog
    // loads the controls from the members, which is why a test sets the members first; calling
    // Open again loads them anew.
    void Open()
    {
        m_dlg.OnInitDialog();
        m_dlg.show();
    }

    QRadioButton* Radio(int id) const { return static_cast<QRadioButton*>(m_dlg.GetDlgItem(id)); }
    QComboBox* Intervals() const { return static_cast<QComboBox*>(m_dlg.GetDlgItem(IDC_GGA_INTERVAL)); }
    QLineEdit* Edit(int id) const { return static_cast<QLineEdit*>(m_dlg.GetDlgItem(id)); }

    void Type(int id, const QString& text) const
    {
        // The old text is removed first, since typing would otherwise add to it. With an empty
        // text nothing is typed afterwards, so Type(id, "") leaves the field empty.
        Edit(id)->selectAll();
        QTest::keyClick(Edit(id), Qt::Key_Delete);
        QTest::keyClicks(Edit(id), text);
    }

    void SetPosition(int32_t interval, const QString& latitude, const QString& longitude,
                     const QString& height)
    {
        m_dlg.m_nGgaInterval = interval;
        m_dlg.m_strLatitude = latitude;
        m_dlg.m_strLongitude = longitude;
        m_dlg.m_strHeight = height;
    }

    // Reads the members and not the controls, so it gives what the dialog has stored. The interval
    // comes first as a decimal text, which lets one list comparison cover all four values.
    QStringList Position() const
    {
        return {QString::number(m_dlg.m_nGgaInterval), m_dlg.m_strLatitude, m_dlg.m_strLongitude,
                m_dlg.m_strHeight};
    }

    // Static, so the steps given to OnNextModal can use it without capturing the test, and a
    // template, so it serves each dialog type that has GetDlgItem. If the button opens a modal
    // dialog, the call returns only after that one has closed.
    template <class Dialog> static void Click(const Dialog& dialog, int id)
    {
        QTest::mouseClick(static_cast<QAbstractButton*>(dialog.GetDlgItem(id)), Qt::LeftButton);
    }

    CSettingsDlg m_dlg;
};

struct OutputCase
{
    std::string name;
    // 0 is the COM port and 1 is no output; with other values neither radio button is checked.
    int32_t before;
    int click; // the radio button clicked, or 0 for none
    int button;
    int32_t after;
};

void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsOutputTest : public SettingsDialogTest, public ::testing::WithParamInterface<OutputCase>
{
};

TEST_P(SettingsOutputTest, OkStoresTheRadioChoiceAndCancelKeepsTheOneBefore)
{
    const OutputCase& c = GetParam();
    m_dlg.m_nOutput = c.before;
    Open();
    EXPECT_EQ(Radio(IDC_OUTPUT_COMPORT)->isChecked(), c.before == 0);
    EXPECT_EQ(Radio(IDC_OUTPUT_NONE)->isChecked(), c.before == 1);
    if (c.click != 0) {
        Click(m_dlg, c.click);
    }
    Click(m_dlg, c.button);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.result(), c.button == IDOK ? QDialog::Accepted : QDialog::Rejected);
    // OK reads the choice back from the buttons: a value of 7 checks neither, so OK without a
    // click stores -1 and not 7. Cancel does not touch the member, so -1 stays -1 even after a
    // click on a button.
    EXPECT_EQ(m_dlg.m_nOutput, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SettingsOutputTest,
    ::testing::Values(OutputCase{"OkTakesNone", 0, IDC_OUTPUT_NONE, IDOK, 1},
                      OutputCase{"OkTakesComPort", 1, IDC_OUTPUT_COMPORT, IDOK, 0},
                      OutputCase{"CancelKeepsComPort", 0, IDC_OUTPUT_NONE, IDCANCEL, 0},
                      OutputCase{"CancelKeepsNoChoice", -1, IDC_OUTPUT_NONE, IDCANCEL, -1},
                      OutputCase{"OkWithNoChoiceKeepsNoChoice", -1, 0, IDOK, -1},
                      OutputCase{"OkAfterNoChoiceTakesNone", -1, IDC_OUTPUT_NONE, IDOK, 1},
                      // Only the values 0 and 1 have a button.
                      OutputCase{"OkWithAnUnknownValueAndNoClick", 7, 0, IDOK, -1}),
    test::CaseName());

TEST_F(SettingsDialogTest, IntervalListOffersTheFiveAndShowsTheOneHeld)
{
    // The same dialog is opened three times, so the list must still have five entries on the third
    // showing and not grow with each one. The values are out of list order, which shows that the
    // entry is found by its seconds.
    for (const auto& [seconds, shown] : {std::pair{0, "once"}, {30, "30 s"}, {10, "10 s"}}) {
        m_dlg.m_nGgaInterval = seconds;
        Open();
        EXPECT_EQ(test::Entries(Intervals()), QStringList({"once", "5 s", "10 s", "30 s", "60 s"}));
        EXPECT_FALSE(Intervals()->isEditable());
        EXPECT_EQ(Intervals()->currentText(), shown);
        m_dlg.reject();
    }
}

// What the user does with the position settings, and how the dialog ends.
struct PositionCase
{
    std::string name;
    // Indexes follow the list "once", 5, 10, 30 and 60 seconds, so index 4 is stored as "60" and
    // index 0 as "0".
    int choose;        // the interval's index to choose, or -1 for none
    QStringList typed; // latitude, longitude and height; none: left as shown
    // Key_unknown is only a marker for a click on the Cancel button and is not sent as a key.
    Qt::Key close;     // Return (OK), Escape or, for Cancel, Key_unknown
    QStringList after; // the interval's seconds and the three texts
};

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsDialogPositionTest : public SettingsDialogTest,
                                   public ::testing::WithParamInterface<PositionCase>
{
};

TEST_P(SettingsDialogPositionTest, OkKeepsWhatWasChosenAndTypedAndEscapeOrCancelWhatWasBefore)
{
    const PositionCase& c = GetParam();
    // Each value starts out set, so a case that changes one of them also shows that the others are
    // kept. OkTakesOnce, for example, turns 10 into 0 and leaves the three texts as they were.
    SetPosition(10, "47.5", "8.25", "400");
    Open();
    EXPECT_EQ(Edit(IDC_FIXED_LATITUDE)->text(), "47.5");
    EXPECT_EQ(Edit(IDC_FIXED_HEIGHT)->text(), "400");
    if (c.choose >= 0) {
        Intervals()->setCurrentIndex(c.choose);
    }
    // An empty list and a list of three empty texts differ: the first leaves the fields as shown,
    // the second clears them. Clearing all three is a valid input that OK accepts as no fixed
    // position.
    if (!c.typed.isEmpty()) {
        Type(IDC_FIXED_LATITUDE, c.typed[0]);
        Type(IDC_FIXED_LONGITUDE, c.typed[1]);
        Type(IDC_FIXED_HEIGHT, c.typed[2]);
    }
    if (c.close == Qt::Key_unknown) {
        Click(m_dlg, IDCANCEL);
    } else {
        // The key goes to a field that is being edited and not to the dialog itself, so it has to
        // get past the line edit to close the dialog.
        QTest::keyClick(Edit(IDC_FIXED_HEIGHT), c.close);
    }
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(Position(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDialogPositionTest,
    ::testing::Values(
        PositionCase{"OkTakesOnce", 0, {}, Qt::Key_Return, {"0", "47.5", "8.25", "400"}},
        PositionCase{"OkTakesSixtySeconds", 4, {}, Qt::Key_Return, {"60", "47.5", "8.25", "400"}},
        PositionCase{"OkTakesAnotherPosition",
                     -1,
                     {"-33.9", "18.4", "-12"},
                     Qt::Key_Return,
                     {"10", "-33.9", "18.4", "-12"}},
        PositionCase{"OkWithEmptyFieldsTakesNone", 1, {"", "", ""}, Qt::Key_Return, {"5", "", "", ""}},
        PositionCase{
            "EscapeKeepsTheOnesBefore", 0, {"1", "2", "3"}, Qt::Key_Escape, {"10", "47.5", "8.25", "400"}},
        PositionCase{
            "CancelKeepsTheOnesBefore", 3, {"", "", ""}, Qt::Key_unknown, {"10", "47.5", "8.25", "400"}}),
    test::CaseName());

// A fixed position that is not one, and the field that OK names.
struct InvalidCase
{
    std::string name;
    QStringList typed;
    // The first field that fails, in the order latitude, longitude, height. With only "47" typed,
    // both other fields are empty, and the longitude is the one named.
    int field;
    // Held as UTF-8 because of the degree sign, and converted with fromUtf8 before the comparison.
    const char* message;
};

void PrintTo(const InvalidCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsDialogInvalidPositionTest : public SettingsDialogTest,
                                          public ::testing::WithParamInterface<InvalidCase>
{
};

TEST_P(SettingsDialogInvalidPositionTest, OkShowsWhatTheFieldTakesAndTheDialogStaysOpenUnchanged)
{
    const InvalidCase& c = GetParam();
    m_dlg.m_nOutput = 1;
    SetPosition(30, "", "", "");
    Open();
    // The output and the interval are changed as well as the position, so the checks at the end
    // show that a refused OK stores none of them, not even the valid ones.
    Click(m_dlg, IDC_OUTPUT_COMPORT);
    Intervals()->setCurrentIndex(0);
    Type(IDC_FIXED_LATITUDE, c.typed[0]);
    Type(IDC_FIXED_LONGITUDE, c.typed[1]);
    Type(IDC_FIXED_HEIGHT, c.typed[2]);

    QString message;
    // Queued before the click, because the click on OK stays inside the message box's own loop
    // until this step accepts the box. The captured text is therefore filled in by the time the
    // click returns.
    test::OnNextModal<QMessageBox>([&](QMessageBox& box) {
        message = box.text();
        box.accept();
    });
    Click(m_dlg, IDOK);

    EXPECT_EQ(message, QString::fromUtf8(c.message));
    EXPECT_TRUE(m_dlg.isVisible());
    // The dialog's own focusWidget() is asked, which, unlike the one of QApplication, does not
    // need the window to be active.
    EXPECT_EQ(m_dlg.focusWidget(), Edit(c.field));
    // Nothing of a refused OK is taken over.
    EXPECT_EQ(Position(), QStringList({"30", "", "", ""}));
    EXPECT_EQ(m_dlg.m_nOutput, 1);
    // The position comes from the texts held, which are still empty, and not from those left in
    // the fields.
    EXPECT_EQ(m_dlg.FixedPosition(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDialogInvalidPositionTest,
    ::testing::Values(
        InvalidCase{
            "LatitudeBeyondThePole",
            {"90.5", "8", "400"},
            IDC_FIXED_LATITUDE,
            "Please enter a number between -90 and 90 for Latitude (\u00B0), or leave all three fields of "
            "the fixed position empty."},
        InvalidCase{
            "LongitudeNotANumber",
            {"47", "east", "400"},
            IDC_FIXED_LONGITUDE,
            "Please enter a number between -180 and 180 for Longitude (\u00B0), or leave all three fields "
            "of the fixed position empty."},
        // A comma is no decimal point here, whatever the locale.
        InvalidCase{
            "HeightWithADecimalComma",
            {"47", "8", "400,5"},
            IDC_FIXED_HEIGHT,
            "Please enter a number between -1000 and 100000 for Height (m), or leave all three fields of "
            "the fixed position empty."},
        InvalidCase{
            "OnlyTheLatitude",
            {"47", "", ""},
            IDC_FIXED_LONGITUDE,
            "Please enter a number between -180 and 180 for Longitude (\u00B0), or leave all three fields "
            "of the fixed position empty."}),
    test::CaseName());

TEST_F(SettingsDialogTest, FixedPositionIsTheNumbersOfTheTextsHeld)
{
    // The blanks before and after the numbers are deliberate: " -33.5" has to give -33.5. The
    // members are set directly, so no dialog needs to be open.
    SetPosition(10, " -33.5", "18.25 ", "-12");
    EXPECT_EQ(m_dlg.FixedPosition(), (nmea::FixedPosition{-33.5, 18.25, -12}));
    // Three empty texts give no position at all, which is not the same as the valid position 0, 0,
    // 0.
    SetPosition(10, "", "", "");
    EXPECT_EQ(m_dlg.FixedPosition(), std::nullopt);
}

// The buttons outlive the first showing, so opening with -1 has to undo the check made for 0. Qt
// does not let the checked button of an exclusive group be unchecked by a plain setChecked(false),
// so the last clicks make sure that exclusiveness still works after the clearing.
TEST_F(SettingsDialogTest, ShowingNoChoiceAgainClearsTheButtonCheckedBefore)
{
    m_dlg.m_nOutput = 0;
    Open();
    Click(m_dlg, IDCANCEL);
    m_dlg.m_nOutput = -1;
    Open();
    EXPECT_FALSE(Radio(IDC_OUTPUT_COMPORT)->isChecked());
    EXPECT_FALSE(Radio(IDC_OUTPUT_NONE)->isChecked());
    // The group still lets one button be checked at a time.
    Click(m_dlg, IDC_OUTPUT_COMPORT);
    Click(m_dlg, IDC_OUTPUT_NONE);
    EXPECT_FALSE(Radio(IDC_OUTPUT_COMPORT)->isChecked());
    EXPECT_TRUE(Radio(IDC_OUTPUT_NONE)->isChecked());
}

TEST_F(SettingsDialogTest, ComPortOkThenCancelHereKeepsTheNewSerialSettingsAndTheOldOutput)
{
    m_dlg.m_nOutput = 0;
    // Queued first although its dialog opens second: each step waits for its own dialog type, and
    // the settings step below is held up inside its click until this one has closed the COM port
    // dialog.
    test::OnNextModal<CComPortDlg>([](CComPortDlg& comPort) {
        comPort.Combo(IDC_PORT)->setCurrentIndex(comPort.Combo(IDC_PORT)->findText("COM10"));
        comPort.Combo(IDC_PARITY)->setCurrentIndex(comPort.Combo(IDC_PARITY)->findText("odd parity"));
        // OK here stores the serial settings at once, so the later Cancel in the settings dialog
        // does not take them back. It only drops the output choice.
        Click(comPort, IDOK);
    });
    test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
        Click(settings, IDC_OUTPUT_NONE);
        Click(settings, IDC_COMPORT_SETTINGS); // returns when the COM-Port dialog has closed
        EXPECT_TRUE(settings.isVisible());
        Click(settings, IDCANCEL);
    });
    EXPECT_EQ(m_dlg.DoModal(), QDialog::Rejected);

    const ComSettings& com = m_dlg.m_dlgComPort.m_settings;
    EXPECT_EQ(com.portText, "COM10");
    EXPECT_EQ(com.portNumber, 10);
    EXPECT_EQ(com.parityText, "odd parity");
    EXPECT_EQ(com.parity, 1);
    EXPECT_EQ(m_dlg.m_nOutput, 0);
}

TEST_F(SettingsDialogTest, AboutOpensAFreshBoxEachTimeAndDiscardsIt)
{
    // A QPointer becomes null when its object is destroyed, so the list can tell later whether
    // each box is gone without touching freed memory.
    QList<QPointer<CAboutDlg>> boxes;
    for (int showing = 0; showing < 2; ++showing) {
        // Both steps wait for the same type. Whichever runs first rejects the box and so hides it,
        // and the other goes on waiting for a visible one, which is the second box.
        test::OnNextModal<CAboutDlg>([&](CAboutDlg& about) {
            boxes << &about;
            about.reject();
        });
    }
    test::OnNextModal<CSettingsDlg>([](CSettingsDlg& settings) {
        Click(settings, IDC_ABOUT);
        Click(settings, IDC_ABOUT);
        Click(settings, IDOK);
    });
    m_dlg.DoModal();
    // The size is asserted before the entries are read, as a step that never ran would leave the
    // list too short to index.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].isNull());
    EXPECT_TRUE(boxes[1].isNull());
}

} // namespace

#include "CaseName.h"
#include "ModalDialog.h"
#include "QtPrinters.h"
#include "ui/CAboutDlg.h"
#include "ui/CSettingsDlg.h"
#include "ui/DialogTemplate.h"

#include <QComboBox>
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
        m_dlg.m_dlgComPort.m_settings = {"COM1", "19200", "8 data bits", "no parity", "1 stop bit"};
        m_dlg.m_dlgComPort.m_settings.ParseTexts();
    }

    void Open()
    {
        m_dlg.OnInitDialog();
        m_dlg.show();
    }

    QRadioButton* Radio(int id) const { return static_cast<QRadioButton*>(m_dlg.GetDlgItem(id)); }

    template <class Dialog> static void Click(const Dialog& dialog, int id)
    {
        QTest::mouseClick(static_cast<QAbstractButton*>(dialog.GetDlgItem(id)), Qt::LeftButton);
    }

    CSettingsDlg m_dlg;
};

struct OutputCase
{
    std::string name;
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
    test::OnNextModal<CComPortDlg>([](CComPortDlg& comPort) {
        comPort.Combo(IDC_PORT)->setCurrentIndex(comPort.Combo(IDC_PORT)->findText("COM10"));
        comPort.Combo(IDC_PARITY)->setCurrentIndex(comPort.Combo(IDC_PARITY)->findText("odd parity"));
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
    QList<QPointer<CAboutDlg>> boxes;
    for (int showing = 0; showing < 2; ++showing) {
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
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].isNull());
    EXPECT_TRUE(boxes[1].isNull());
}

} // namespace

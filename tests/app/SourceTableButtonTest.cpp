#include "ControllerFixture.h"
#include "ModalDialog.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "support/SettingsChange.h"
#include "ui/CSourceTableDlg.h"
#include "ui/DialogTemplate.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window with the sample table cached and its stream MPA1 chosen; the user opens the
// details view with the Source Table button.
class SourceTableButtonTest : public test::ControllerFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        WriteFile("Corvane.ini", "[GNSS]\nMount Point=MPA1\nNetwork=All\n");
    }

    // Presses the button, then `buttons` in the details view.
    void PressSourceTable(std::vector<int> buttons)
    {
        test::OnNextModal<CSourceTableDlg>([buttons](CSourceTableDlg& view) {
            for (const int id : buttons) {
                QTest::mouseClick(qobject_cast<QAbstractButton*>(view.GetDlgItem(id)), Qt::LeftButton);
            }
        });
        QTest::mouseClick(Button(ui::IDC_SOURCETABLE), Qt::LeftButton);
    }
};

// Entry n of the view is entry n of the list under "All"; picking it moves the network list to
// the stream's network.
TEST_F(SourceTableButtonTest, SelectChoosesTheStreamShownAndMovesTheNetworkList)
{
    m_dlg->Engine().SetStatus("ERROR: Failed connect to caster");
    m_dlg->UpdateData(false);
    PressSourceTable({ui::IDC_NEXT, ui::IDC_SELECT});
    EXPECT_EQ(m_dlg->m_dlgSourceTable.m_nEntry, 2);
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, "MPA2");
    EXPECT_TRUE(m_dlg->Engine().NeedsPosition());
    EXPECT_EQ(Combo(ui::IDC_NETWORK)->currentText(), "NETA");
    EXPECT_EQ(Combo(ui::IDC_STREAM)->currentText(), "Beta/RTK/GPS+GLO");
    EXPECT_EQ(Text(ui::IDC_STATUS), "Adjust Settings or press START.");
}

// The list's distances are from the fixed position while no receiver gives one.
TEST_F(SourceTableButtonTest, DistancesAreFromTheFixedPosition)
{
    ChangeSettings(m_dlg->Engine(), [](SettingsValues& s) {
        s.fixedLatitude = QStringLiteral("50.0");
        s.fixedLongitude = QStringLiteral("8.0");
        s.fixedHeight = QStringLiteral("120");
    });
    PressSourceTable({ui::IDCANCEL});
    ASSERT_TRUE(m_dlg->m_dlgSourceTable.m_distanceFrom);
    EXPECT_EQ(*m_dlg->m_dlgSourceTable.m_distanceFrom, (nmea::FixedPosition{50.0, 8.0, 120.0}));
}

TEST_F(SourceTableButtonTest, CancelChangesNothing)
{
    m_dlg->Engine().SetStatus("ERROR: Failed connect to caster");
    m_dlg->UpdateData(false);
    PressSourceTable({ui::IDC_NEXT, ui::IDC_NEXT, ui::IDCANCEL});
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, "MPA1");
    EXPECT_EQ(Combo(ui::IDC_STREAM)->currentText(), "Alpha/DGPS/NETA");
    EXPECT_EQ(Text(ui::IDC_STATUS), "ERROR: Failed connect to caster");
}

} // namespace

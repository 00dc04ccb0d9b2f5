/*
 * Drives the source table dialog as a user would and checks the entry it shows, its text and which
 * buttons can be pressed. Each test first calls Open, which parses a table into the dialog, names
 * a mount point and shows the window; the test then compares the dialog's fields and controls with
 * the expected state, in some cases after clicks or a key press. Entries count from 1, and 0
 * stands for a table without streams.
 */
#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "sourcetable/SourceTableReader.h"
#include "ui/CSourceTableDlg.h"
#include "ui/DialogTemplate.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;

namespace {

// The details view over the sample table (four streams), shown without a modal loop so that the
// test can press its buttons.
class SourceTableDialogTest : public ::testing::Test
{
protected:
    // The opening entry depends on both the table and the mount point, so they are set before
    // OnInitDialog, which is called by hand here. The return type has to stay void, because the
    // ASSERT macros leave the function with a plain return.
    void Open(const QByteArray& table, const QString& mountPoint)
    {
        SourceTableBytesReader reader(table);
        ASSERT_TRUE(m_dlg.m_table.Parse(reader));
        m_dlg.m_strHostPort = QStringLiteral("caster.example:2101/TestCaster");
        m_dlg.m_strMountPoint = mountPoint;
        m_dlg.OnInitDialog();
        m_dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dlg));
    }

    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(m_dlg.GetDlgItem(id)); }
    bool Enabled(int id) const { return m_dlg.GetDlgItem(id)->isEnabled(); }
    QString Shown() const
    {
        return qobject_cast<QPlainTextEdit*>(m_dlg.GetDlgItem(IDC_DETAILS))->toPlainText();
    }

    // Previous, Next and Select as they can be pressed now.
    std::vector<bool> Buttons() const
    {
        return {Enabled(IDC_PREVIOUS), Enabled(IDC_NEXT), Enabled(IDC_SELECT)};
    }

    CSourceTableDlg m_dlg;
};

TEST_F(SourceTableDialogTest, OpensAtTheStreamOfTheMountPointAndPagesToBothEnds)
{
    Open(test::kSampleTable, "MPA2");
    EXPECT_EQ(m_dlg.m_nCount, 4);
    EXPECT_EQ(m_dlg.m_nEntry, 2);
    EXPECT_EQ(Buttons(), (std::vector{true, true, true}));
    EXPECT_TRUE(m_dlg.m_strDetails.contains("\r\nStream: Beta, Entry No: 2 of 4\r\nMountpoint: MPA2\r\n"));
    // The control shows the lines without their carriage returns.
    EXPECT_TRUE(Shown().startsWith("Broadcaster: TestCaster operated by Operator C in DEU\n"
                                   "Won't handle incoming NMEA-GGA\nhttp://caster.example\n\nStream: Beta"))
        << Shown().toStdString();
    EXPECT_FALSE(Shown().contains(u'\r'));

    // Entry 2 goes to 3 and then to 4, the last, where Next is disabled and Select stays enabled.
    QTest::mouseClick(Button(IDC_NEXT), Qt::LeftButton);
    QTest::mouseClick(Button(IDC_NEXT), Qt::LeftButton);
    EXPECT_EQ(m_dlg.m_nEntry, 4);
    EXPECT_EQ(Buttons(), (std::vector{true, false, true}));
    EXPECT_TRUE(Shown().contains("Stream: Delta, Entry No: 4 of 4\nMountpoint: MPC1\n"));

    // Three steps back from entry 4 reach entry 1, which disables Previous and enables Next again.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(Button(IDC_PREVIOUS), Qt::LeftButton);
    }
    EXPECT_EQ(m_dlg.m_nEntry, 1);
    EXPECT_EQ(Buttons(), (std::vector{false, true, true}));
    EXPECT_TRUE(Shown().contains("Stream: Alpha, Entry No: 1 of 4\nMountpoint: MPA1\n"));
}

struct OpeningCase
{
    const char* name;
    QByteArray table;
    QString mountPoint;
    int32_t entry;
    std::vector<bool> buttons; // Previous, Next, Select
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const OpeningCase& c, std::ostream* os)
{
    *os << c.name;
}

class SourceTableDialogOpening : public SourceTableDialogTest,
                                 public ::testing::WithParamInterface<OpeningCase>
{
};

TEST_P(SourceTableDialogOpening, EntryAndButtonsFollowTheTable)
{
    Open(GetParam().table, GetParam().mountPoint);
    EXPECT_EQ(m_dlg.m_nEntry, GetParam().entry);
    EXPECT_EQ(Buttons(), GetParam().buttons);
}

const QByteArray kOneStream = "STR;ONE;One;RAW;;0;GPS;NETA;DEU;1;2;0;0;G;none;N;N;0;m\r\nENDSOURCETABLE\r\n";

// A mount point that the table lacks, such as NONE, opens entry 1. With one stream the first and
// last entry coincide, so both paging buttons are off; with no stream Select is off too, as there
// is nothing to choose.
INSTANTIATE_TEST_SUITE_P(
    Openings, SourceTableDialogOpening,
    ::testing::Values(
        OpeningCase{"LastStream", test::kSampleTable, "MPC1", 4, {true, false, true}},
        OpeningCase{"UnknownMountPoint", test::kSampleTable, "NONE", 1, {false, true, true}},
        OpeningCase{"UpdateSourceTable", test::kSampleTable, "Update source table", 1, {false, true, true}},
        OpeningCase{"OneStream", kOneStream, "", 1, {false, false, true}},
        OpeningCase{"NoStream", "ENDSOURCETABLE\r\n", "MPA1", 0, {false, false, false}}),
    test::CaseName());

TEST_F(SourceTableDialogTest, OneStreamReadsEntryOneOfOne)
{
    Open(kOneStream, "ONE");
    EXPECT_TRUE(m_dlg.m_strDetails.contains("Stream: One, Entry No: 1 of 1\r\n"));
}

// Enter anywhere presses Select, the default button, which ends the dialog with the entry shown.
TEST_F(SourceTableDialogTest, EnterSelectsTheStreamShown)
{
    Open(test::kSampleTable, "MPB1");
    QSignalSpy accepted(&m_dlg, &QDialog::accepted);
    // The key goes to whichever control has the focus after opening, not to the Select button
    // itself.
    QTest::keyClick(m_dlg.focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(m_dlg.m_nEntry, 3);
}

} // namespace

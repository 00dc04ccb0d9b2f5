#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "sourcetable/SourceTableReader.h"
#include "ui/CSourceTableDlg.h"
#include "ui/DialogTemplate.h"
#include "ui/StreamTableModel.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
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

    QTableView* List() const { return qobject_cast<QTableView*>(m_dlg.GetDlgItem(IDC_STREAMS)); }
    QLineEdit* Filter() const { return qobject_cast<QLineEdit*>(m_dlg.GetDlgItem(IDC_FILTER)); }
    // The list's column `column`, top to bottom, as shown.
    QStringList Column(int column) const
    {
        QStringList texts;
        const QAbstractItemModel* model = List()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->index(row, column).data().toString();
        }
        return texts;
    }
    QString CurrentMountPoint() const
    {
        const QModelIndex current = List()->currentIndex();
        return current.siblingAtColumn(StreamTableModel::MountPoint).data().toString();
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
    int focus;                 // the first of them, or Cancel, that can be pressed

    friend void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }
};

class SourceTableDialogOpening : public SourceTableDialogTest,
                                 public ::testing::WithParamInterface<OpeningCase>
{
};

TEST_P(SourceTableDialogOpening, EntryButtonsAndFocusFollowTheTable)
{
    Open(GetParam().table, GetParam().mountPoint);
    EXPECT_EQ(m_dlg.m_nEntry, GetParam().entry);
    EXPECT_EQ(Buttons(), GetParam().buttons);
    EXPECT_EQ(m_dlg.focusWidget(), m_dlg.GetDlgItem(GetParam().focus));
}

const QByteArray kOneStream = "STR;ONE;One;RAW;;0;GPS;NETA;DEU;1;2;0;0;G;none;N;N;0;m\r\nENDSOURCETABLE\r\n";

INSTANTIATE_TEST_SUITE_P(
    Openings, SourceTableDialogOpening,
    ::testing::Values(
        OpeningCase{"MiddleStream", test::kSampleTable, "MPA2", 2, {true, true, true}, IDC_PREVIOUS},
        OpeningCase{"LastStream", test::kSampleTable, "MPC1", 4, {true, false, true}, IDC_PREVIOUS},
        OpeningCase{"UnknownMountPoint", test::kSampleTable, "NONE", 1, {false, true, true}, IDC_NEXT},
        OpeningCase{
            "UpdateSourceTable", test::kSampleTable, "Update source table", 1, {false, true, true}, IDC_NEXT},
        OpeningCase{"OneStream", kOneStream, "", 1, {false, false, true}, IDC_SELECT},
        OpeningCase{"NoStream", "ENDSOURCETABLE\r\n", "MPA1", 0, {false, false, false}, IDCANCEL}),
    test::CaseName());

TEST_F(SourceTableDialogTest, OneStreamReadsEntryOneOfOne)
{
    Open(kOneStream, "ONE");
    EXPECT_TRUE(m_dlg.m_strDetails.contains("Stream: One, Entry No: 1 of 1\r\n"));
}

// Enter anywhere presses Select, the default button, which ends the dialog with the entry shown;
// a space bar pressed at once, by habit, pages instead.
TEST_F(SourceTableDialogTest, EnterSelectsTheStreamShownAndSpaceDoesNot)
{
    Open(test::kSampleTable, "MPA1");
    QSignalSpy accepted(&m_dlg, &QDialog::accepted);
    QTest::keyClick(m_dlg.focusWidget(), Qt::Key_Space);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.m_nEntry, 2);
    QTest::keyClick(m_dlg.focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(m_dlg.m_nEntry, 2);
}

using Column = StreamTableModel::Column;

// Every column of the sample table, in table order; the distances from 50 N 8 E.
TEST_F(SourceTableDialogTest, ListsEveryStreamWithItsColumns)
{
    m_dlg.m_distanceFrom = nmea::FixedPosition{50.0, 8.0, 350.0};
    Open(test::kSampleTable, "MPA2");
    QStringList headers;
    for (int column = 0; column < StreamTableModel::ColumnCount; ++column) {
        headers << List()->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, (QStringList{"Mount point", "Identifier", "Network", "Format", "Position", "Login",
                                    "Distance (km)"}));
    EXPECT_EQ(Column(Column::MountPoint), (QStringList{"MPA1", "MPA2", "MPB1", "MPC1"}));
    EXPECT_EQ(Column(Column::Identifier), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_EQ(Column(Column::Network), (QStringList{"NETA", "NETA", "NET/B", "NETC"}));
    EXPECT_EQ(Column(Column::Format), (QStringList{"RTCM 2.3", "RTCM 3.0", "RTCM 3.2", "RAW"}));
    EXPECT_EQ(Column(Column::NeedsPosition), (QStringList{"no", "yes", "no", "no"}));
    EXPECT_EQ(Column(Column::Login), (QStringList{"basic", "none", "none", "none"}));
    EXPECT_EQ(Column(Column::Distance), (QStringList{"44.4", "54.8", "644.6", "599.7"}));
    // It opens on the stream shown.
    EXPECT_EQ(CurrentMountPoint(), "MPA2");
    EXPECT_EQ(List()->accessibleName(), "Streams");
    EXPECT_EQ(Filter()->accessibleName(), "Filter:");
}

TEST_F(SourceTableDialogTest, WithoutAPositionTheDistanceColumnIsEmpty)
{
    Open(test::kSampleTable, "MPA1");
    EXPECT_EQ(Column(Column::Distance), (QStringList{"", "", "", ""}));
}

struct SortCase
{
    const char* name;
    int column;
    Qt::SortOrder order;
    QStringList mountPoints;

    friend void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }
};

class SourceTableDialogSorting : public SourceTableDialogTest, public ::testing::WithParamInterface<SortCase>
{
};

// A header's click sorts by its column, a second one the other way; texts ignore case, and the
// streams without a distance come after those with one. Equal keys keep the table's order.
TEST_P(SourceTableDialogSorting, AHeaderClickSortsByItsColumn)
{
    const QByteArray table = "STR;zulu;Beta;RTCM 3.2;;2;GPS;NETB;DEU;50.00;8.50;1;0;G;none;B;N;0;\r\n"
                             "STR;Alpha;delta;RAW;;2;GPS;NETA;DEU;nan;8.00;0;0;G;none;N;N;0;\r\n"
                             "STR;mike;Alpha;RTCM 2.3;;2;GPS;neta;DEU;50.00;8.10;0;0;G;none;D;N;0;\r\n"
                             "STR;Bravo;charlie;CMR+;;2;GPS;NETC;DEU;;;0;0;G;none;N;N;0;\r\n"
                             "ENDSOURCETABLE\r\n";
    m_dlg.m_distanceFrom = nmea::FixedPosition{50.0, 8.0, 0.0};
    Open(table, "");
    const SortCase& c = GetParam();
    QHeaderView* header = List()->horizontalHeader();
    const int x = header->sectionViewportPosition(c.column) + header->sectionSize(c.column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    if (c.order == Qt::DescendingOrder) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    EXPECT_EQ(header->sortIndicatorSection(), c.column);
    EXPECT_EQ(Column(Column::MountPoint), c.mountPoints);
    // Sorting moves no details: the stream shown stays chosen.
    EXPECT_EQ(CurrentMountPoint(), "zulu");
    EXPECT_EQ(m_dlg.m_nEntry, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, SourceTableDialogSorting,
    ::testing::Values(
        SortCase{"MountPoint", Column::MountPoint, Qt::AscendingOrder, {"Alpha", "Bravo", "mike", "zulu"}},
        SortCase{
            "MountPointDown", Column::MountPoint, Qt::DescendingOrder, {"zulu", "mike", "Bravo", "Alpha"}},
        SortCase{"Identifier", Column::Identifier, Qt::AscendingOrder, {"mike", "zulu", "Bravo", "Alpha"}},
        SortCase{"Network", Column::Network, Qt::AscendingOrder, {"Alpha", "mike", "zulu", "Bravo"}},
        SortCase{"Format", Column::Format, Qt::AscendingOrder, {"Bravo", "Alpha", "mike", "zulu"}},
        SortCase{
            "NeedsPosition", Column::NeedsPosition, Qt::AscendingOrder, {"Alpha", "mike", "Bravo", "zulu"}},
        SortCase{"Login", Column::Login, Qt::AscendingOrder, {"zulu", "mike", "Alpha", "Bravo"}},
        SortCase{"Distance", Column::Distance, Qt::AscendingOrder, {"mike", "zulu", "Alpha", "Bravo"}}),
    test::CaseName());

struct FilterCase
{
    const char* name;
    QString filter;
    QStringList mountPoints;

    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class SourceTableDialogFilter : public SourceTableDialogTest, public ::testing::WithParamInterface<FilterCase>
{
};

// The filter matches a part of the mount point, identifier, network, country or format, whatever
// its case; nothing else of the line.
TEST_P(SourceTableDialogFilter, ListsTheStreamsThatHoldTheText)
{
    Open(test::kSampleTable, "MPA1");
    QTest::keyClicks(Filter(), GetParam().filter);
    EXPECT_EQ(Column(Column::MountPoint), GetParam().mountPoints);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SourceTableDialogFilter,
    ::testing::Values(FilterCase{"MountPoint", "mpb", {"MPB1"}}, FilterCase{"Identifier", "ELT", {"MPC1"}},
                      FilterCase{"Network", "net/", {"MPB1"}}, FilterCase{"Country", "aut", {"MPB1"}},
                      FilterCase{"Format", "rtcm 3", {"MPA2", "MPB1"}},
                      FilterCase{"AllOfThem", "", {"MPA1", "MPA2", "MPB1", "MPC1"}},
                      // The generator and the misc field are not looked at.
                      FilterCase{"Generator", "Gen A", {}}, FilterCase{"Misc", "third", {}}),
    test::CaseName());

// Choosing a row shows its stream, with Previous and Next as the table's ends want them; Select
// then takes that stream's entry, which the main window looks up in its full stream list.
TEST_F(SourceTableDialogTest, ChoosingARowShowsItsStreamAndSelectTakesIt)
{
    Open(test::kSampleTable, "MPA2");
    List()->sortByColumn(Column::Identifier, Qt::AscendingOrder); // Alpha, Beta, Delta, Gamma
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(CurrentMountPoint(), "MPC1");
    EXPECT_EQ(m_dlg.m_nEntry, 4);
    EXPECT_EQ(Buttons(), (std::vector{true, false, true}));
    EXPECT_TRUE(Shown().contains("Stream: Delta, Entry No: 4 of 4\nMountpoint: MPC1\n"));

    const QModelIndex first = List()->model()->index(0, Column::Network);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualRect(first).center());
    EXPECT_EQ(m_dlg.m_nEntry, 1);
    EXPECT_EQ(Buttons(), (std::vector{false, true, true}));
    EXPECT_TRUE(Shown().contains("Stream: Alpha, Entry No: 1 of 4\nMountpoint: MPA1\n"));

    // Next pages in table order, and the list follows.
    QTest::mouseClick(Button(IDC_NEXT), Qt::LeftButton);
    EXPECT_EQ(CurrentMountPoint(), "MPA2");

    QSignalSpy accepted(&m_dlg, &QDialog::accepted);
    QTest::mouseClick(Button(IDC_SELECT), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(m_dlg.m_nEntry, 2);
}

// Enter in the filter box takes the first stream that it leaves, once the stream shown is not
// among them; a filter that leaves none keeps the stream shown, which Select still takes.
TEST_F(SourceTableDialogTest, TheFilterMovesTheDetailsOnlyWhenItHidesTheStreamShown)
{
    Open(test::kSampleTable, "MPA2");
    QTest::keyClicks(Filter(), "neta");
    EXPECT_EQ(m_dlg.m_nEntry, 2);
    QTest::keyClicks(Filter(), "x");
    EXPECT_EQ(Column(Column::MountPoint), QStringList());
    EXPECT_EQ(m_dlg.m_nEntry, 2);
    Filter()->setText(QStringLiteral("delta"));
    EXPECT_EQ(m_dlg.m_nEntry, 4);
    EXPECT_TRUE(Shown().contains("Mountpoint: MPC1\n"));

    QSignalSpy accepted(&m_dlg, &QDialog::accepted);
    QTest::keyClick(Filter(), Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(m_dlg.m_nEntry, 4);
}

// Each showing starts in table order, unfiltered, with the list on the main window's stream.
TEST_F(SourceTableDialogTest, EachShowingStartsAfresh)
{
    Open(test::kSampleTable, "MPA1");
    List()->sortByColumn(Column::MountPoint, Qt::DescendingOrder);
    QTest::keyClicks(Filter(), "MP");
    m_dlg.reject();
    m_dlg.m_strMountPoint = QStringLiteral("MPB1");
    m_dlg.OnInitDialog();
    EXPECT_EQ(Filter()->text(), "");
    EXPECT_EQ(Column(Column::MountPoint), (QStringList{"MPA1", "MPA2", "MPB1", "MPC1"}));
    EXPECT_EQ(CurrentMountPoint(), "MPB1");
    EXPECT_EQ(m_dlg.m_nEntry, 3);
}

} // namespace

#include "CaseName.h"
#include "ComboEntries.h"
#include "ControllerFixture.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "app/CClientDlg.h"
#include "ui/MainWindowTemplate.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;
using test::Entries;

namespace {

const QString kUpdate = QStringLiteral("Update source table");

// A main window started with the sample table cached beside the program and, when a row gives
// them, the stored network and mount point of a settings file.
class PickListTest : public test::ControllerFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        if (!m_settings.isEmpty()) {
            WriteFile("Corvane.ini", m_settings);
        }
    }

    // Chooses entry `index` as the user does, with the arrow keys; the handler may then move the
    // selection on.
    void Choose(int id, int index)
    {
        QComboBox* combo = Combo(id);
        combo->setFocus();
        if (index > 0) {
            combo->setCurrentIndex(index - 1);
            QTest::keyClick(combo, Qt::Key_Down);
        } else {
            combo->setCurrentIndex(1);
            QTest::keyClick(combo, Qt::Key_Up);
        }
    }

    QString Current(int id) const { return Combo(id)->currentText(); }

    QByteArray m_settings;
};

// A stream's entry tells its mount point first where the label is cut or alike: in its tooltip.
TEST_F(PickListTest, StreamEntriesTellTheirMountPointInTheTooltip)
{
    Choose(IDC_NETWORK, 0);
    QComboBox* streams = Combo(IDC_STREAM);
    ASSERT_GE(streams->count(), 3);
    EXPECT_FALSE(streams->itemData(0, Qt::ToolTipRole).isValid()) << "Update source table";
    EXPECT_TRUE(streams->itemData(1, Qt::ToolTipRole).toString().startsWith(QStringLiteral("MPA1")));
    EXPECT_TRUE(streams->itemData(2, Qt::ToolTipRole).toString().startsWith(QStringLiteral("MPA2")));
}

TEST_F(PickListTest, StartUpWithoutSettingsListsEveryNetworkAndStream)
{
    EXPECT_EQ(Text(IDC_STATUS), "Adjust Settings or press START.");
    EXPECT_EQ(Entries(Combo(IDC_NETWORK)), (QStringList{"All", "All Unprotected", "NETA", "NET/B"}));
    // The stored network is empty, which no network is: the list stands on "All"; the empty
    // filter lets no stream through.
    EXPECT_EQ(Current(IDC_NETWORK), "All");
    EXPECT_EQ(Entries(Combo(IDC_STREAM)), QStringList{kUpdate});
}

// Each row: a network chosen in the list, what the stream list then holds and where it stands.
struct FilterCase
{
    const char* name;
    int network;
    QStringList streams;
    QString selected;
    QString mountPoint;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class NetworkFilterTest : public PickListTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(NetworkFilterTest, NetworkNarrowsTheStreamsAndTheFirstOneIsChosen)
{
    const FilterCase& row = GetParam();
    Choose(IDC_NETWORK, row.network);
    EXPECT_EQ(Entries(Combo(IDC_STREAM)), QStringList{kUpdate} + row.streams);
    EXPECT_EQ(Current(IDC_STREAM), row.selected);
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, row.mountPoint);
    EXPECT_EQ(m_dlg->Engine().Settings().network, Current(IDC_NETWORK));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, NetworkFilterTest,
    ::testing::Values(
        FilterCase{"All",
                   0,
                   {"Alpha/DGPS/NETA", "Beta/RTK/GPS+GLO/NETA", "Gamma/RTK/GPS/NET/B", "Delta/RAW/GPS/NETC"},
                   "Alpha/DGPS/NETA",
                   "MPA1"},
        FilterCase{"AllUnprotected",
                   1,
                   {"Beta/RTK/GPS+GLO/NETA", "Gamma/RTK/GPS/NET/B", "Delta/RAW/GPS/NETC"},
                   "Beta/RTK/GPS+GLO/NETA",
                   "MPA2"},
        // Under a network its name, which every label ends with, is left out; the key puts it back.
        FilterCase{"NamedNetwork", 2, {"Alpha/DGPS", "Beta/RTK/GPS+GLO"}, "Alpha/DGPS", "MPA1"},
        // The cut falls inside a network name that holds a '/': the rebuilt key finds no stream.
        FilterCase{"NetworkWithSlash", 3, {"Gamma/RTK/GPS/NET"}, "Gamma/RTK/GPS/NET", kUpdate}),
    test::CaseName());

TEST_F(PickListTest, StreamChosenUnderAllMovesTheNetworkListToItsNetwork)
{
    Choose(IDC_NETWORK, 0);
    Choose(IDC_STREAM, 2); // Beta/RTK/GPS+GLO/NETA
    EXPECT_EQ(Current(IDC_NETWORK), "NETA");
    EXPECT_EQ(Entries(Combo(IDC_STREAM)), (QStringList{kUpdate, "Alpha/DGPS", "Beta/RTK/GPS+GLO"}));
    EXPECT_EQ(Current(IDC_STREAM), "Beta/RTK/GPS+GLO");
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, "MPA2");
    EXPECT_TRUE(m_dlg->Engine().NeedsPosition());

    // Under the named network the cut entry is found again through the key.
    Choose(IDC_STREAM, 1);
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, "MPA1");
    EXPECT_FALSE(m_dlg->Engine().NeedsPosition());
    EXPECT_EQ(Current(IDC_STREAM), "Alpha/DGPS");
}

TEST_F(PickListTest, StreamOfANetworkWithoutRecordKeepsAllStreamsListed)
{
    Choose(IDC_NETWORK, 0);
    Choose(IDC_STREAM, 4); // Delta/RAW/GPS/NETC
    EXPECT_EQ(Current(IDC_NETWORK), "All");
    EXPECT_EQ(Combo(IDC_STREAM)->count(), 5);
    EXPECT_EQ(Current(IDC_STREAM), "Delta/RAW/GPS/NETC");
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, "MPC1");
}

TEST_F(PickListTest, StreamUnderANetworkWhoseNameHoldsASlashIsNotFound)
{
    Choose(IDC_NETWORK, 3);
    Choose(IDC_STREAM, 1);
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, kUpdate);
    EXPECT_FALSE(m_dlg->Engine().NeedsPosition());
    EXPECT_EQ(Current(IDC_NETWORK), "All");
    EXPECT_EQ(Combo(IDC_STREAM)->count(), 5);
    EXPECT_EQ(Combo(IDC_STREAM)->currentIndex(), 0);
}

TEST_F(PickListTest, ChoosingUpdateSourceTableChangesNothing)
{
    Choose(IDC_NETWORK, 2);
    Choose(IDC_STREAM, 0);
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, "MPA1");
    EXPECT_EQ(Combo(IDC_STREAM)->count(), 3);
}

class StoredChoiceTest : public PickListTest
{
protected:
    StoredChoiceTest()
    {
        m_settings =
            "[NtripCaster]\nIP Port=127.0.0.1:1\nPassword=\nAttemps=3\nTime=5\n[Settings]\nOutput=1\n"
            "[COM-Port]\nCOM-Port=COM1\nBaudrate=19200\nDatabits=8 data bits\nParity=no parity\n"
            "Stop Bits=1 stop bit\n[GNSS]\nMount Point=MPA2\nNetwork=NETA\n";
    }
};

TEST_F(StoredChoiceTest, StartUpSelectsTheStoredNetworkAndStream)
{
    EXPECT_EQ(Current(IDC_NETWORK), "NETA");
    EXPECT_EQ(Entries(Combo(IDC_STREAM)), (QStringList{kUpdate, "Alpha/DGPS", "Beta/RTK/GPS+GLO"}));
    EXPECT_EQ(Current(IDC_STREAM), "Beta/RTK/GPS+GLO");
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, "MPA2");
}

// The window's own start, shown as the program shows it: the lists are filled once it is on the
// screen.
TEST_F(StoredChoiceTest, ShownWindowReadsTheTableAfterItAppears)
{
    CClientDlg window;
    window.OnInitDialog();
    EXPECT_EQ(Entries(window.m_cbStream), QStringList{kUpdate});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_cbStream->count() == 3; }));
    EXPECT_EQ(window.m_cbNetwork->currentText(), "NETA");
    EXPECT_EQ(window.m_cbStream->currentText(), "Beta/RTK/GPS+GLO");
    EXPECT_EQ(window.Engine().Settings().mountPoint, "MPA2");
}

class EmptyTableTest : public PickListTest
{
protected:
    void BeforeStartUp(CClientDlg&) override { WriteFile("sourcetable.dat", "ENDSOURCETABLE\r\n"); }
};

TEST_F(EmptyTableTest, OnlyUpdateSourceTableIsListedAndChosen)
{
    EXPECT_EQ(Entries(Combo(IDC_NETWORK)), (QStringList{"All", "All Unprotected"}));
    Choose(IDC_NETWORK, 0);
    EXPECT_EQ(Entries(Combo(IDC_STREAM)), QStringList{kUpdate});
    EXPECT_EQ(Combo(IDC_STREAM)->currentIndex(), 0);
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, kUpdate);
    EXPECT_FALSE(m_dlg->Engine().NeedsPosition());
}

} // namespace

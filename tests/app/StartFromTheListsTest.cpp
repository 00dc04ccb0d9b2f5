#include "CaseName.h"
#include "QtPrinters.h"
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "app/CClientDlg.h"
#include "control/StatusTexts.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;
using test::CasterReply;

namespace {

const QByteArray kNotFound = "HTTP/1.0 404 Not Found\r\n\r\n";

// The settings of an earlier session that chose `network` and `mountPoint`, output none.
QByteArray SettingsWith(const QByteArray& network, const QByteArray& mountPoint)
{
    return "[NtripCaster]\nIP Port=127.0.0.1:1\nPassword=\nAttemps=3\nTime=5\n[Settings]\nOutput=1\n"
           "[COM-Port]\nCOM-Port=COM1\nBaudrate=19200\nDatabits=8 data bits\nParity=no parity\n"
           "Stop Bits=1 stop bit\n[GNSS]\nMount Point=" +
           mountPoint + "\nNetwork=" + network + "\n";
}

// Replaces what `list` shows by `text`, typed as the user types it (an empty text clears it).
void TypeInto(QComboBox* list, const QString& text)
{
    list->setFocus();
    QLineEdit* line = list->lineEdit();
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
    ASSERT_EQ(list->currentText(), text);
}

// Each row: what an earlier session chose, what the user then types into the lists (a null text
// types nothing), and what Start asks the caster for, or the status with which it refuses.
struct StartCase
{
    const char* name;
    QByteArray storedNetwork;
    QByteArray storedMountPoint;
    QString typedNetwork;
    QString typedStream;
    QByteArray requestLine; // empty: nothing is sent
    QString status = {};

    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartFromTheListsTest : public test::RunFixture, public ::testing::WithParamInterface<StartCase>
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        WriteFile("Corvane.ini", SettingsWith(GetParam().storedNetwork, GetParam().storedMountPoint));
    }
};

TEST_P(StartFromTheListsTest, StartAsksForWhatTheListsShow)
{
    const StartCase& row = GetParam();
    StartCaster({CasterReply::Text(kNotFound)});
    if (!row.typedNetwork.isNull()) {
        TypeInto(Combo(IDC_NETWORK), row.typedNetwork);
    }
    if (!row.typedStream.isNull()) {
        TypeInto(Combo(IDC_STREAM), row.typedStream);
    }
    Button(IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd());
    if (row.requestLine.isEmpty()) {
        EXPECT_EQ(Text(IDC_STATUS), row.status);
        EXPECT_EQ(m_caster->ConnectionCount(), 0);
        return;
    }
    EXPECT_EQ(Text(IDC_STATUS), kCasterAnswered + "HTTP/1.0 404 Not Found");
    ASSERT_EQ(m_caster->Requests().size(), 1);
    EXPECT_TRUE(m_caster->Requests().front().startsWith(row.requestLine + "\r\n"))
        << m_caster->Requests().front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, StartFromTheListsTest,
    ::testing::Values(
        // A typed entry's text is that entry, wherever the list stood.
        StartCase{"TypedLabel", "All", "MPA1", {}, "Delta/RAW/GPS/NETC", "GET /MPC1 HTTP/1.0"},
        StartCase{"TypedCutLabelUnderItsNetwork", "NETA", "MPA2", {}, "Alpha/DGPS", "GET /MPA1 HTTP/1.0"},
        StartCase{"TypedUpdateSourceTable", "NETA", "MPA1", {}, "Update source table", "GET / HTTP/1.0"},
        StartCase{"ClearedStreamList", "NETA", "MPA1", {}, "", "GET / HTTP/1.0"},
        // Any other text is the mount point itself; the stream the list stood on wants the
        // position, the typed one does not.
        StartCase{"TypedMountPoint", "NETA", "MPA2", {}, "OPEN1", "GET /OPEN1 HTTP/1.0"},
        StartCase{"TypedMountPointWithABlank", "NETA", "MPA1", {}, "OPEN 1", {}, kUnsendableMountPoint},
        // A network that is no entry counts as "All": a full label names its stream, a label cut
        // under the network the list stood on names none.
        StartCase{"TypedNetworkWithAFullLabel", "All", "MPA1", "NETX", "Gamma/RTK/GPS/NET/B",
                  "GET /MPB1 HTTP/1.0"},
        StartCase{"TypedNetworkOverACutLabel", "NETA", "MPA1", "NETX", {}, {}, kStreamNotInTable},
        // The stored network has no NET record: the network list shows "All" over the stream
        // listed for that network without it.
        StartCase{"StoredNetworkWithoutRecord", "NETC", "MPC1", {}, {}, {}, kStreamNotInTable},
        // The label is cut inside the network's name, which holds a '/'.
        StartCase{"NetworkWithSlash", "NET/B", "MPB1", {}, {}, {}, kStreamNotInTable}),
    test::CaseName());

// The sample table with a stream of NETA whose mount point is Latin-1, as some casters send it.
const QByteArray kLatin1Stream =
    "STR;M\xFCnchen;Epsilon;RTCM 3.2;1077(1);2;GPS;NETA;DEU;48.14;11.58;0;0;Gen E;none;N;N;4800;fifth\r\n";

class Latin1MountPointTest : public test::RunFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        QByteArray table = test::kSampleTable;
        table.insert(table.indexOf("STR;MPB1"), kLatin1Stream);
        WriteFile("sourcetable.dat", table);
        WriteFile("Corvane.ini", SettingsWith("NETA", "MPA1"));
    }
};

// The caster knows the stream by the table's bytes, which its text cannot give back; closed and
// started again, the window stands on the stream again and asks for the same bytes.
TEST_F(Latin1MountPointTest, RequestCarriesTheMountPointAsTheTableHasIt)
{
    const QByteArray request = "GET /M\xFCnchen HTTP/1.0\r\n";
    StartCaster({CasterReply::Text(kNotFound)});
    // Two entries down from Alpha, each a choice of its own.
    Combo(IDC_STREAM)->setFocus();
    QTest::keyClick(Combo(IDC_STREAM), Qt::Key_Down);
    QTest::keyClick(Combo(IDC_STREAM), Qt::Key_Down);
    ASSERT_EQ(Combo(IDC_STREAM)->currentText(), "Epsilon/RTK/GPS");
    Button(IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(m_caster->Requests().size(), 1);
    EXPECT_TRUE(m_caster->Requests().front().startsWith(request))
        << m_caster->Requests().front().toStdString();
    m_dlg->OnOK();

    CClientDlg again;
    again.OnInitDialog();
    again.ReadCachedTable();
    EXPECT_EQ(again.m_cbStream->currentText(), "Epsilon/RTK/GPS");
    again.OnStart();
    ASSERT_TRUE(WaitUntil([&] { return again.GetDlgItem(IDC_START)->isEnabled(); }));
    ASSERT_EQ(m_caster->Requests().size(), 2);
    EXPECT_TRUE(m_caster->Requests().back().startsWith(request)) << m_caster->Requests().back().toStdString();
}

} // namespace

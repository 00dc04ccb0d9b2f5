#include "CaseName.h"
#include "ControllerFixture.h"
#include "PtyPair.h"
#include "SampleSourceTable.h"
#include "SettingsFixture.h"
#include "TestCaster.h"
#include "ToolTipText.h"
#include "WaitFor.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"
#include "ui/StatusLine.h"

#include <QAbstractButton>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The settings of an earlier session, its output none, its port COM4.
QByteArray EarlierSettings()
{
    return test::SixteenLines("").replace("Output=0\n", "Output=1\n");
}

// What stands in the folder when the window starts.
struct StartCase
{
    const char* name;
    std::optional<QByteArray> settings; // Corvane.ini, none when absent
    std::optional<QByteArray> table;    // sourcetable.dat, none when absent
    QString status;
    bool detailIsTheFolder;     // the tooltip names the settings folder
    bool danglingTable = false; // sourcetable.dat is a link to nothing
};

class FirstStartStatusTest : public test::ControllerFixture, public ::testing::WithParamInterface<StartCase>
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        if (GetParam().settings) {
            WriteFile(QStringLiteral("Corvane.ini"), *GetParam().settings);
        }
        if (GetParam().table) {
            WriteFile(QStringLiteral("sourcetable.dat"), *GetParam().table);
        }
        if (GetParam().danglingTable) {
            ASSERT_TRUE(
                QFile::link(Path(QStringLiteral("gone.dat")), Path(QStringLiteral("sourcetable.dat"))));
        }
    }
};

// A first start says what to do, and where the files will go; a table that is there and does not
// read is still an error.
TEST_P(FirstStartStatusTest, StatusLineAtStartUp)
{
    const QString folder = QStringLiteral("Settings folder: ") + Path();
    EXPECT_EQ(Text(ui::IDC_STATUS), GetParam().status);
    EXPECT_EQ(static_cast<const ui::StatusLine*>(m_dlg->GetDlgItem(ui::IDC_STATUS))->Detail(),
              GetParam().detailIsTheFolder ? folder : QString());
    EXPECT_EQ(test::ToolTipText(m_dlg->GetDlgItem(ui::IDC_STATUS)).contains(folder),
              GetParam().detailIsTheFolder);
    EXPECT_TRUE(Enabled(ui::IDC_START));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FirstStartStatusTest,
    ::testing::Values(StartCase{"NothingThere", std::nullopt, std::nullopt, kChooseCaster, true},
                      StartCase{"SettingsWithoutCaster", QByteArray("[NtripCaster]\nIP Port=\n"),
                                std::nullopt, kChooseCaster, true},
                      // Set up without the window: Start downloads the caster's table.
                      StartCase{"CasterWithoutTable", EarlierSettings(), std::nullopt, kIdleStatus, false},
                      // A line longer than any record can be.
                      StartCase{"TableDoesNotRead", std::nullopt, "STR;" + QByteArray(20000, 'x') + "\n",
                                kCorruptTable, false},
                      StartCase{"TableIsADanglingLink", std::nullopt, std::nullopt, kCorruptTable, false,
                                true}),
    test::CaseName());

class FirstStartTest : public test::ControllerFixture
{
};

// Start with the caster text empty, or a port without a host, asks for a caster and reaches none.
TEST_F(FirstStartTest, StartWithoutACasterAsksForOne)
{
    const test::TestCaster caster({test::CasterReply::Stream("ICY 200 OK\r\n", 1000)});
    for (const QString& hostPort :
         {QString(), QStringLiteral(":%1").arg(caster.Port()), QStringLiteral("  :%1").arg(caster.Port())}) {
        SCOPED_TRACE(hostPort.toStdString());
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
            s.hostPort = hostPort;
            s.output = 1;
        });
        m_dlg->Engine().SetStatus(kIdleStatus);
        Button(ui::IDC_START)->click();
        // Whatever Start posted has been handled once the workers' queues are empty.
        test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pInThread.get());
        test::HandlePostedEvents(test::Inside(m_dlg->Engine()).m_pOutThread.get());
        test::HandlePostedEvents(m_dlg->Engine().Messages());

        EXPECT_EQ(Text(ui::IDC_STATUS), kChooseCaster);
        EXPECT_TRUE(Enabled(ui::IDC_START));
        EXPECT_EQ(m_dlg->Engine().CurrentRun(), 0U);
        EXPECT_EQ(m_recorder.Count(WM_CONNECT_SERVER), 0);
        EXPECT_EQ(caster.ConnectionCount(), 0);
    }
}

// What the probe of the ports finds, and the settings file the window starts with.
struct OutputCase
{
    const char* name;
    bool receiverOnCom3;
    bool earlierSettings;
    QByteArray output;  // the line that OK writes
    QByteArray comPort; // and the port's
};

class FirstOutputTest : public test::ControllerFixture, public ::testing::WithParamInterface<OutputCase>
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        if (GetParam().receiverOnCom3) {
            ASSERT_TRUE(m_receiver.IsOpen());
            ASSERT_TRUE(m_directory.LinkComPort(3, m_receiver.SlavePath()));
        }
        if (GetParam().earlierSettings) {
            WriteFile(QStringLiteral("Corvane.ini"), EarlierSettings());
        }
    }

    test::PtyPair m_receiver;
};

// A first window relays to the receiver's port that the probe found; a file's output is the user's.
TEST_P(FirstOutputTest, OkWritesTheOutput)
{
    m_dlg->OnOK();
    const QByteArray written = ReadFile(QStringLiteral("Corvane.ini"));
    EXPECT_TRUE(written.contains("\n" + GetParam().output + "\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("\n" + GetParam().comPort + "\n")) << written.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ports, FirstOutputTest,
    ::testing::Values(OutputCase{"FirstWindowWithReceiver", true, false, "Output=0", "COM-Port=COM3"},
                      OutputCase{"FirstWindowWithoutReceiver", false, false, "Output=1", "COM-Port=COM1"},
                      OutputCase{"EarlierSettingsWithReceiver", true, true, "Output=1", "COM-Port=COM4"}),
    test::CaseName());

} // namespace

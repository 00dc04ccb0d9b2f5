/*
 * Runs the client from a hand-written Corvane.ini, through a request to a local test caster, to
 * the write on closing. The file is in place before start-up, so the recorded request shows which
 * values were taken from it, and the file found after closing shows how they are stored.
 */
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "control/Messages.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>

#include <gtest/gtest.h>

using test::CasterReply;

namespace {

// A settings file beside the program names the test caster, a credential in the clear and
// output none, as a user would write it by hand.
class SettingsBesideProgramTest : public test::RunFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        // The caster comes first because its port goes into the IP Port line.
        m_caster = std::make_unique<test::TestCaster>(
            std::vector<CasterReply>{CasterReply::SourceTable(test::kSampleTable)});
        WriteFile("Corvane.ini", "[NtripCaster]\nIP Port=127.0.0.1:" + QByteArray::number(m_caster->Port()) +
                                     "\nPassword=user:pass\nAttemps=3\nTime=5\n[Settings]\nOutput=1\n");
    }
};

TEST_F(SettingsBesideProgramTest, StartAsksForTheTableWithTheStoredCredentialAndOkWritesTheFile)
{
    Combo(ui::IDC_STREAM)->setCurrentIndex(0);
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitUntil([&] { return Count(WM_LOAD_SOURCETABLE) > 0; }));
    ASSERT_EQ(m_caster->Requests().size(), 1);
    EXPECT_TRUE(m_caster->Requests().front().startsWith("GET / HTTP/1.0\r\n"));
    // The Base64 text encodes user:pass, the Password value given in the file.
    EXPECT_TRUE(m_caster->Requests().front().contains("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"));
    ASSERT_TRUE(WaitForRunEnd());

    // With the old file gone, what is read back below can only come from the close.
    QFile::remove(Path("Corvane.ini"));
    m_dlg->close();
    const QByteArray written = ReadFile("Corvane.ini");
    EXPECT_TRUE(written.startsWith("[NtripCaster]\nIP Port=127.0.0.1:")) << written.toStdString();
    EXPECT_TRUE(written.contains("\nAttemps=3\nTime=5\n[Settings]\nOutput=1\n"));
    EXPECT_FALSE(written.contains("user:pass")) << "the credential is stored protected";
}

} // namespace

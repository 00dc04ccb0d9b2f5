#include "CaseName.h"
#include "ComboEntries.h"
#include "ModalDialog.h"
#include "QtPrinters.h"
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "support/RunEngineInside.h"
#include "ui/BroadcasterTemplate.h"
#include "ui/DialogTemplate.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using test::Entries;

const QByteArray kNewTable =
    "STR;NEW1;Nova;RTCM 3.2;1004(1);2;GPS;NETN;DEU;52.00;9.00;0;0;Gen N;none;N;N;4800;new\r\n"
    "ENDSOURCETABLE\r\n";

// The main window with the sample table cached and listed, and its Broadcaster button pressed by
// the user, who then acts in the dialog.
class BroadcasterButtonTest : public test::RunFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override { WriteFile("sourcetable.dat", test::kSampleTable); }

    void SetUp() override
    {
        RunFixture::SetUp();
        // As after the user chose "All": every stream of the table is listed.
        m_dlg->FillStreamList(QStringLiteral("All"), QString());
        ASSERT_GT(Combo(ui::IDC_STREAM)->count(), 2);
    }

    CBroadcasterDlg& Dialog() const { return m_dlg->m_dlgBroadcaster; }
    QLineEdit* Field(int id) const { return qobject_cast<QLineEdit*>(Dialog().GetDlgItem(id)); }

    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Presses the Broadcaster button; `act` is done in the dialog once it shows.
    void PressBroadcaster(const std::function<void()>& act)
    {
        const test::ModalAnswer answer([&](QWidget*) { act(); });
        QTest::mouseClick(Button(ui::IDC_BROADCASTER), Qt::LeftButton);
        EXPECT_TRUE(answer.Answered());
    }

    void Press(int id)
    {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(Dialog().GetDlgItem(id)), Qt::LeftButton);
    }
};

TEST_F(BroadcasterButtonTest, ChangedCasterEmptiesBothListsAndDownloadsItsTable)
{
    m_caster = std::make_unique<test::TestCaster>(std::vector{test::CasterReply::SourceTable(kNewTable)});
    PressBroadcaster([&] {
        Type(Dialog().m_cbHostPort->lineEdit(), QStringLiteral("127.0.0.1:%1").arg(m_caster->Port()));
        Press(ui::IDOK);
    });

    // Before the reply has come, the run is under way with the lists reset.
    EXPECT_EQ(Entries(Combo(ui::IDC_NETWORK)), QStringList{"All"});
    EXPECT_EQ(Combo(ui::IDC_NETWORK)->currentIndex(), 0);
    EXPECT_EQ(Entries(Combo(ui::IDC_STREAM)), QStringList{"Update source table"});
    EXPECT_EQ(Combo(ui::IDC_STREAM)->currentIndex(), 0);
    EXPECT_FALSE(Enabled(ui::IDC_START));

    ASSERT_TRUE(WaitForRunEnd()) << StatusesSeen().join(" | ").toStdString();
    ASSERT_EQ(m_caster->Requests().size(), 1);
    EXPECT_TRUE(m_caster->Requests().front().startsWith("GET / HTTP/1.0\r\n"));
    EXPECT_EQ(Dialog().m_strHostPort, QStringLiteral("127.0.0.1:%1").arg(m_caster->Port()));
    EXPECT_EQ(Entries(Combo(ui::IDC_STREAM)), (QStringList{"Update source table", "Nova/RTK/GPS/NETN"}));
}

// What stays when the caster is not changed: the lists, their selection, the status; and no run.
// OK resets the reconnect counters from the dialog's settings; Cancel leaves even them.
struct UnchangedCase
{
    const char* name;
    bool typeCaster; // a change in the dialog that Cancel then drops
    int okOrCancel;
    int32_t attemptsLeft;
    int32_t countdown;

    friend void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.name; }
};

class BroadcasterUnchangedTest : public BroadcasterButtonTest,
                                 public ::testing::WithParamInterface<UnchangedCase>
{
};

TEST_P(BroadcasterUnchangedTest, KeepsTheListsAndStartsNoRun)
{
    const UnchangedCase& row = GetParam();
    Combo(ui::IDC_STREAM)->setCurrentIndex(2);
    const QStringList networks = Entries(Combo(ui::IDC_NETWORK));
    const QStringList streams = Entries(Combo(ui::IDC_STREAM));
    const QString status = Text(ui::IDC_STATUS);
    test::Inside(m_dlg->Engine()).m_nAttemptsLeft = 1;
    RunEngineInside::Countdown(m_dlg->Engine()) = 2;

    PressBroadcaster([&] {
        if (row.typeCaster) {
            Type(Dialog().m_cbHostPort->lineEdit(), "other.example.org:2101");
        }
        Type(Field(ui::IDC_ATTEMPTS), "4");
        Type(Field(ui::IDC_SECONDS), "9");
        Press(row.okOrCancel);
    });

    EXPECT_EQ(Entries(Combo(ui::IDC_NETWORK)), networks);
    EXPECT_EQ(Entries(Combo(ui::IDC_STREAM)), streams);
    EXPECT_EQ(Combo(ui::IDC_STREAM)->currentIndex(), 2);
    EXPECT_EQ(Text(ui::IDC_STATUS), status);
    EXPECT_TRUE(Enabled(ui::IDC_START));
    EXPECT_EQ(m_dlg->Engine().AttemptsLeft(), row.attemptsLeft);
    EXPECT_EQ(m_dlg->Engine().Countdown(), row.countdown);
}

INSTANTIATE_TEST_SUITE_P(Endings, BroadcasterUnchangedTest,
                         ::testing::Values(UnchangedCase{"OkWithoutChange", false, ui::IDOK, 4, 9},
                                           UnchangedCase{"CancelAfterAChange", true, ui::IDCANCEL, 1, 2}),
                         test::CaseName());

} // namespace

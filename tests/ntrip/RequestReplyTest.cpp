#include "CaseName.h"
#include "LoopbackPorts.h"
#include "RunFixture.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "ntrip/CasterText.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QFile>

#include <gtest/gtest.h>

#include <string_view>
#include <sys/stat.h>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

const QByteArray kHeaders =
    "User-Agent: NTRIP Corvane/" CORVANE_VERSION "\r\nAccept: */*\r\nConnection: close\r\n";
const CasterReply kNotFound = CasterReply::Text("HTTP/1.0 404 Not Found\r\n\r\n");

struct RequestCase
{
    const char* name;
    QString mountPoint;
    QString userPassword;
    QByteArray request;
};

void PrintTo(const RequestCase& c, std::ostream* os)
{
    *os << c.name;
}

class RequestTest : public test::RunFixture, public ::testing::WithParamInterface<RequestCase>
{
};

TEST_P(RequestTest, CasterReceivesTheRequestByteForByte)
{
    StartCaster({kNotFound});
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.userPassword = GetParam().userPassword; });
    StartChain(GetParam().mountPoint);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(m_caster->Requests().size(), 1);
    EXPECT_EQ(m_caster->Requests().front(), GetParam().request);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestTest,
    ::testing::Values(
        RequestCase{"MountPointWithCredentials", "MP1", "user:pass",
                    "GET /MP1 HTTP/1.0\r\n" + kHeaders + "Authorization: Basic dXNlcjpwYXNz\r\n\r\n"},
        RequestCase{"NoCredentials", "MP1", "", "GET /MP1 HTTP/1.0\r\n" + kHeaders + "\r\n"},
        RequestCase{"SourceTable", "", "user:pass",
                    "GET / HTTP/1.0\r\n" + kHeaders + "Authorization: Basic dXNlcjpwYXNz\r\n\r\n"},
        // "ü:ß" is sent as its 8-bit bytes C3 BC 3A C3 9F.
        RequestCase{"CredentialsBeyondAscii", "MP1", QString::fromUtf8("\u00fc:\u00df"),
                    "GET /MP1 HTTP/1.0\r\n" + kHeaders + "Authorization: Basic w7w6w58=\r\n\r\n"}),
    test::CaseName());

// What the window does with the first chunk of the caster's reply.
struct ReplyCase
{
    const char* name;
    QByteArray reply;
    bool insideReconnectCycle;
    int handledMessage; // the message that the reply leads to
    QString status;     // the status line afterwards
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyTest : public test::RunFixture, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(ReplyTest, ReplyDecidesWhatFollows)
{
    const ReplyCase& c = GetParam();
    CasterReply reply = CasterReply::Text(c.reply);
    // The download that a source table starts reads on to the caster's close.
    reply.holdOpen = c.handledMessage != WM_RECEIVE_SOURCETABLE;
    StartCaster({reply});
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
        s.attempts = 3;
        s.seconds = 100;
    });
    m_dlg->Engine().ResetReconnectCounters();
    if (c.insideReconnectCycle) {
        test::Inside(m_dlg->Engine()).m_nAttemptsLeft = 2;
    }
    StartChain("MP1");

    ASSERT_TRUE(WaitUntil([&] { return Count(c.handledMessage) > 0; }))
        << StatusesSeen().join(" | ").toStdString();
    WaitUntil([] { return false; }, 200ms);
    // A stream's first bytes may still be on their way to the relay.
    WaitUntil([&] { return m_dlg->Engine().Status() == c.status; }, 5s);
    EXPECT_EQ(m_dlg->Engine().Status(), c.status);
    if (c.handledMessage == WM_START_RECONNECT_TIMER) {
        EXPECT_EQ(m_dlg->Engine().AttemptsLeft(), 1);
        EXPECT_TRUE(m_dlg->Engine().IsCountingDown());
    } else if (c.handledMessage == WM_RECEIVE_DATA) {
        EXPECT_EQ(m_dlg->Engine().AttemptsLeft(), 3) << "a stream reply ends the reconnect cycle";
        EXPECT_FALSE(Enabled(ui::IDC_START));
    } else {
        EXPECT_TRUE(Enabled(ui::IDC_START)) << "the run has ended";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTest,
    // A table cut short after "STR;" is downloaded, and refused as no table.
    ::testing::Values(
        ReplyCase{"SourceTableAtFirstAttempt", "SOURCETABLE 200 OK\r\n\r\nSTR;", false,
                  WM_RECEIVE_SOURCETABLE, kBrokenTable},
        ReplyCase{"SourceTableInsideReconnectCycle", "SOURCETABLE 200 OK\r\n\r\n", true,
                  WM_START_RECONNECT_TIMER, "Connected to Server"},
        ReplyCase{"Reply401", "HTTP/1.0 401 Unauthorized\r\n\r\n", false, WM_STOP_ALL,
                  "Adjust User-ID and Password"},
        ReplyCase{"IcyOk", "ICY 200 OK\r\n", false, WM_RECEIVE_DATA, "Connected to Server"},
        ReplyCase{"HttpOk", "HTTP/1.0 200 OK\r\n\r\n", true, WM_RECEIVE_DATA, "Connected to Server"},
        ReplyCase{"Reply404", "HTTP/1.0 404 Not Found\r\n\r\n", false, WM_STOP_ALL,
                  kCasterAnswered + "HTTP/1.0 404 Not Found"},
        // A refusal inside a reconnect cycle ends the run as well.
        ReplyCase{"Reply503InsideReconnectCycle", "HTTP/1.1 503 Service Unavailable\r\n\r\n", true,
                  WM_STOP_ALL, kCasterAnswered + "HTTP/1.1 503 Service Unavailable"},
        // The status line tells the reply, not words found in it.
        ReplyCase{"Reply404ThatSaysOk", "HTTP/1.1 404 Mount point TOKYO not found\r\n\r\nOK", false,
                  WM_STOP_ALL, kCasterAnswered + "HTTP/1.1 404 Mount point TOKYO not found"},
        ReplyCase{"Reply403ThatSaysUnauthorized", "HTTP/1.1 403 Forbidden\r\n\r\nUnauthorized", false,
                  WM_STOP_ALL, kCasterAnswered + "HTTP/1.1 403 Forbidden"},
        // Its body is the stream's first bytes, which the relay counts.
        ReplyCase{"StreamThatSaysUnauthorized", "ICY 200 OK\r\nUnauthorized", false, WM_RECEIVE_DATA,
                  "Reading data stream..."},
        ReplyCase{"StreamWhoseServerSaysSourcetable", "HTTP/1.1 200 OK\r\nServer: SOURCETABLE/1.0\r\n\r\n",
                  false, WM_RECEIVE_DATA, "Connected to Server"}),
    test::CaseName());

TEST_F(ReplyTest, HeaderInSegmentsIsReadWholeBeforeItIsClassified)
{
    // The table's type arrives only in the second receive: the first holds a stream's "200 OK".
    CasterReply reply = CasterReply::Ntrip2SourceTable("STR;\r\n", 0);
    reply.cuts = {17};
    StartCaster({reply});
    StartChain("MP1");
    ASSERT_TRUE(WaitUntil([&] { return Count(WM_RECEIVE_SOURCETABLE) > 0; }))
        << StatusesSeen().join(" | ").toStdString();
    EXPECT_EQ(Count(WM_RECEIVE_DATA), 0);
}

TEST_F(ReplyTest, FirstLineInSegmentsIsReadWholeBeforeItIsClassified)
{
    CasterReply reply = CasterReply::Text("ICY 200 OK\r\n");
    for (qsizetype cut = 1; cut < reply.bytes.size(); ++cut) {
        reply.cuts.push_back(cut);
    }
    reply.pause = 20ms;
    reply.holdOpen = true;
    StartCaster({reply});
    StartChain("MP1");
    ASSERT_TRUE(WaitUntil([&] { return Count(WM_RECEIVE_DATA) > 0; }))
        << StatusesSeen().join(" | ").toStdString();
    EXPECT_EQ(m_dlg->Engine().Status(), "Connected to Server");
}

// A caster's reply that looks like markup is shown as its characters, at once: read as markup, the
// first would take minutes to lay out, the second would read /dev/zero until memory runs out and
// the third would wait forever to open a pipe.
class MarkupReplyTest : public test::RunFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(MarkupReplyTest, IsShownAsItsText)
{
    QByteArray markup;
    if (std::string_view(GetParam()) == "NestedTables") {
        for (int level = 0; level < 20; ++level) {
            markup += "<table><tr><td>";
        }
        markup += "deep";
    } else if (std::string_view(GetParam()) == "ImageOfAnEndlessFile") {
        markup = "<img src=\"/dev/zero\">";
    } else {
        const QString fifo = Path(QStringLiteral("pipe"));
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        markup = "<img src=\"" + QFile::encodeName(fifo) + "\">";
    }
    StartCaster({CasterReply::Text(markup)});
    StartChain("MP1");
    ASSERT_TRUE(WaitForRunEnd(10s));
    EXPECT_EQ(Text(ui::IDC_STATUS), kCasterAnswered + CasterText(markup));
}

INSTANTIATE_TEST_SUITE_P(Replies, MarkupReplyTest,
                         ::testing::Values("NestedTables", "ImageOfAnEndlessFile", "ImageOfAPipe"),
                         [](const auto& info) { return std::string(info.param); });

using ConnectionTest = test::RunFixture;

TEST_F(ConnectionTest, FirstConnectionRefusedStopsAtOnceWhateverTheAttempts)
{
    const test::RefusedPort refused;
    PointAt(refused.Port());
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.attempts = 3; });
    m_dlg->Engine().ResetReconnectCounters();
    StartChain("MP1");
    ASSERT_TRUE(WaitForRunEnd(5s));
    EXPECT_EQ(m_dlg->Engine().Status(), "ERROR: Connection to Server failed.");
    EXPECT_EQ(Count(WM_START_RECONNECT_TIMER), 0);
    EXPECT_FALSE(m_dlg->Engine().IsCountingDown());
}

TEST_F(ConnectionTest, CasterThatNeverAnswersEndsTheRunAfterTheReplyWait)
{
    EXPECT_EQ(m_dlg->Engine().Timeouts().reply, 20s);
    m_dlg->Engine().Timeouts().reply = 1s;
    StartCaster({CasterReply::Silence()});
    StartChain("MP1");
    ASSERT_TRUE(WaitForRunEnd(30s));
    EXPECT_EQ(m_dlg->Engine().Status(), kNoReply);
    EXPECT_EQ(m_caster->ConnectionCount(), 1);
}

TEST_F(ConnectionTest, MountPointTooLongForTheBufferIsRefused)
{
    StartCaster({kNotFound});
    StartChain(QString(10000, QLatin1Char('M')));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(m_dlg->Engine().Status(), "ERROR: Mount point too long.");
    EXPECT_TRUE(m_caster->Requests().isEmpty() || m_caster->Requests().front().isEmpty());
}

// Stop while a worker waits in a blocking call: the failure that the stop causes must not
// report, count down or reconnect. It is a race, so each case runs several times.
struct BlockedCase
{
    const char* name;
    int blockedIn; // the message whose handler is blocked when Stop comes
};

void PrintTo(const BlockedCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopWhileBlockedTest : public test::RunFixture, public ::testing::WithParamInterface<BlockedCase>
{
};

TEST_P(StopWhileBlockedTest, StopIsFinal)
{
    std::unique_ptr<test::HangingPort> hanging;
    for (int round = 0; round < 8; ++round) {
        ForgetHandled();
        if (GetParam().blockedIn == WM_CONNECT_SERVER) {
            hanging = std::make_unique<test::HangingPort>();
            PointAt(hanging->Port());
        } else {
            // The reply wait blocks on silence; the relay's receive on a stream that sends nothing.
            CasterReply reply = GetParam().blockedIn == WM_SEND_REQUEST ? CasterReply::Silence()
                                                                        : CasterReply::Text("ICY 200 OK\r\n");
            reply.holdOpen = true;
            StartCaster({reply});
        }
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
            s.attempts = 3;
            s.seconds = 0;
        });
        m_dlg->Engine().ResetReconnectCounters();
        test::Inside(m_dlg->Engine()).m_nAttemptsLeft =
            2; // inside a reconnect cycle, so that a failure would retry
        StartChain("MP1");
        ASSERT_TRUE(WaitUntil([&] { return Count(GetParam().blockedIn) > 0; }));
        WaitUntil([] { return false; }, std::chrono::milliseconds(20 + 15 * round));

        Button(ui::IDC_STOP)->click();
        EXPECT_EQ(Text(ui::IDC_STATUS), "Adjust Settings or press START.");
        WaitUntil([] { return false; }, 300ms);
        EXPECT_EQ(Text(ui::IDC_STATUS), "Adjust Settings or press START.") << "round " << round;
        EXPECT_FALSE(m_dlg->Engine().IsCountingDown()) << "round " << round;
        EXPECT_EQ(Count(WM_START_RECONNECT_TIMER), 0) << "round " << round;
        EXPECT_EQ(Count(WM_STOP_ALL), 0) << "round " << round;
        if (m_caster) {
            EXPECT_EQ(m_caster->ConnectionCount(), 1) << "round " << round;
        }
        EXPECT_TRUE(Enabled(ui::IDC_START));
        m_caster.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Blocked, StopWhileBlockedTest,
                         ::testing::Values(BlockedCase{"ConnectionWait", WM_CONNECT_SERVER},
                                           BlockedCase{"ReplyReceive", WM_SEND_REQUEST},
                                           BlockedCase{"StreamReceive", WM_RECEIVE_DATA}),
                         test::CaseName());

} // namespace

#include "ui/StatusLine.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "ToolTipText.h"
#include "control/StatusTexts.h"
#include "ui/MainWindowTemplate.h"

#include <QAccessible>
#include <QDialog>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// The main window's controls on a dialog of their own, at the template's size.
class StatusLineTest : public ::testing::Test
{
protected:
    void SetUp() override { m_controls = BuildMainWindow(&m_window); }

    StatusLine* Line() const { return static_cast<StatusLine*>(m_controls.value(IDC_STATUS)); }

    QDialog m_window;
    QHash<int, QWidget*> m_controls;
};

struct TextCase
{
    std::string name;
    QString text;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class OwnTextTest : public StatusLineTest, public ::testing::WithParamInterface<TextCase>
{
};

// Measured as the label lays out a text: inside its frame, after the indent that a framed label
// gives its text, half an 'x'.
TEST_P(OwnTextTest, FitsTheStatusLineAtTheTemplateSize)
{
    const StatusLine* line = Line();
    const QFontMetrics metrics(line->FontFor(GetParam().text));
    const int room =
        line->contentsRect().width() - line->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    EXPECT_LE(metrics.horizontalAdvance(GetParam().text), room)
        << "the line shows " << room << " pixels of " << GetParam().text.toStdString();
    // Narrowed by a sixth at most, so that the line still reads as the same type.
    EXPECT_GE(line->FontFor(GetParam().text).stretch(), 84);
}

// Every status text of the program's own, each with the widest value it takes (port COM12, the
// reconnect's largest number of seconds). A text added to StatusTexts.h goes here too.
INSTANTIATE_TEST_SUITE_P(
    Texts, OwnTextTest,
    ::testing::ValuesIn(std::vector<TextCase>{
        // StatusTexts.h
        {"ConnectionFailed", kConnectionFailed},
        {"CasterNameNotFound", kCasterNameNotFound},
        {"UnsendableMountPoint", kUnsendableMountPoint},
        {"MountPointTooLong", kMountPointTooLong},
        {"UnsendableHost", kUnsendableHost},
        {"BrokenChunkedStream", kBrokenChunkedStream},
        {"NmeaSentenceTooLong", kNmeaSentenceTooLong},
        {"CorruptTable", kCorruptTable},
        {"SettingsNotKept", kSettingsNotKept},
        {"TableTooLarge", kTableTooLarge},
        {"TableTooSlow", kTableTooSlow},
        {"TableNotStored", kTableNotStored},
        {"SettingsNotPlainFile", kSettingsNotPlainFile},
        {"StreamNotInTable", kStreamNotInTable},
        {"PositionNeedsPort", kPositionNeedsPort},
        {"BrokenTable", kBrokenTable},
        {"StreamNotOnCaster", kStreamNotOnCaster.arg(QStringLiteral("MOUNTPT1"))},
        {"TlsCertificateExpired", kTlsCertificateExpired},
        {"TlsWrongHost", kTlsWrongHost},
        {"TlsUnknownIssuer", kTlsUnknownIssuer},
        {"TlsUntrusted", kTlsUntrusted},
        {"TlsHandshakeFailed", kTlsHandshakeFailed},
        {"TlsUnavailable", kTlsUnavailable},
        {"NoReply", kNoReply},
        {"CasterClosed", kCasterClosed},
        {"BrokenReply", kBrokenReply},
        // A caster's first line is as long as the caster makes it: the line shows its status code
        // at least, and the tooltip the whole text (LongTextAndDetail below).
        {"CasterAnswered", kCasterAnswered + "HTTP/1.1 503"},
        // The texts written where they are shown.
        {"Idle", "Adjust Settings or press START."},
        {"AdjustServerSettings", "ERROR: Adjust Server Settings."},
        {"Reconnect", "Reconnect in 1000 seconds"},
        {"Connect", "Connect to Server"},
        {"Connected", "Connected to Server"},
        {"Unauthorized", "Adjust User-ID and Password"},
        {"UpdatedTable", "Updated source table."},
        {"NoTable", "NO SOURCETABLE AVAILABLE"},
        {"PortNotSetUp", "ERROR#5: Failed to set up COM12"},
        {"WaitingForNmea", "Waiting for NMEA data on COM12..."},
        {"ReadingNmea", "Reading NMEA data..."},
        {"FailedRead", "ERROR: Failed read data from COM12"},
        {"ReadingStream", "Reading data stream..."},
        {"Writing", "Writing data to COM12..."},
        {"FailedSend", "ERROR: Failed send data to COM12"},
        {"TooSlow", "COM-Port too slow. Adjust Settings"},
        // Drawn a little narrower than the line's font.
        {"ChooseCaster", kChooseCaster},
        // "ERROR: Closed Server Socket: Failed NMEA write operation" is the one classic text
        // that does not fit: the tooltip holds it whole.
    }),
    test::CaseName());

struct ExplainCase
{
    std::string name;
    QString status;
    QString detail;
    QString explanation; // what the tooltip and the accessible description hold
};

void PrintTo(const ExplainCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExplanationTest : public StatusLineTest, public ::testing::WithParamInterface<ExplainCase>
{
};

TEST_P(ExplanationTest, TooltipHoldsWhatTheLineCutsAndTheDetail)
{
    const ExplainCase& row = GetParam();
    Line()->SetStatus(QStringLiteral("before"), QStringLiteral("an earlier detail"));
    Line()->SetStatus(row.status, row.detail);
    EXPECT_EQ(Line()->text(), row.status);
    EXPECT_EQ(test::ToolTipText(Line()), row.explanation);
    EXPECT_EQ(Line()->accessibleDescription(), row.explanation);
}

const QString kLongReply =
    QStringLiteral("HTTP/1.1 503 Service Unavailable: this caster serves no more than 200 users at a time");
// A caster's markup would load a file and draw a picture if the tooltip read it as rich text.
const QString kMarkupReply =
    QStringLiteral("<b>Gone</b> <img src=\"file:///etc/hostname\"> since the caster's move to a new address");

INSTANTIATE_TEST_SUITE_P(Texts, ExplanationTest,
                         ::testing::ValuesIn(std::vector<ExplainCase>{
                             {"TextThatFitsNeedsNone", "Connected to Server", "", ""},
                             {"LongReplyIsWhole", kLongReply, "", kLongReply},
                             {"MarkupShowsAsItCame", kMarkupReply, "", kMarkupReply},
                             {"ReplyOfSeveralLinesThatFitsAsOne", "ICY 404 Not Found\r\n\r\n", "", ""},
                             {"DetailOfAShortText", "ERROR#5: Failed to set up COM2",
                              "COM2 is /dev/ttyS1: No such file or directory",
                              "COM2 is /dev/ttyS1: No such file or directory"},
                             {"LongTextAndDetail", kLongReply, "a detail", kLongReply + "\na detail"},
                         }),
                         test::CaseName());

// A screen reader finds a status bar, which it reads and announces by its name: the whole text.
TEST_F(StatusLineTest, ScreenReaderFindsAStatusBarWithTheWholeText)
{
    Line()->SetStatus(kLongReply, QStringLiteral("a detail"));
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(Line());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role(), QAccessible::StatusBar);
    EXPECT_EQ(line->text(QAccessible::Name), kLongReply);
    EXPECT_EQ(line->text(QAccessible::Description), kLongReply + "\na detail");

    Line()->SetStatus(QStringLiteral("Connected to Server"));
    EXPECT_EQ(line->text(QAccessible::Name), "Connected to Server");
    EXPECT_TRUE(line->text(QAccessible::Description).isEmpty());
}

} // namespace

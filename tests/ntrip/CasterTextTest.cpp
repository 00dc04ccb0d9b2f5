/*
 * Checks the text made from a caster's reply for showing to a user: CasterText gives the first
 * line, CasterHeaderText the header lines behind it. Both tables feed raw bytes and compare the
 * whole result, so they pin down the escaping of bytes that must not reach a terminal as they are,
 * the cut of long lines and the end of the header. The length and line limits come from the header
 * under test, though several rows spell out the 120 characters as numbers.
 */
#include "ntrip/CasterText.h"

#include "CaseName.h"
#include "QtPrinters.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char* name;
    // The bytes as received; a row with a NUL inside gives its length explicitly, since a
    // QByteArray made from a plain literal would end at the NUL.
    QByteArray reply;
    QString shown;

    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class CasterTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(CasterTextTest, ShowsTheFirstLineAsPlainText)
{
    const QString shown = CasterText(GetParam().reply);
    EXPECT_EQ(shown, GetParam().shown);
    // Counts code points, not UTF-16 units: 119 satellites and the ellipsis are 120 characters but
    // 239 units, so size() on the QString itself would fail a correct result.
    EXPECT_LE(shown.toUcs4().size(), kCasterTextLimit);
}

// Marks a cut in both tables: as the last character of a line cut short, where it counts towards
// the limit, and as a line of its own when header lines are left out.
const QString kEllipsis = QString(QChar(0x2026));

// An escape such as \x1B takes four characters of the limit and is kept whole or dropped whole. In
// EscapeIsNotCutInTwo, 117 letters and the escape make 121, beyond the 119 that leave room for the
// ellipsis, so the escape goes and the result has just 118 characters. For malformed UTF-8, each
// byte gets its own escape.
INSTANTIATE_TEST_SUITE_P(
    Replies, CasterTextTest,
    ::testing::Values(
        TextCase{"StatusLine", "HTTP/1.1 503 Service Unavailable\r\nServer: x\r\n\r\n<html>",
                 "HTTP/1.1 503 Service Unavailable"},
        TextCase{"BareLineFeed", "ICY 404 Not Found\nx", "ICY 404 Not Found"},
        TextCase{"NoLineEnd", "HTTP/1.1 503", "HTTP/1.1 503"}, TextCase{"Empty", "", ""},
        // The lines after the first, however much they look like Corvane's own, are not shown.
        TextCase{"ForgedLinesBehind",
                 "HTTP/1.1 503 Busy\r\n2027-01-04T12:00:00Z Writing data to COM3...\r\n2027-01-04T12:00:01Z "
                 "ok\r\n",
                 "HTTP/1.1 503 Busy"},
        // Control characters that would clear or colour a terminal, or start a line of its own.
        TextCase{"TerminalEscapes", "HTTP/1.1 503 \x1b[2J\x1b[31mred", "HTTP/1.1 503 \\x1B[2J\\x1B[31mred"},
        TextCase{"CarriageReturnInside", "HTTP/1.1 503 x\r2027-01-04T12:00:00Z forged\r\n",
                 "HTTP/1.1 503 x\\x0D2027-01-04T12:00:00Z forged"},
        TextCase{"NulTabAndDelete", QByteArray("a\0b\tc\x7f", 6), "a\\x00b\\x09c\\x7F"},
        TextCase{"BackspaceOverTheText", "503 good\b\b\b\bevil", "503 good\\x08\\x08\\x08\\x08evil"},
        // UTF-8 text shows as its characters; bytes of no character, or of characters that print
        // nothing, as their bytes.
        TextCase{"Utf8Text", "HTTP/1.1 404 M\xc3\xbcnchen nicht gefunden \xe2\x9c\x93 \xf0\x9f\x9b\xb0",
                 QString::fromUtf8("HTTP/1.1 404 M\u00fcnchen nicht gefunden \u2713 \U0001F6F0")},
        TextCase{"Latin1Byte", "404 M\xfcnchen", "404 M\\xFCnchen"},
        TextCase{"StrayContinuation", "a\x80z", "a\\x80z"},
        TextCase{"CutSequenceAtTheEnd", "a\xe2\x82", "a\\xE2\\x82"},
        TextCase{"LeadWithoutContinuation", "\xc3(", "\\xC3("},
        TextCase{"OverlongSlash", "\xc0\xaf", "\\xC0\\xAF"},
        TextCase{"Surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        TextCase{"BeyondUnicode", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        TextCase{"C1ControlSequenceIntroducer",
                 "503 \xc2\x9b"
                 "2J",
                 "503 \\xC2\\x9B2J"},
        TextCase{"DirectionOverride",
                 "503 \xe2\x80\xae"
                 "txt.exe",
                 "503 \\xE2\\x80\\xAEtxt.exe"},
        TextCase{"LineSeparator",
                 "503 a\xe2\x80\xa8"
                 "b",
                 "503 a\\xE2\\x80\\xA8b"},
        // The cut: at most 120 characters, the last of them "…" when the line went on.
        TextCase{"ExactlyTheLimit", QByteArray(120, 'A'), QString(120, u'A')},
        TextCase{"OneBeyondTheLimit", QByteArray(121, 'A'), QString(119, u'A') + kEllipsis},
        TextCase{"LongLine", QByteArray(10000, 'A') + "\r\n", QString(119, u'A') + kEllipsis},
        TextCase{"EscapeIsNotCutInTwo", QByteArray(117, 'A') + "\x1b" + "B", QString(117, u'A') + kEllipsis},
        TextCase{"WideCharactersCountOnce", QByteArray("\xf0\x9f\x9b\xb0").repeated(130),
                 QString::fromUtf8(QByteArray("\xf0\x9f\x9b\xb0").repeated(119)) + kEllipsis}),
    test::CaseName());

struct HeaderCase
{
    const char* name;
    // The whole reply, status line included, since CasterHeaderText skips the first line itself.
    QByteArray reply;
    // The lines joined by a line feed, with none after the last.
    QString shown;

    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class CasterHeaderTextTest : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(CasterHeaderTextTest, ShowsTheHeaderLinesAfterTheFirst)
{
    EXPECT_EQ(CasterHeaderText(GetParam().reply), GetParam().shown);
}

// Builds a status line, then `count` numbered header lines and the blank line that ends the
// header. The numbers let a comparison show which lines were kept, not just how many.
QByteArray ManyLines(int count)
{
    QByteArray lines = "HTTP/1.1 503 Busy\r\n";
    for (int i = 0; i < count; ++i) {
        lines += "X-" + QByteArray::number(i) + ": y\r\n";
    }
    return lines + "\r\n";
}

// The text expected for the first `count` header lines of ManyLines. The join puts line feeds
// between lines but none at the end, so a row that expects the ellipsis line adds its own.
QString ManyLinesShown(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines += QStringLiteral("X-%1: y").arg(i);
    }
    return lines.join(u'\n');
}

// The blank line ends the header, so the body's "forged" line stays out, while a reply that stops
// mid-header still shows its unfinished line. The length limit holds for each line separately: "Y:
// " with 116 letters and the ellipsis makes 120. The line limit does not count the ellipsis line,
// so a shortened header has kCasterHeaderLines + 1 lines; the last row needs that constant to stay
// below 100.
INSTANTIATE_TEST_SUITE_P(
    Replies, CasterHeaderTextTest,
    ::testing::Values(
        HeaderCase{
            "HeaderWithoutBody",
            "HTTP/1.1 503 Service Unavailable\r\nServer: x\r\nRetry-After: 60\r\n\r\n<html>\r\nforged\r\n",
            "Server: x\nRetry-After: 60"},
        HeaderCase{"NoHeaderLines", "HTTP/1.1 404 Not Found\r\n\r\n", ""},
        HeaderCase{"FirstLineOnly", "ICY 404 Not Found", ""},
        HeaderCase{"HeaderNotEnded", "HTTP/1.1 503 Busy\r\nServer: x\r\nRetry-Aft", "Server: x\nRetry-Aft"},
        HeaderCase{"EscapesAndCuts",
                   "HTTP/1.1 503 Busy\r\nX: \x1b]0;title\x07\r\nY: " + QByteArray(200, 'y') + "\r\n\r\n",
                   "X: \\x1B]0;title\\x07\nY: " + QString(116, u'y') + kEllipsis},
        HeaderCase{"AsManyLinesAsShown", ManyLines(kCasterHeaderLines), ManyLinesShown(kCasterHeaderLines)},
        HeaderCase{"MoreLinesThanShown", ManyLines(100),
                   ManyLinesShown(kCasterHeaderLines) + "\n" + kEllipsis}),
    test::CaseName());

} // namespace

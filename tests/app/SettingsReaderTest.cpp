/*
 * Writes settings files of many shapes, reads each back and compares the whole set of values with
 * what is expected. Nearly every case starts from one well-formed text and its known values, then
 * changes both sides alike, so that a case shows only its own difference. A second suite pads the
 * same text with line feeds to check the size limit from both sides, along with what is said on
 * standard error.
 */
#include "CaseName.h"
#include "SettingsFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Must stay in step with kFileValues below: the cases edit this text and those values separately.
const QByteArray kFile = test::SixteenLines("rover:secret");

const SettingsValues kFileValues = test::SixteenValues(QStringLiteral("rover:secret"));

// Replaces every occurrence, one edit after the other, so a later edit also sees what an earlier
// one put in. A text that is not found changes nothing, so the left side of an edit must match the
// file exactly.
QByteArray Edited(QByteArray text, std::initializer_list<std::pair<QByteArrayView, QByteArrayView>> edits)
{
    for (const auto& [from, to] : edits) {
        text.replace(from, to);
    }
    return text;
}

// Changes its own copy, so the shared constants that are passed in stay as they are for the other
// cases.
template <class Change> SettingsValues With(SettingsValues values, Change change)
{
    change(values);
    return values;
}

// The file's caster section read up to the seconds, nothing after it.
SettingsValues CasterOnly(int32_t seconds)
{
    // What is not set here keeps the struct's initial values, which are not those of kDefaults.
    SettingsValues values;
    values.hostPort = kFileValues.hostPort;
    values.userPassword = kFileValues.userPassword;
    values.attempts = kFileValues.attempts;
    // 0 where the file ends before its Time line, 15 where that line is still read.
    values.seconds = seconds;
    return values;
}

struct ReaderCase
{
    const char* name;
    // An empty array is something else: the file then exists, and the initial values are expected
    // instead of kDefaults.
    std::optional<QByteArray> file; // none: there is no file
    SettingsValues expected;
};

// Found by GoogleTest through the argument's type; without it a failure would show the case as raw
// bytes.
void PrintTo(const ReaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsReaderTest : public test::SettingsFixture, public ::testing::WithParamInterface<ReaderCase>
{
};

TEST_P(SettingsReaderTest, ReadsValues)
{
    const ReaderCase& c = GetParam();
    if (c.file) {
        WriteFile(kFileName, *c.file);
    }
    EXPECT_EQ(ReadBack(), c.expected);
}

// Expected when no file is read at all, be it missing or too large.
const SettingsValues kDefaults = With({}, [](SettingsValues& v) {
    v.attempts = 10;
    v.seconds = 10;
    v.output = 1;
    v.portText = QStringLiteral("COM1");
    v.baudText = QStringLiteral("19200");
    v.dataBitsText = QStringLiteral("8 data bits");
    v.parityText = QStringLiteral("no parity");
    v.stopBitsText = QStringLiteral("1 stop bit");
});

// Stands below kFile, kFileValues and kDefaults because it is built from them at start-up, and
// objects of one source file are initialised in their order. Keys are skipped by length: "Server="
// has seven bytes, so the eighth one skipped is the "c" of "caster".
const ReaderCase kReaderCases[] = {
    {"WholeFile", kFile, kFileValues},
    {"MissingFile", std::nullopt, kDefaults},
    {"EmptyFile", QByteArray(), SettingsValues{}},
    // The line ends of an editor on Windows.
    {"CarriageReturns", Edited(kFile, {{"\n", "\r\n"}}), kFileValues},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF" + kFile, kFileValues},
    // Only the mark that begins the file is an editor's; one that begins a value is part of it.
    {"ValueBeginsWithByteOrderMark", Edited(kFile, {{"Network=", "Network=\xEF\xBB\xBF"}}),
     With(kFileValues, [](SettingsValues& v) { v.network.prepend(QChar(0xFEFF)); })},
    {"ConsecutiveLineFeeds", "\n\n" + Edited(kFile, {{"\n", "\n\n\n"}}), kFileValues},
    // The values after the first 1024 bytes are read too.
    {"ValuesPastTheFirst1024Bytes", Edited(kFile, {{"caster.test:2101", QByteArray(990, 'h')}}),
     With(kFileValues, [](SettingsValues& v) { v.hostPort = QString(990, QLatin1Char('h')); })},
    {"AttempsSpeltWithSecondT", Edited(kFile, {{"Attemps=3", "Attempts=3"}}),
     With(kFileValues, [](SettingsValues& v) { v.attempts = 0; })},
    // The first eight bytes are skipped, whatever they are.
    {"AnyKeyInHostPortPosition", Edited(kFile, {{"IP Port=", "Server="}}),
     With(kFileValues, [](SettingsValues& v) { v.hostPort = QStringLiteral("aster.test:2101"); })},
    {"SettingsBeforeNtripCaster", "[Settings]\nOutput=0\n" + kFile,
     With({}, [](SettingsValues& v) { v.output = 0; })},
    {"MissingSectionPassedOver", Edited(kFile, {{"[Settings]\nOutput=0\n", ""}}),
     With(kFileValues, [](SettingsValues& v) { v.output = -1; })},
    {"LinesRunOut", kFile.left(kFile.indexOf("Time=")), CasterOnly(0)},
    {"ValueLinesShorterThanKey",
     Edited(kFile, {{"IP Port=caster.test:2101", "IP Po"}, {"Parity=even parity", "Parity="}}),
     With(kFileValues,
          [](SettingsValues& v) {
              // "IP Po" has five bytes, fewer than the eight to skip, so nothing is left.
              v.hostPort.clear();
              v.parityText.clear();
          })},
    {"NumbersWithSpaceSignAndTrailer",
     Edited(kFile, {{"Attemps=3", "Attemps= \t-12"}, {"Time=15", "Time=+7s"}, {"Output=0", "Output=x0"}}),
     With(kFileValues,
          [](SettingsValues& v) {
              // The blank and the tab before the sign are passed over.
              v.attempts = -12;
              v.seconds = 7;
              // "x0" does not begin with a number; the output is then -1, as when its section is
              // missing, since 0 is a valid output.
              v.output = -1;
          })},
    {"NumbersBeyond32BitsSaturate",
     Edited(kFile, {{"Attemps=3", "Attemps=99999999999"}, {"Time=15", "Time=-99999999999"}}),
     With(kFileValues,
          [](SettingsValues& v) {
              // Held at the nearest limit, not wrapped round to some other number.
              v.attempts = std::numeric_limits<int32_t>::max();
              v.seconds = std::numeric_limits<int32_t>::min();
          })},
    // Bytes that are no UTF-8, also where the skipped key ends inside a character, become U+FFFD.
    {"Utf8Texts",
     Edited(kFile, {{"Network=EUREF", "Network=Z\xC3\xBCrich"},
                    {"Parity=even parity", "Pa\xC3\xA4\xC3\xA4\xC3\xA4ty"},
                    {"Mount Point=MOUNT1", "Mount Point=M\xFF"}}),
     With(kFileValues,
          [](SettingsValues& v) {
              v.network = QString::fromUtf8("Z\xC3\xBCrich");
              // The seven skipped bytes end after the first byte of the third "ä"; its second byte
              // is left alone and becomes U+FFFD before "ty".
              v.parityText = QStringLiteral(u"\uFFFDty");
              v.mountPoint = QStringLiteral(u"M\uFFFD");
          })},
    {"ZeroByteEndsText", Edited(kFile, {{"[Settings]", QByteArrayView("\0[Settings]", 11)}}), CasterOnly(15)},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsReaderTest, ::testing::ValuesIn(kReaderCases), test::CaseName());

// A file of more than 64 KiB is no settings file that Corvane wrote: it is not read at all, and
// the terminal says why. The line feeds that fill it up to its size count as one.
struct SizeCase
{
    const char* name;
    // In bytes, with the padding; not less than the size of kFile.
    qsizetype size;
    bool read;
};

void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsSizeTest : public test::SettingsFixture, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(SettingsSizeTest, ReadsAFileUpTo64KiBWholeAndALargerOneNotAtAll)
{
    WriteFile(kFileName, kFile + QByteArray(GetParam().size - kFile.size(), '\n'));

    ::testing::internal::CaptureStderr();
    // Read between the start and the end of the capture, so that the message is caught.
    const SettingsValues read = ReadBack();
    const std::string said = ::testing::internal::GetCapturedStderr();

    // Over the limit, not even the values at the head of the file are taken.
    EXPECT_EQ(read, GetParam().read ? kFileValues : kDefaults);
    EXPECT_EQ(QString::fromStdString(said),
              GetParam().read
                  ? QString()
                  : QStringLiteral("Corvane: The settings were not read from ") + Path(kFileName) +
                        QStringLiteral(": it holds more than 65536 bytes; the defaults are used.\n"));
}

// 65536 bytes are still read, 65537 are not.
INSTANTIATE_TEST_SUITE_P(Sizes, SettingsSizeTest,
                         ::testing::Values(SizeCase{"AtTheLimit", 64 * 1024, true},
                                           SizeCase{"OneByteOver", 64 * 1024 + 1, false}),
                         test::CaseName());

} // namespace

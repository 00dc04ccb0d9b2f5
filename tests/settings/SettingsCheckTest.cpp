#include "settings/SettingsCheck.h"

#include "CaseName.h"
#include "app/SettingsFixture.h"
#include "platform/CredentialStore.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <utility>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const QByteArray kPair = "rover:hidden";
// A stored form that no key opens: the marker before text that is no sealed box.
const QByteArray kUnopened = QByteArray(platform::CredentialStore::kMarker) + "aGlkZGVu";
const QByteArray kFile = test::SixteenLines(kPair);

QByteArray Edited(QByteArray text, std::initializer_list<std::pair<QByteArrayView, QByteArrayView>> edits)
{
    for (const auto& [from, to] : edits) {
        text.replace(from, to);
    }
    return text;
}

class SettingsCheckTest : public ::testing::Test
{
protected:
    std::optional<SettingsFault> Check(QByteArrayView text) const
    {
        return FindSettingsFault(text, m_credentials);
    }

    QTemporaryDir m_keys;
    platform::CredentialStore m_credentials{m_keys.path()};
};

struct FaultCase
{
    const char* name;
    QByteArray file;
    int line;
    const char* reason; // a part of the reason
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsFaultTest : public SettingsCheckTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(SettingsFaultTest, NamesTheLine)
{
    const FaultCase& c = GetParam();
    const std::optional<SettingsFault> fault = Check(c.file);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, c.line) << fault->reason.toStdString();
    EXPECT_THAT(fault->reason.toStdString(), HasSubstr(c.reason));
    // The reason goes to the journal: neither the password nor its stored form may show in it.
    EXPECT_THAT(fault->reason.toStdString(), Not(HasSubstr("rover:")));
    EXPECT_THAT(fault->reason.toStdString(), Not(HasSubstr("hidden")));
    EXPECT_THAT(fault->reason.toStdString(), Not(HasSubstr("aGlkZGVu")));
}

const QByteArray kPosition = "[Position]\n";

// clang-format off
const FaultCase kFaultCases[] = {
    {"HeaderMissing", Edited(kFile, {{"[Settings]\n", ""}}), 6, "Output=0: [Settings] belongs here"},
    {"HeaderWithMore", Edited(kFile, {{"[COM-Port]", "[COM-Port] serial"}}), 8, "[COM-Port] stands alone"},
    // The reader takes any key in the host's place; the service wants the file as it says.
    {"OtherKey", Edited(kFile, {{"IP Port=", "Server="}}), 2, "IP Port= belongs here"},
    {"AttempsSpeltWithSecondT", Edited(kFile, {{"Attemps=", "Attempts="}}), 4, "Attemps= belongs here"},
    {"LinesSwapped", Edited(kFile, {{"Attemps=3\nTime=15", "Time=15\nAttemps=3"}}), 4, "Time=15: Attemps="},
    {"PasswordKeyMissing", Edited(kFile, {{"Password=", ""}}), 3, "Password= belongs here"},
    {"PasswordNotOpened", test::SixteenLines(kUnopened), 3, "the password cannot be read"},
    {"AttemptsNoNumber", Edited(kFile, {{"Attemps=3", "Attemps=three"}}), 4, "Attemps=three: the attempts"},
    // sscanf would read 3 and drop the rest.
    {"AttemptsWithTrailingText", Edited(kFile, {{"Attemps=3", "Attemps=3 times"}}), 4, "0 to 1000"},
    {"SecondsOutOfRange", Edited(kFile, {{"Time=15", "Time=1001"}}), 5, "Time=1001"},
    {"SecondsNegative", Edited(kFile, {{"Time=15", "Time=-1"}}), 5, "0 to 1000"},
    {"OutputNotOffered", Edited(kFile, {{"Output=0", "Output=7"}}), 7,
     "Output=7: the output is 0 (COM port) or 1 (none)"},
    {"OutputEmpty", Edited(kFile, {{"Output=0", "Output="}}), 7, "the output is"},
    {"PortNotOffered", Edited(kFile, {{"COM4", "COM13"}}), 9, "COM-Port=COM13: the port is one of COM1"},
    {"PortAsDeviceName", Edited(kFile, {{"COM4", "ttyUSB0"}}), 9, "COM12, or a device's path under /dev"},
    {"PortPathOutsideDev", Edited(kFile, {{"COM4", "/home/rover/gnss"}}), 9, "a device's path under /dev"},
    {"PortPathThatLeavesDev", Edited(kFile, {{"COM4", "/dev/../etc/passwd"}}), 9, "a device's path under /dev"},
    {"PortPathOfDevItself", Edited(kFile, {{"COM4", "/dev/"}}), 9, "a device's path under /dev"},
    {"SpeedNotOffered", Edited(kFile, {{"38400", "12345"}}), 10, "921600"},
    {"DataBitsNotOffered", Edited(kFile, {{"7 data bits", "9 data bits"}}), 11, "8 data bits"},
    {"ParityMisspelt", Edited(kFile, {{"even parity", "even"}}), 12, "Parity=even: the parity"},
    {"StopBitsWithTrailingBlank", Edited(kFile, {{"2 stop bits", "2 stop bits "}}), 13, "stop bits"},
    {"NetworkNoUtf8", Edited(kFile, {{"EUREF", "\xD6sterreich"}}), 16, "Network=\\xd6sterreich: the value is no UTF-8"},
    // One carriage return before a line feed ends the line; any other is refused (SettingsLineEndTest).
    {"CarriageReturnInValue", Edited(kFile, {{"MOUNT1", "MOU\rNT1"}}), 15, "Mount Point=MOU\\r…: a carriage return"},
    {"CarriageReturnInPassword", Edited(kFile, {{kPair, "rover:\rhidden"}}), 3, "Password=…: a carriage return"},
    {"TwoCarriageReturnsBeforeLineFeed", Edited(kFile, {{"\n", "\r\r\n"}}), 1, "[NtripCaster]\\r: a carriage return"},
    {"CarriageReturnEndsTheFile", kFile.chopped(1) + '\r', 16, "Network=EUREF\\r: a carriage return"},
    // What follows such a carriage return is another line to other readers, and may be the password.
    {"CarriageReturnsAloneEndNoLine", Edited(kFile, {{"\n", "\r"}}), 1, "[NtripCaster]\\r…: a carriage return"},
    {"ZeroByteInLine", Edited(kFile, {{"MOUNT1", QByteArray("MOU\0NT1", 7)}}), 15, "Mount Point=MOU: a zero byte"},
    {"ZeroBytesAfterTheLines", kFile + QByteArray(4, '\0'), 17, "a zero byte"},
    // Empty lines, which the reader passes over, still count as an editor counts them.
    {"EmptyLinesCount", "\n\n" + Edited(kFile, {{"Output=0", "Output=2"}}), 9, "Output=2"},
    {"ByteOrderMarkCountsNoLine", "\xEF\xBB\xBF" + Edited(kFile, {{"Time=15", "Time=x"}}), 5, "Time=x"},
    {"LineAfterTheSixteen", kFile + "Notes=rover on the roof\n", 17, "only the [Position], [Caster] and [Outputs] sections may follow"},
    {"SecondSixteen", kFile + kFile, 17, "[NtripCaster]"},
    {"IntervalNotOffered", kFile + kPosition + "GGA-Interval=7\n", 18, "GGA-Interval=7: the interval is one of 0, 5"},
    {"LatitudeOutOfRange", kFile + kPosition + "Latitude=95\nLongitude=10\nHeight=100\n", 18, "Latitude=95: the latitude"},
    {"HeightNoNumber", kFile + kPosition + "Latitude=48\nLongitude=10\nHeight=high\n", 20, "the height"},
    {"HalfAPosition", kFile + kPosition + "GGA-Interval=30\nLatitude=48\nLongitude=10\n", 19, "Height= is missing"},
    {"UnknownPositionSetting", kFile + kPosition + "Speed=3\n", 18, "no setting of [Position]"},
    {"RepeatedPositionSetting", kFile + kPosition + "GGA-Interval=5\nGGA-Interval=30\n", 19, "on line 18 already"},
    {"SectionAfterPosition", kFile + kPosition + "GGA-Interval=5\n[Other]\n", 19, "[Other]: the sections after Network= are"},
    {"ProtocolUnknown", kFile + "[Caster]\nProtocol=NTRIP 3.0\n", 18, "Protocol=NTRIP 3.0: the protocol is one of NTRIP 1.0, NTRIP 2.0, NTRIP 2.0 over TLS"},
    // The reader keeps a no-break space, and so would read NTRIP 1.0.
    {"ProtocolWithNoBreakSpace", kFile + "[Caster]\nProtocol=NTRIP 2.0 over TLS\xC2\xA0\n", 18, "the protocol is one of"},
    {"CasterTwice", kFile + "[Caster]\nProtocol=NTRIP 2.0\n" + kPosition + "[Caster]\n", 20, "each once"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(SpoiledFiles, SettingsFaultTest, ::testing::ValuesIn(kFaultCases), test::CaseName());

// A file cut after any of its 16 lines says where it ends and what comes next.
// A run that is given a value anew looks only at where its line stands, not at what it holds: a
// login that no key here opens, a bad output, a half fixed position. Another line's fault still counts.
TEST_F(SettingsCheckTest, ReplacedValuesAreNotLookedAt)
{
    const QByteArray copied = test::SixteenLines(kUnopened);
    ReplacedSettings login;
    login.set(static_cast<std::size_t>(Setting::Credential));
    EXPECT_NE(Check(copied), std::nullopt);
    EXPECT_EQ(FindSettingsFault(copied, m_credentials, login), std::nullopt);

    const QByteArray badOutput = Edited(copied, {{"Output=0", "Output=7"}});
    ASSERT_NE(badOutput, copied);
    const std::optional<SettingsFault> stillBad = FindSettingsFault(badOutput, m_credentials, login);
    ASSERT_NE(stillBad, std::nullopt);
    EXPECT_THAT(stillBad->reason.toStdString(), HasSubstr("Output=7"));
    ReplacedSettings both = login;
    both.set(static_cast<std::size_t>(Setting::Output));
    EXPECT_EQ(FindSettingsFault(badOutput, m_credentials, both), std::nullopt);

    const QByteArray halfPosition = kFile + "[Position]\nLatitude=48.5\n";
    ReplacedSettings position;
    for (const Setting setting : kFixedPositionSettings) {
        position.set(static_cast<std::size_t>(setting));
    }
    EXPECT_NE(Check(halfPosition), std::nullopt);
    EXPECT_EQ(FindSettingsFault(halfPosition, m_credentials, position), std::nullopt);
    // Its key must still be right.
    EXPECT_NE(FindSettingsFault(Edited(badOutput, {{"Output=7", "Outptu=7"}}), m_credentials, both),
              std::nullopt);
}

TEST_F(SettingsCheckTest, FileCutShortEndsAfterItsLastLine)
{
    const QList<QByteArray> lines = kFile.split('\n');
    QByteArray cut;
    for (int kept = 0; kept < 16; ++kept) {
        const std::optional<SettingsFault> fault = Check(cut);
        ASSERT_TRUE(fault) << "cut after line " << kept;
        EXPECT_EQ(fault->line, 0);
        const QByteArray next =
            lines[kept].contains('=') ? lines[kept].left(lines[kept].indexOf('=') + 1) : lines[kept];
        const QString where =
            kept == 0 ? QStringLiteral("the file is empty") : QStringLiteral("after line %1").arg(kept);
        EXPECT_THAT(fault->reason.toStdString(), HasSubstr(where.toStdString()))
            << fault->reason.toStdString();
        EXPECT_THAT(fault->reason.toStdString(), HasSubstr((next + " is missing").toStdString()));
        cut += lines[kept] + '\n';
    }
    // Blank lines at the end are no lines of the file's.
    const std::optional<SettingsFault> fault = Check(kFile.first(kFile.indexOf("Output=")) + "\n\n\n");
    ASSERT_TRUE(fault);
    EXPECT_THAT(fault->reason.toStdString(), HasSubstr("ends after line 6; Output= is missing"));
}

TEST_F(SettingsCheckTest, TakesAFileAsTheReaderTakesIt)
{
    for (const QByteArray& file :
         {kFile, kFile.chopped(1), "\xEF\xBB\xBF" + Edited(kFile, {{"\n", "\n\n"}}),
          kFile + kPosition + "GGA-Interval= 0 \nHeight=530.5\nLatitude=48.1\nLongitude=-11\n",
          kFile + kPosition, Edited(kFile, {{"Password=rover:hidden", "Password="}}),
          // A device that the dialog offered, whether it is present now or not.
          Edited(kFile, {{"COM4", "/dev/ttyACM0"}}),
          Edited(kFile, {{"COM4", "/dev/serial/by-id/usb-Unplugged_Rover-if00"}}),
          kFile + "[Caster]\nProtocol=NTRIP 2.0 over TLS\n" + kPosition + "GGA-Interval=5\n"}) {
        const std::optional<SettingsFault> fault = Check(file);
        EXPECT_FALSE(fault) << fault->line << ": " << fault->reason.toStdString();
    }
}

// What the writer writes, the check takes, whatever the values are that the dialogs offer.
TEST_F(SettingsCheckTest, TakesWhatTheWriterWrites)
{
    SettingsValues defaults;
    ApplySettingsDefaults(defaults);
    SettingsValues stored = defaults;
    stored.hostPort = QStringLiteral("caster.test:2101/CASTER");
    stored.userPassword = QString::fromUtf8(kPair);
    stored.attempts = 1000;
    stored.seconds = 0;
    stored.output = 0;
    stored.portText = QStringLiteral("COM12");
    stored.baudText = QStringLiteral("921600");
    stored.parityText = QStringLiteral("odd parity");
    stored.stopBitsText = QStringLiteral("1.5 stop bits");
    stored.mountPoint = QStringLiteral("MÜNCHEN");
    stored.ggaInterval = 0;
    stored.fixedLatitude = QStringLiteral("-33.9");
    stored.fixedLongitude = QStringLiteral("151.2");
    stored.fixedHeight = QStringLiteral("-20");
    for (const SettingsValues& values : {defaults, stored}) {
        const FormattedSettings written = FormatSettings(values, m_credentials);
        ASSERT_TRUE(written.problem.isEmpty()) << written.problem.toStdString();
        // The pair goes in sealed, which only the key here opens.
        ASSERT_EQ(written.text.contains(platform::CredentialStore::kMarker), !values.userPassword.isEmpty());
        const std::optional<SettingsFault> fault = Check(written.text);
        EXPECT_FALSE(fault) << fault->line << ": " << fault->reason.toStdString() << "\n"
                            << written.text.toStdString();
    }
}

// Of a long value the reason shows the start, and of a control byte its number.
TEST_F(SettingsCheckTest, ShowsTheValueShortAndPrintable)
{
    const std::optional<SettingsFault> fault =
        Check(Edited(kFile, {{"Output=0", "Output=\x1b[31m" + QByteArray(500, '7')}}));
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 7);
    const QString shown = fault->reason.section(QStringLiteral(": "), 0, 0);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Output=\\x1b[31m777"))) << shown.toStdString();
    EXPECT_LT(shown.size(), 100);
}

} // namespace

/*
 * Checks that the settings writer, reader and check agree on one file format, and that the table
 * of keys describes that format. Values go through FormatSettings into text, then back through
 * ParseSettings and FindSettingsFault, and the results are compared with the values that went in.
 * The parameterized suites take their rows from constant arrays. The table tests walk
 * SettingsKeys() and look the keys up by name, and one of them requires a round-trip row for each
 * key. The tests that format, parse or check text share a fixture that gives each test its own
 * credential store, so a login sealed in a test is opened with the same store.
 */
#include "settings/SettingsKeys.h"

#include "CaseName.h"
#include "app/SettingsValuesPrinter.h"
#include "platform/CredentialStore.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsFile.h"

#include <QList>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// What Corvane.ini holds for the defaults, as every version so far has written it.
const QByteArray kDefaultFile = "[NtripCaster]\n"
                                "IP Port=\n"
                                "Password=\n"
                                "Attemps=10\n"
                                "Time=10\n"
                                "[Settings]\n"
                                "Output=1\n"
                                "[COM-Port]\n"
                                "COM-Port=COM1\n"
                                "Baudrate=19200\n"
                                "Databits=8 data bits\n"
                                "Parity=no parity\n"
                                "Stop Bits=1 stop bit\n"
                                "[GNSS]\n"
                                "Mount Point=\n"
                                "Network=\n";

// GoogleTest constructs the fixture anew for each test and each parameter row, so no key material
// passes from one test to the next.
class SettingsKeysTest : public ::testing::Test
{
protected:
    // Declared before the store on purpose: members are initialized in order of declaration, and
    // the store's initializer takes this directory's path. In destruction the order is reversed,
    // so the store goes before its directory is removed.
    QTemporaryDir m_keys;
    platform::CredentialStore m_credentials{m_keys.path()};
};

TEST_F(SettingsKeysTest, DefaultsAreTheSixteenLinesByteForByte)
{
    // The comparison is of whole texts, so a change of order, an extra section or a different line
    // end fails as surely as a wrong value.
    const FormattedSettings written = FormatSettings(DefaultSettings(), m_credentials);
    EXPECT_EQ(written.text, kDefaultFile);
    EXPECT_TRUE(written.problem.isEmpty()) << written.problem.toStdString();

    SettingsValues read;
    EXPECT_EQ(ParseSettings(kDefaultFile, read, m_credentials), QString());
    EXPECT_EQ(read, DefaultSettings());
    // The check runs on the constant and not on the written text, so it stands even when the
    // writer fails. The message below dereferences the fault without a test because GoogleTest
    // evaluates the streamed part only when the expectation fails, which is when there is a fault.
    const std::optional<SettingsFault> fault = FindSettingsFault(kDefaultFile, m_credentials);
    EXPECT_FALSE(fault) << fault->line << ": " << fault->reason.toStdString();
}

// The settings without a default keep what they hold; every other one is its default.
TEST_F(SettingsKeysTest, DefaultsLeaveTheSettingsWithoutOne)
{
    // The first four fields are those without a default; the other five stand for those that must
    // be reset. The height is set without latitude and longitude, so an incomplete position must
    // be cleared as well.
    SettingsValues values;
    values.hostPort = QStringLiteral("caster.test:2101");
    values.userPassword = QStringLiteral("rover:hidden");
    values.mountPoint = QStringLiteral("MOUNT1");
    values.network = QStringLiteral("EUREF");
    values.attempts = 3;
    values.baudText = QStringLiteral("9600");
    values.ggaInterval = 60;
    values.fixedHeight = QStringLiteral("5");
    values.protocol = NtripProtocol::Ntrip2;
    // A copy is needed because ApplySettingsDefaults changes the values in place.
    const SettingsValues kept = values;

    ApplySettingsDefaults(values);

    SettingsValues expected = DefaultSettings();
    expected.hostPort = kept.hostPort;
    expected.userPassword = kept.userPassword;
    expected.mountPoint = kept.mountPoint;
    expected.network = kept.network;
    EXPECT_EQ(values, expected);
}

// One value of a setting that is not its default, and the line that the writer gives it.
struct RoundTripCase
{
    const char* name;
    // Read only by EveryKeyHasItsRoundTrip. The round trip itself uses just `change` and
    // `written`, so a row with the wrong setting here still passes its own test and leaves a key
    // uncovered.
    Setting setting;
    // A plain function pointer, so the lambdas in the rows must not capture anything.
    void (*change)(SettingsValues& values);
    // Text that must begin at the start of a line. It may span several lines to fix where a
    // section stands, or stop early, as the credential row does after the marker because the
    // sealed text follows.
    const char* written;
};

void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.name;
}

// Takes WithParamInterface and not TestWithParam, because SettingsKeysTest already derives from
// ::testing::Test and a second such base would make it ambiguous.
class SettingsKeyRoundTripTest : public SettingsKeysTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

// What the writer writes of any one setting, the reader takes back as it was and the check passes.
TEST_P(SettingsKeyRoundTripTest, ReadsBackWhatIsWrittenAndPassesTheCheck)
{
    SettingsValues values = DefaultSettings();
    GetParam().change(values);
    // Without this a row that changes nothing would pass even if the reader ignored its key, since
    // the default would come back either way.
    ASSERT_NE(values, DefaultSettings());

    const FormattedSettings written = FormatSettings(values, m_credentials);
    ASSERT_TRUE(written.problem.isEmpty()) << written.problem.toStdString();
    // The line feed in front ties the match to the start of a line. Rows that begin with
    // "Network=\n[Caster]\n" also show that the named section comes directly after the last of the
    // sixteen lines.
    EXPECT_THAT(written.text.toStdString(), HasSubstr(std::string("\n") + GetParam().written));

    SettingsValues read;
    EXPECT_EQ(ParseSettings(written.text, read, m_credentials), QString());
    EXPECT_EQ(read, values);
    const std::optional<SettingsFault> fault = FindSettingsFault(written.text, m_credentials);
    EXPECT_FALSE(fault) << fault->line << ": " << fault->reason.toStdString() << "\n"
                        << written.text.toStdString();
}

// A fixed position is whole or none: each of its values goes with the other two.
void FixedPosition(SettingsValues& v, const char* latitude, const char* longitude, const char* height)
{
    // "0" is a value and not an absent one: the row with "-90", "0", "0" expects all three lines
    // to be written, Longitude=0 and Height=0 among them.
    v.fixedLatitude = QString::fromUtf8(latitude);
    v.fixedLongitude = QString::fromUtf8(longitude);
    v.fixedHeight = QString::fromUtf8(height);
}

// clang-format off
const RoundTripCase kRoundTripCases[] = {
    {"HostPort", Setting::HostPort, [](SettingsValues& v) { v.hostPort = QStringLiteral("[2001:db8::5]:2101/CASTER"); },
     "IP Port=[2001:db8::5]:2101/CASTER\n"},
    {"Credential", Setting::Credential, [](SettingsValues& v) { v.userPassword = QStringLiteral("rover:hid=den"); },
     "Password={secretbox}"},
    {"Attempts", Setting::Attempts, [](SettingsValues& v) { v.attempts = 1000; }, "Attemps=1000\n"},
    {"Seconds", Setting::Seconds, [](SettingsValues& v) { v.seconds = 0; }, "Time=0\n"},
    {"Output", Setting::Output, [](SettingsValues& v) { v.output = 0; }, "Output=0\n"},
    {"Port", Setting::Port, [](SettingsValues& v) { v.portText = QStringLiteral("/dev/serial/by-id/usb-Rover-if00"); },
     "COM-Port=/dev/serial/by-id/usb-Rover-if00\n"},
    {"BaudRate", Setting::BaudRate, [](SettingsValues& v) { v.baudText = QStringLiteral("921600"); }, "Baudrate=921600\n"},
    {"DataBits", Setting::DataBits, [](SettingsValues& v) { v.dataBitsText = QStringLiteral("7 data bits"); },
     "Databits=7 data bits\n"},
    {"Parity", Setting::Parity, [](SettingsValues& v) { v.parityText = QStringLiteral("odd parity"); }, "Parity=odd parity\n"},
    {"StopBits", Setting::StopBits, [](SettingsValues& v) { v.stopBitsText = QStringLiteral("1.5 stop bits"); },
     "Stop Bits=1.5 stop bits\n"},
    {"MountPoint", Setting::MountPoint, [](SettingsValues& v) { v.mountPoint = QStringLiteral("MÜNCHEN"); },
     "Mount Point=M\xC3\x9C" "NCHEN\n"},
    {"Network", Setting::Network, [](SettingsValues& v) { v.network = QStringLiteral("EUREF"); }, "Network=EUREF\n"},
    {"GgaInterval", Setting::GgaInterval, [](SettingsValues& v) { v.ggaInterval = 0; },
     "Network=\n[Position]\nGGA-Interval=0\n"},
    {"Latitude", Setting::Latitude, [](SettingsValues& v) { FixedPosition(v, "-90", "0", "0"); },
     "[Position]\nLatitude=-90\nLongitude=0\nHeight=0\n"},
    {"Longitude", Setting::Longitude, [](SettingsValues& v) { FixedPosition(v, "0", "180", "0"); }, "Longitude=180\n"},
    {"Height", Setting::Height, [](SettingsValues& v) { FixedPosition(v, "0", "0", "100000"); }, "Height=100000\n"},
    {"LastPosition", Setting::LastPosition,
     [](SettingsValues& v) { v.lastPosition = QStringLiteral("50.1000000,8.6000000,148.5"); },
     "[Position]\nLast Position=50.1000000,8.6000000,148.5\n"},
    {"Protocol", Setting::Protocol, [](SettingsValues& v) { v.protocol = NtripProtocol::Ntrip2Tls; },
     "Network=\n[Caster]\nProtocol=NTRIP 2.0 over TLS\n"},
    {"TcpServer", Setting::TcpServer, [](SettingsValues& v) { v.tcpServer = QStringLiteral("[::]:2102"); },
     "Network=\n[Outputs]\nTCP Server=[::]:2102\n"},
    {"RecordFolder", Setting::RecordFolder,
     [](SettingsValues& v) { v.recordFolder = QStringLiteral("/home/rover/Aufzeichnungen März"); },
     "[Outputs]\nRecord Folder=/home/rover/Aufzeichnungen M\xC3\xA4rz\n"},
    {"RecordFiles", Setting::RecordFiles, [](SettingsValues& v) { v.recordRotation = RecordRotation::Day; },
     "[Outputs]\nRecord Files=day\n"},
    {"RecordLimit", Setting::RecordLimit, [](SettingsValues& v) { v.recordLimitMb = 1000000; },
     "[Outputs]\nRecord Limit=1000000\n"},
    {"Udp", Setting::Udp, [](SettingsValues& v) { v.udpDestination = QStringLiteral("rtk-engine.local:9000"); },
     "[Outputs]\nUDP=rtk-engine.local:9000\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EveryKey, SettingsKeyRoundTripTest, ::testing::ValuesIn(kRoundTripCases),
                         test::CaseName());

// A key added to the table gets its round trip above.
TEST(SettingsKeysTableTest, EveryKeyHasItsRoundTrip)
{
    for (const SettingsKey& key : SettingsKeys()) {
        // An expectation and not an assertion, so one run names all keys that lack a row.
        EXPECT_TRUE(std::any_of(std::begin(kRoundTripCases), std::end(kRoundTripCases),
                                [&key](const RoundTripCase& c) { return c.setting == key.setting; }))
            << key.Name().toByteArray().toStdString();
    }
}

// A named line is written only when it differs from its default, found by its key itself and held
// in the clear. (Checked here: a sanitizer build cannot compare function addresses at compile time.)
TEST(SettingsKeysTableTest, NamedLinesHaveDefaults)
{
    for (const SettingsKey& key : SettingsKeys()) {
        if (SettingsSectionOf(key.section).placement == SettingsPlacement::Named) {
            // A failure names the key, but not which of the three conditions broke.
            EXPECT_TRUE(key.HasDefault() && key.reading == KeyReading::Matched &&
                        key.form == StoredForm::Plain)
                << key.Name().toByteArray().toStdString();
        }
    }
}

TEST(SettingsKeysTableTest, FindsAKeyByItsNameAlone)
{
    // The names that must find nothing show that the match is exact: "Attempts" is not the file's
    // spelling, "IP Port=" carries the separator, "protocol" differs in case and "Caster" is a
    // section.
    const std::pair<const char*, std::optional<Setting>> names[] = {
        {"IP Port", Setting::HostPort},
        {"Password", Setting::Credential},
        {"Attemps", Setting::Attempts},
        {"Stop Bits", Setting::StopBits},
        {"GGA-Interval", Setting::GgaInterval},
        {"Protocol", Setting::Protocol},
        {"TCP Server", Setting::TcpServer},
        {"UDP", Setting::Udp},
        {"Attempts", std::nullopt},
        {"IP Port=", std::nullopt},
        {"protocol", std::nullopt},
        {"Caster", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, setting] : names) {
        const SettingsKey* key = FindSettingsKey(name);
        // A null pointer becomes nullopt, so one comparison covers both found and unknown names.
        // The quotes keep the empty name visible in a failure.
        EXPECT_EQ(key ? std::optional(key->setting) : std::nullopt, setting) << '"' << name << '"';
    }
}

// A value that stands alone, as a command line gives it, is refused with the reason that its line
// in the file gets.
struct LoneValueCase
{
    const char* name;
    const char* key;
    // Bytes and not a QString, so that a row can hold what is not valid UTF-8, such as "M\xFF".
    QByteArray value;
};

void PrintTo(const LoneValueCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoneValueTest : public SettingsKeysTest, public ::testing::WithParamInterface<LoneValueCase>
{
protected:
    // The defaults with the key's line holding `value`: in its place among the 16 lines, or in its
    // section after them.
    static QByteArray FileWith(const SettingsKey& key, const QByteArray& value)
    {
        // No separator is added here because key.key already ends with its '='. For Time and 1001
        // the line is "Time=1001".
        const QByteArray line = key.key.toByteArray() + value;
        if (SettingsSectionOf(key.section).placement == SettingsPlacement::Named) {
            return kDefaultFile + SettingsSectionOf(key.section).header.toByteArray() + '\n' + line + '\n';
        }
        // The text ends in a line feed, so the split gives an empty last element after the sixteen
        // lines, and the join restores the final line feed from it.
        QList<QByteArray> lines = kDefaultFile.split('\n');
        for (QByteArray& each : lines) {
            // The '=' in the prefix keeps a key from matching a longer one, and the bracket keeps
            // "[COM-Port]" from being taken for the COM-Port line. If no line matched, the file
            // would stay sound and the test would fail for want of a fault.
            if (each.startsWith(key.key)) {
                each = line;
            }
        }
        return lines.join('\n');
    }
};

TEST_P(LoneValueTest, IsRefusedWithTheReasonOfItsLine)
{
    const SettingsKey* key = FindSettingsKey(GetParam().key);
    ASSERT_TRUE(key);
    const QString reason = key->check(GetParam().value, m_credentials);
    // An empty reason means that the value is accepted. It would also leave the comparison at the
    // end with only ": " to look for.
    ASSERT_FALSE(reason.isEmpty());

    const std::optional<SettingsFault> fault =
        FindSettingsFault(FileWith(*key, GetParam().value), m_credentials);
    ASSERT_TRUE(fault);
    // The file's reason has a prefix of its own before the colon, so only the end is compared.
    // Latitude=95 also stands without its longitude and height, and the row passes only if the
    // value's own reason is the one reported.
    EXPECT_THAT(fault->reason.toStdString(), EndsWith(": " + reason.toStdString()));
}

// Carries the store's marker, but the fixture's store did not seal it. It must be defined before
// the table below, whose rows copy it while the namespace's objects are initialized in order.
const QByteArray kUnopened = QByteArray(platform::CredentialStore::kMarker) + "aGlkZGVu";

// clang-format off
const LoneValueCase kLoneValueCases[] = {
    {"Credential", "Password", kUnopened},
    {"Seconds", "Time", "1001"},
    {"Output", "Output", "2"},
    {"Port", "COM-Port", "ttyUSB0"},
    {"BaudRate", "Baudrate", "12345"},
    {"MountPoint", "Mount Point", "M\xFF"},
    {"GgaInterval", "GGA-Interval", "7"},
    {"Latitude", "Latitude", "95"},
    {"Protocol", "Protocol", "NTRIP 3.0"},
    {"TcpServerPortBeyondRange", "TCP Server", "0.0.0.0:65536"},
    {"TcpServerNameAsAddress", "TCP Server", "localhost:2102"},
    {"RecordFolderRelative", "Record Folder", "recordings"},
    {"RecordFilesPerWeek", "Record Files", "week"},
    {"RecordLimitNegative", "Record Limit", "-1"},
    {"UdpBareIpv6", "UDP", "2001:db8::7"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Values, LoneValueTest, ::testing::ValuesIn(kLoneValueCases), test::CaseName());

} // namespace

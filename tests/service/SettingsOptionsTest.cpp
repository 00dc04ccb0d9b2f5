/*
 * Checks how command-line options, a login from the environment and a login file turn into
 * settings lines or a refusal, and how such lines are then laid over loaded settings. A table of
 * cases runs through one parameterized test: Parse writes the case's login file, builds argv and
 * calls FindHeadlessArguments, and the test body compares either the overrides or the start of the
 * refusal text. The same fixture serves a plain test of login file refusals, whose expected text
 * holds a path known only at run time. The last two tests need no fixture: one calls the parsers
 * of the other modes, the other applies overrides straight to a SettingsValues.
 */
#include "CaseName.h"
#include "QtPrinters.h"
#include "TempProgramDir.h"
#include "service/CommandLine.h"
#include "settings/SettingsKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using Lines = std::vector<std::pair<Setting, QByteArray>>;

// Stands in an argument for the path of the case's login file.
constexpr char kLoginFile[] = "{login-file}";

// One row of the table below. The rows use designated initializers, which have to name the fields
// in the order of their declaration, so a field moved here breaks the rows that use it. A row is
// either accepted, with lines and login compared, or refused, and then lines and login are not
// looked at.
struct OptionCase
{
    const char* name;
    std::vector<std::string> arguments; // after --headless
    // Handed on unchanged as the login of the environment. nullptr stands for no variable and ""
    // for an empty one; the case EmptyEnvironmentIsNone expects the empty one to give no login
    // either.
    const char* environmentLogin = nullptr;
    // Without a value no file is written, so kLoginFile then leads to a path where nothing is; an
    // empty QByteArray does write a file, with nothing in it. The two end in different refusals.
    std::optional<QByteArray> loginFile{};
    // Compared as a whole, so the order and the number of the lines count too: one line too many
    // fails the case.
    Lines lines{};
    // No value expects that no login was given at all, which is not the same as an empty login.
    std::optional<QString> login{};
    // The refusal's first line after "corvane: "; nullptr when accepted.
    const char* refusal = nullptr;
    // A refusal that gives the reason of this setting's own line for the refused value, after
    // `refusal`.
    std::optional<Setting> lineReason{};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Used by TEST_P and by TEST_F alike. GetParam() has no value to give in a TEST_F, which is why
// Parse takes its case as an argument and must not fetch it by itself.
class SettingsOptionsTest : public ::testing::TestWithParam<OptionCase>
{
protected:
    // argv as main gets it, with the login file's path in its place.
    std::optional<HeadlessArguments> Parse(const OptionCase& c)
    {
        // A case may name the login file in its arguments and still leave this out; that is how
        // the test of a missing file gets a path that cannot be read.
        if (c.loginFile) {
            EXPECT_TRUE(m_folder.WriteFile(QStringLiteral("login"), *c.loginFile));
        }
        // Assigned, not appended: LoginFileRefusalsNameTheFile calls Parse three times on one
        // fixture, and each call has to start from a fresh command line.
        m_arguments = {"corvane", "--headless"};
        for (const std::string& argument : c.arguments) {
            // Only an argument that is the placeholder as a whole is replaced; the comparison is
            // by content, as one side is a std::string.
            m_arguments.push_back(
                argument == kLoginFile ? m_folder.Path(QStringLiteral("login")).toStdString() : argument);
        }
        // The pointers are taken in a second loop, once m_arguments is complete. Taken while it
        // still grows, they could dangle, since a reallocation moves the strings.
        std::vector<const char*> argv;
        for (const std::string& argument : m_arguments) {
            argv.push_back(argument.c_str());
        }
        // Unlike the argv of main, this one has no closing null pointer, so the count is the only
        // bound for reading it.
        return FindHeadlessArguments(static_cast<int>(argv.size()), argv.data(), c.environmentLogin);
    }

    // One folder for the whole test, so a login file written by one call of Parse is still there
    // at the next.
    test::TempProgramDir m_folder;
    // Owns the characters that argv points to. As a member it outlives the call of Parse and lasts
    // until the end of the test or the next call.
    std::vector<std::string> m_arguments;
};

// Each option gives the lines of Corvane.ini that it stands for, or is refused with the reason
// that the file's line would get; the login comes from the environment or, first, from a file.
TEST_P(SettingsOptionsTest, GivesTheLinesOrRefusesWithTheReason)
{
    const OptionCase& c = GetParam();
    const std::optional<HeadlessArguments> parsed = Parse(c);
    // A refusal is a value as well, with its text in `refusal`; no value would mean that the
    // arguments were not taken as headless ones. The test has to stop here in that case, as the
    // lines below dereference the optional.
    ASSERT_TRUE(parsed.has_value());
    if (c.refusal == nullptr) {
        EXPECT_EQ(parsed->refusal, "");
        EXPECT_EQ(parsed->overrides.lines, c.lines);
        EXPECT_EQ(parsed->overrides.login, c.login);
        return;
    }
    std::string expected = std::string("corvane: ") + c.refusal;
    if (c.lineReason) {
        // The refused value has to be the last argument of such a case; with another option after
        // it, the wrong value would be checked.
        const std::string& value = c.arguments.back();
        expected += SettingsKeyOf(*c.lineReason)
                        .check(QByteArray::fromStdString(value), platform::CredentialStore())
                        .toStdString();
    }
    // The line feed and the usage belong to the match, so the first line has to end exactly where
    // the expected text does. What follows "Usage: corvane " is left open.
    EXPECT_THAT(parsed->refusal, StartsWith(expected + "\nUsage: corvane "));
}

// One option can give several lines: in EveryOption eight options make eleven, because --mount
// also sets the network to All and --position splits into latitude, longitude and height. Words
// become the file's values, such as port to 0 and none to 1 for --output, and a record folder is
// stored with its ".." resolved. An empty value is accepted for --tcp-server, --record and --udp
// but refused for --mount. A decimal comma shows by the number of parts: "48,11,520,5" has four
// where three are wanted.
INSTANTIATE_TEST_SUITE_P(
    Options, SettingsOptionsTest,
    ::testing::Values(
        OptionCase{.name = "None", .arguments = {}},
        OptionCase{.name = "EveryOption",
                   .arguments = {"--caster", "127.0.0.1:2102", "--mount", "MPA1", "--protocol", "2tls",
                                 "--port", "/dev/ttyACM0", "--speed", "38400", "--output", "port",
                                 "--position", "48.5,-11.25,520.5", "--gga-interval", "30"},
                   .lines = {{Setting::HostPort, "127.0.0.1:2102"},
                             {Setting::MountPoint, "MPA1"},
                             {Setting::Network, "All"},
                             {Setting::Protocol, "NTRIP 2.0 over TLS"},
                             {Setting::Port, "/dev/ttyACM0"},
                             {Setting::BaudRate, "38400"},
                             {Setting::Output, "0"},
                             {Setting::Latitude, "48.5"},
                             {Setting::Longitude, "-11.25"},
                             {Setting::Height, "520.5"},
                             {Setting::GgaInterval, "30"}}},
        OptionCase{.name = "OtherValues",
                   .arguments = {"--caster", "[::1]:2101", "--mount", "nearest", "--protocol", "1", "--port",
                                 "COM3", "--output", "none", "--gga-interval", "0"},
                   .lines = {{Setting::HostPort, "[::1]:2101"},
                             {Setting::MountPoint, "nearest"},
                             {Setting::Network, "All"},
                             {Setting::Protocol, "NTRIP 1.0"},
                             {Setting::Port, "COM3"},
                             {Setting::Output, "1"},
                             {Setting::GgaInterval, "0"}}},
        OptionCase{.name = "Outputs",
                   .arguments = {"--tcp-server", "[::1]:2102", "--record", "/srv/corrections/../rtcm",
                                 "--udp", "192.0.2.7:5000"},
                   .lines = {{Setting::TcpServer, "[::1]:2102"},
                             {Setting::RecordFolder, "/srv/rtcm"},
                             {Setting::Udp, "192.0.2.7:5000"}}},
        OptionCase{.name = "OutputsOff",
                   .arguments = {"--tcp-server", "", "--record", "", "--udp", ""},
                   .lines = {{Setting::TcpServer, ""}, {Setting::RecordFolder, ""}, {Setting::Udp, ""}}},
        OptionCase{.name = "TcpServerPortZero",
                   .arguments = {"--tcp-server", "0"},
                   .refusal = "option '--tcp-server' cannot be '0': ",
                   .lineReason = Setting::TcpServer},
        OptionCase{.name = "TcpServerByName",
                   .arguments = {"--tcp-server", "localhost:2102"},
                   .refusal = "option '--tcp-server' cannot be 'localhost:2102': ",
                   .lineReason = Setting::TcpServer},
        OptionCase{.name = "UdpWithoutPort",
                   .arguments = {"--udp", "192.0.2.7"},
                   .refusal = "option '--udp' cannot be '192.0.2.7': ",
                   .lineReason = Setting::Udp},
        OptionCase{.name = "BareIpv6Caster",
                   .arguments = {"--caster", "2001:db8::5", "--protocol", "2"},
                   .lines = {{Setting::HostPort, "2001:db8::5"}, {Setting::Protocol, "NTRIP 2.0"}}},
        OptionCase{.name = "CasterWithoutPort",
                   .arguments = {"--caster", "caster.example.org"},
                   .refusal = "option '--caster' cannot be 'caster.example.org': the caster is HOST:PORT, "
                              "[IPv6 address]:PORT or an IPv6 address (port 2101)"},
        OptionCase{.name = "CasterUnclosed",
                   .arguments = {"--caster", "[::1:2101"},
                   .refusal = "option '--caster' cannot be '[::1:2101': the caster is HOST:PORT, [IPv6 "
                              "address]:PORT or an IPv6 address (port 2101)"},
        OptionCase{.name = "CasterPortTooLarge",
                   .arguments = {"--caster", "localhost:65536"},
                   .refusal = "option '--caster' cannot be 'localhost:65536': the caster is HOST:PORT, [IPv6 "
                              "address]:PORT or an IPv6 address (port 2101)"},
        OptionCase{
            .name = "MountEmpty",
            .arguments = {"--mount", ""},
            .refusal = "option '--mount' cannot be '': the mount point is a stream's name, or nearest"},
        OptionCase{.name = "ProtocolUnknown",
                   .arguments = {"--protocol", "NTRIP 2.0"},
                   .refusal = "option '--protocol' cannot be 'NTRIP 2.0': the protocol is 1 (NTRIP 1.0), 2 "
                              "(NTRIP 2.0) or 2tls (NTRIP 2.0 over TLS)"},
        OptionCase{.name = "OutputNumber",
                   .arguments = {"--output", "0"},
                   .refusal = "option '--output' cannot be '0': the output is port (the COM port) or none"},
        OptionCase{.name = "PortNotADevice",
                   .arguments = {"--port", "/tmp/ttyUSB0"},
                   .refusal = "option '--port' cannot be '/tmp/ttyUSB0': ",
                   .lineReason = Setting::Port},
        OptionCase{.name = "PortOutOfTheDevices",
                   .arguments = {"--port", "/dev/../etc/passwd"},
                   .refusal = "option '--port' cannot be '/dev/../etc/passwd': ",
                   .lineReason = Setting::Port},
        OptionCase{.name = "SpeedNotOffered",
                   .arguments = {"--speed", "12345"},
                   .refusal = "option '--speed' cannot be '12345': ",
                   .lineReason = Setting::BaudRate},
        OptionCase{.name = "IntervalNotOffered",
                   .arguments = {"--gga-interval", "7"},
                   .refusal = "option '--gga-interval' cannot be '7': ",
                   .lineReason = Setting::GgaInterval},
        OptionCase{
            .name = "LatitudeOutOfRange",
            .arguments = {"--position", "91,0,0"},
            .refusal = "option '--position' cannot be '91,0,0': the latitude is in decimal degrees from "
                       "-90 to 90, with . as the decimal point"},
        OptionCase{.name = "HeightWithComma",
                   .arguments = {"--position", "48,11,520,5"},
                   .refusal = "option '--position' cannot be '48,11,520,5': the position is LAT,LON,HEIGHT "
                              "in decimal degrees and metres, with . as the decimal point"},
        OptionCase{.name = "PositionWithoutHeight",
                   .arguments = {"--position", "48,11"},
                   .refusal = "option '--position' cannot be '48,11': the position is LAT,LON,HEIGHT in "
                              "decimal degrees and metres, with . as the decimal point"},
        OptionCase{.name = "PositionPartEmpty",
                   .arguments = {"--position", "48,,520"},
                   .refusal = "option '--position' cannot be '48,,520': the position is LAT,LON,HEIGHT in "
                              "decimal degrees and metres, with . as the decimal point"},
        OptionCase{.name = "LineFeedInAValue",
                   .arguments = {"--mount", "MPA1\nNetwork=X"},
                   .refusal = "option '--mount' holds a carriage return, a line feed or a zero byte"},
        OptionCase{.name = "CarriageReturnInAValue",
                   .arguments = {"--caster", "127.0.0.1:2101\r"},
                   .refusal = "option '--caster' holds a carriage return, a line feed or a zero byte"},
        OptionCase{.name = "GivenTwice",
                   .arguments = {"--mount", "MPA1", "--mount", "MPA2"},
                   .refusal = "option '--mount' given twice"},
        OptionCase{.name = "ValueMissing",
                   .arguments = {"--caster"},
                   .refusal = "option '--caster' needs HOST:PORT"},
        OptionCase{.name = "LoginFileMissing",
                   .arguments = {"--login-file"},
                   .refusal = "option '--login-file' needs FILE"},
        OptionCase{.name = "LoginFromTheEnvironment",
                   .arguments = {},
                   .environmentLogin = "rover:s3cret:with:colons",
                   .login = QStringLiteral("rover:s3cret:with:colons")},
        OptionCase{.name = "EmptyEnvironmentIsNone", .arguments = {}, .environmentLogin = ""},
        OptionCase{.name = "EnvironmentLoginWithoutPassword",
                   .arguments = {},
                   .environmentLogin = "rover",
                   .refusal = "CORVANE_LOGIN is no user:password"},
        OptionCase{.name = "EnvironmentLoginWithCarriageReturn",
                   .arguments = {},
                   .environmentLogin = "rover:pw\r",
                   .refusal = "CORVANE_LOGIN holds a carriage return or a zero byte"},
        OptionCase{.name = "LoginFromAFile",
                   .arguments = {"--login-file", kLoginFile},
                   .loginFile = QByteArray("rover:pw\n"),
                   .login = QStringLiteral("rover:pw")},
        OptionCase{.name = "LoginFileFirstLineOfCrLf",
                   .arguments = {"--login-file", kLoginFile},
                   .loginFile = QByteArray("rover:pw\r\nsecond:line\r\n"),
                   .login = QStringLiteral("rover:pw")},
        OptionCase{.name = "LoginFileWithoutLineEnd",
                   .arguments = {"--login-file", kLoginFile},
                   .loginFile = QByteArray("rover:pw"),
                   .login = QStringLiteral("rover:pw")},
        OptionCase{.name = "LoginFileWinsOverTheEnvironment",
                   .arguments = {"--login-file", kLoginFile},
                   .environmentLogin = "other:secret",
                   .loginFile = QByteArray("rover:pw\n"),
                   .login = QStringLiteral("rover:pw")},
        OptionCase{.name = "LoginFileTwice",
                   .arguments = {"--login-file", kLoginFile, "--login-file", kLoginFile},
                   .loginFile = QByteArray("rover:pw\n"),
                   .refusal = "option '--login-file' given twice"}),
    test::CaseName());

// The refusals of a login file name the file and what is wrong with it, never its contents.
TEST_F(SettingsOptionsTest, LoginFileRefusalsNameTheFile)
{
    // The refusals quote this path, which differs with the folder of each run, so these cases
    // cannot stand in the table with fixed texts.
    const std::string path = m_folder.Path(QStringLiteral("login")).toStdString();
    // Has to be the first call: no login file exists yet, while the next ones write it into the
    // same folder.
    const std::optional<HeadlessArguments> missing =
        Parse({.name = "Missing", .arguments = {"--login-file", kLoginFile}});
    ASSERT_TRUE(missing.has_value());
    EXPECT_THAT(missing->refusal, StartsWith("corvane: the login file " + path + " cannot be read: "));

    // The length is given because the constructor would otherwise stop at the zero byte and write
    // just "ro", which has no colon and would test another refusal. The nine bytes are "ro", the
    // zero and "ver:pw".
    const std::optional<HeadlessArguments> zero = Parse({.name = "Zero",
                                                         .arguments = {"--login-file", kLoginFile},
                                                         .loginFile = QByteArray("ro\0ver:pw", 9)});
    ASSERT_TRUE(zero.has_value());
    EXPECT_THAT(zero->refusal,
                StartsWith("corvane: the login file " + path + " holds a carriage return or a zero byte\n"));
    // Searches the whole refusal, including the usage after the first line, which the match above
    // does not cover.
    EXPECT_THAT(zero->refusal, ::testing::Not(HasSubstr("pw")));

    // An empty QByteArray still counts as a value, so Parse writes an empty file. It can be read,
    // and is refused for having no user:password in it.
    const std::optional<HeadlessArguments> empty =
        Parse({.name = "Empty", .arguments = {"--login-file", kLoginFile}, .loginFile = QByteArray()});
    ASSERT_TRUE(empty.has_value());
    EXPECT_THAT(empty->refusal, StartsWith("corvane: the login file " + path + " is no user:password\n"));
}

// The listing and --write-settings take the same options; --write-settings has no pause, and the
// window takes none of them.
TEST(SettingsOptionModesTest, GoWithTheModesWithoutAWindow)
{
    // The counts passed in this test are written by hand and have to match the arrays: an argument
    // added here needs its count raised too.
    const char* list[] = {"corvane", "--list", "--position", "48,11,500"};
    const std::optional<ListArguments> listed = FindListArguments(4, list, nullptr);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->refusal, "");
    // Asks only whether --position reached the overrides in this mode; the values it gives are
    // compared in the table above.
    EXPECT_TRUE(listed->overrides.Gives(Setting::Latitude));

    const char* write[] = {"corvane",    "--write-settings", "--dir",
                           "/srv/rover", "--caster",         "a.example:2101"};
    const std::optional<WriteSettingsArguments> written = FindWriteSettingsArguments(6, write, "rover:pw");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->refusal, "");
    // The folder comes back with a slash at its end, although --dir was given without one.
    EXPECT_EQ(written->directory, QStringLiteral("/srv/rover/"));
    // --dir is no setting: it goes into `directory` and leaves no line among the overrides.
    EXPECT_EQ(written->overrides.lines, (Lines{{Setting::HostPort, "a.example:2101"}}));
    EXPECT_EQ(written->overrides.login, QStringLiteral("rover:pw"));

    // The mode is recognized, so there is a value, and the option that does not suit it makes the
    // refusal.
    const char* paused[] = {"corvane", "--write-settings", "--pause", "0"};
    const std::optional<WriteSettingsArguments> refused = FindWriteSettingsArguments(4, paused, nullptr);
    ASSERT_TRUE(refused.has_value());
    EXPECT_THAT(refused->refusal,
                StartsWith("corvane: option '--pause' does not go with --write-settings\n"));

    // Without --write-settings its parser gives no value instead of a refusal, which leaves the
    // arguments to others. The window's parser then refuses --caster as an option it does not
    // know.
    const char* window[] = {"corvane", "--caster", "a.example:2101"};
    EXPECT_FALSE(FindWriteSettingsArguments(3, window, nullptr).has_value());
    EXPECT_THAT(ParseWindowArguments(3, window).refusal, StartsWith("corvane: unknown option '--caster'\n"));
}

// The options' values over those of a file, as the file's reader would take their lines; the
// login replaces a stored credential that no key here opened.
TEST(SettingsOverridesTest, ReplaceTheFilesValues)
{
    // The old values set here differ from the new ones, so that each comparison below shows a real
    // replacement. The port is the exception: no override names it.
    SettingsValues values = DefaultSettings();
    values.hostPort = QStringLiteral("old.example:2101");
    values.mountPoint = QStringLiteral("OLD1");
    values.network = QStringLiteral("NETB");
    // Not empty, so that the check at the end can tell whether ApplyTo cleared it.
    values.unreadCredential = "{secretbox}garbled";
    values.portText = QStringLiteral("COM5");
    SettingsOverrides overrides;
    // The values are text, as in the file, and ApplyTo converts them by setting: "60" becomes the
    // number 60 and "NTRIP 2.0" the enumerator Ntrip2, while the latitude stays text.
    overrides.lines = {{Setting::HostPort, "new.example:2102"},
                       {Setting::MountPoint, "NEW1"},
                       {Setting::Network, "All"},
                       {Setting::GgaInterval, "60"},
                       {Setting::Protocol, "NTRIP 2.0"},
                       {Setting::Latitude, "48.5"}};
    overrides.login = QStringLiteral("rover:pw");
    // Changes `values` in place, so the lines and the login have to be complete before this call.
    overrides.ApplyTo(values);
    EXPECT_EQ(values.hostPort, QStringLiteral("new.example:2102"));
    EXPECT_EQ(values.mountPoint, QStringLiteral("NEW1"));
    EXPECT_EQ(values.network, QStringLiteral("All"));
    EXPECT_EQ(values.ggaInterval, 60);
    EXPECT_EQ(values.protocol, NtripProtocol::Ntrip2);
    EXPECT_EQ(values.fixedLatitude, QStringLiteral("48.5"));
    EXPECT_EQ(values.userPassword, QStringLiteral("rover:pw"));
    // Goes together with the line above: once a login is given, the unread credential must not
    // stay beside it, or the values would hold two logins.
    EXPECT_TRUE(values.unreadCredential.isEmpty());
    // What no option gives stays.
    EXPECT_EQ(values.portText, QStringLiteral("COM5"));
}

} // namespace

/*
 * Checks the settings of the outputs at two levels: single texts first, then whole settings files.
 * The table tests give a text to a reader and to the check that explains a refusal, and demand
 * that the two agree, with the empty text as the case that gives neither a value nor a reason. The
 * section tests put an [Outputs] section after sixteen fixed lines and send it through the parser,
 * the writer, the check of each key and the search for the first faulty line. They share a fixture
 * with a credential store in a temporary folder.
 */
#include "settings/OutputSettings.h"

#include "CaseName.h"
#include "platform/CredentialStore.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// One text for the TCP server setting and what it must read as. No address stands for two
// outcomes, a refused text and an empty one, which the test tells apart by the text itself.
struct ListenCase
{
    std::string name;
    QString text;
    std::optional<ListenAddress> read;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Without it a failure would show the raw bytes of the structure.
void PrintTo(const ListenCase& c, std::ostream* out)
{
    *out << c.name;
}

// GoogleTest ties a table of parameters to a fixture class, so each case type has a class of its
// own even though it holds nothing.
class TcpServerSettingTest : public ::testing::TestWithParam<ListenCase>
{
};

// What is read is what the check lets pass: a refused text listens nowhere.
TEST_P(TcpServerSettingTest, ReadsWhereTheServerListensOrRefusesWithTheReason)
{
    const ListenCase& c = GetParam();
    const std::optional<ListenAddress> read = ReadTcpServerSetting(c.text);
    // Has to stop the test on a mismatch: the comparisons below look into both optionals after
    // testing just one of them.
    ASSERT_EQ(read.has_value(), c.read.has_value());
    if (read) {
        EXPECT_EQ(read->address, c.read->address);
        EXPECT_EQ(read->port, c.read->port);
    }
    const QString reason = TcpServerFault(c.text);
    // An empty text means that the output is off, so it has no fault although it reads as no
    // address. Any other text without an address must come with a reason.
    EXPECT_EQ(reason.isEmpty(), c.read.has_value() || c.text.isEmpty()) << reason.toStdString();
    if (!reason.isEmpty()) {
        // Another address than this computer's own only when the user gives one.
        EXPECT_TRUE(reason.contains(u"127.0.0.1 only")) << reason.toStdString();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, TcpServerSettingTest, ::testing::Values(
    ListenCase{"Empty", "", std::nullopt},
    ListenCase{"PortAloneListensOnLoopback", "2102", ListenAddress{"127.0.0.1", 2102}},
    ListenCase{"LowestPort", "1", ListenAddress{"127.0.0.1", 1}},
    ListenCase{"EveryIpv4Address", "0.0.0.0:65535", ListenAddress{"0.0.0.0", 65535}},
    ListenCase{"Ipv4Address", "192.168.1.20:2102", ListenAddress{"192.168.1.20", 2102}},
    ListenCase{"Ipv6Loopback", "[::1]:2102", ListenAddress{"::1", 2102}},
    ListenCase{"EveryIpv6Address", "[::]:2102", ListenAddress{"::", 2102}},
    ListenCase{"PortZero", "0", std::nullopt},
    ListenCase{"PortBeyondRange", "65536", std::nullopt},
    ListenCase{"PortFarBeyond32Bits", "99999999999999999999", std::nullopt},
    ListenCase{"SignedPort", "+2102", std::nullopt},
    ListenCase{"PortWithUnit", "2102tcp", std::nullopt},
    ListenCase{"NoPortAfterColon", "127.0.0.1:", std::nullopt},
    ListenCase{"AddressWithoutPort", "127.0.0.1", std::nullopt},
    ListenCase{"EmptyAddress", ":2102", std::nullopt},
    // A name would need a look-up, and could mean any address.
    ListenCase{"HostName", "localhost:2102", std::nullopt},
    ListenCase{"ShortIpv4", "127.1:2102", std::nullopt},
    ListenCase{"Ipv4OutOfRange", "256.0.0.1:2102", std::nullopt},
    ListenCase{"Ipv4InBrackets", "[127.0.0.1]:2102", std::nullopt},
    ListenCase{"BareIpv6", "::1:2102", std::nullopt},
    ListenCase{"Ipv6WithoutPort", "[::1]", std::nullopt},
    ListenCase{"Ipv6WithScope", "[fe80::1%eth0]:2102", std::nullopt},
    ListenCase{"BracketNotClosed", "[::1:2102", std::nullopt},
    ListenCase{"LeadingBlank", " 2102", std::nullopt},
    ListenCase{"TrailingCarriageReturn", "2102\r", std::nullopt},
    ListenCase{"LineFeedInside", "127.0.0.1:21\n02", std::nullopt},
    ListenCase{"ZeroByteInside", QString::fromUtf8("127.0.0.1\0:2102", 15), std::nullopt},
    ListenCase{"ArabicIndicDigits", QString::fromUtf8("\xD9\xA2\xD9\xA1"), std::nullopt}),
    test::CaseName());
// clang-format on

struct UdpCase
{
    // One text for the UDP setting and the destination it must read as, or none for a refused or
    // an empty text.
    std::string name;
    QString text;
    std::optional<UdpDestination> read;
};

void PrintTo(const UdpCase& c, std::ostream* out)
{
    *out << c.name;
}

class UdpSettingTest : public ::testing::TestWithParam<UdpCase>
{
};

// The two length cases break one limit each. A label of 64 letters is one over the 63 that DNS
// allows. Five labels of 62 letters with their dots and a last "a" make 5 * 63 + 1 = 316
// characters, so each label is fine and the whole name is too long.
TEST_P(UdpSettingTest, ReadsTheDestinationOrRefusesWithTheReason)
{
    const UdpCase& c = GetParam();
    const std::optional<UdpDestination> read = ReadUdpSetting(c.text);
    ASSERT_EQ(read.has_value(), c.read.has_value());
    if (read) {
        // Unlike the TCP server, a destination may be a name, and it comes back as the name and
        // not as an address. An IPv6 host loses its brackets: "[2001:db8::7]:65535" gives
        // "2001:db8::7".
        EXPECT_EQ(read->host, c.read->host);
        EXPECT_EQ(read->port, c.read->port);
    }
    const QString reason = UdpFault(c.text);
    // The same rule as for the TCP server: an empty text turns the output off and is no fault.
    EXPECT_EQ(reason.isEmpty(), c.read.has_value() || c.text.isEmpty()) << reason.toStdString();
    if (!reason.isEmpty()) {
        EXPECT_TRUE(reason.contains(u"HOST:PORT")) << reason.toStdString();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, UdpSettingTest, ::testing::Values(
    UdpCase{"Empty", "", std::nullopt},
    UdpCase{"Ipv4Address", "127.0.0.1:9000", UdpDestination{"127.0.0.1", 9000}},
    UdpCase{"HostName", "rtk-engine.local:9000", UdpDestination{"rtk-engine.local", 9000}},
    UdpCase{"NameWithUnderscore", "base_2:1", UdpDestination{"base_2", 1}},
    UdpCase{"Ipv6Address", "[2001:db8::7]:65535", UdpDestination{"2001:db8::7", 65535}},
    UdpCase{"PortMissing", "rtk-engine.local", std::nullopt},
    UdpCase{"PortEmpty", "rtk-engine.local:", std::nullopt},
    UdpCase{"PortZero", "127.0.0.1:0", std::nullopt},
    UdpCase{"PortBeyondRange", "127.0.0.1:70000", std::nullopt},
    UdpCase{"HostMissing", ":9000", std::nullopt},
    UdpCase{"Ipv4OutOfRange", "256.0.0.1:9000", std::nullopt},
    UdpCase{"ShortIpv4", "127.1:9000", std::nullopt},
    // Its colons leave no place for a port.
    UdpCase{"BareIpv6", "2001:db8::7", std::nullopt},
    UdpCase{"BareIpv6WithPort", "2001:db8::7:9000", std::nullopt},
    UdpCase{"BracketsHoldNoIpv6", "[rtk-engine]:9000", std::nullopt},
    UdpCase{"CastersIdentifier", "caster.example:2101/CASTER", std::nullopt},
    UdpCase{"EmptyLabel", "rtk..local:9000", std::nullopt},
    UdpCase{"LabelEndsInHyphen", "rtk-.local:9000", std::nullopt},
    UdpCase{"LabelTooLong", QString(64, u'a') + ":9000", std::nullopt},
    UdpCase{"NameTooLong", (QString(62, u'a') + '.').repeated(5) + "a:9000", std::nullopt},
    UdpCase{"BlankInName", "rtk engine:9000", std::nullopt},
    UdpCase{"LoginBeforeHost", "user@rtk-engine:9000", std::nullopt},
    UdpCase{"TrailingBlank", "127.0.0.1:9000 ", std::nullopt},
    UdpCase{"CarriageReturnInside", "127.0.0.1\r:9000", std::nullopt},
    UdpCase{"ZeroByteAtTheEnd", QString::fromUtf8("127.0.0.1:9000\0", 15), std::nullopt},
    UdpCase{"TabInside", "127.0.0.1:\t9000", std::nullopt}),
    test::CaseName());
// clang-format on

struct FolderCase
{
    std::string name;
    QString text;
    // True for the empty text too, which records nothing. A folder has no parts to read out, so
    // there is no expected value beside this.
    bool passes;
};

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class RecordFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(RecordFolderTest, TakesAnAbsolutePathAlone)
{
    // The longest path that passes is a slash and 4094 letters, 4095 bytes; one letter more is
    // refused. A slash and 2048 times U+00E4 is just 2049 characters but 1 + 2 * 2048 = 4097
    // bytes, so a check that counted characters would wrongly let it pass.
    const QString reason = RecordFolderFault(GetParam().text);
    EXPECT_EQ(reason.isEmpty(), GetParam().passes) << reason.toStdString();
    if (!reason.isEmpty()) {
        EXPECT_TRUE(reason.contains(u"absolute path")) << reason.toStdString();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, RecordFolderTest, ::testing::Values(
    FolderCase{"Empty", "", true},
    FolderCase{"Absolute", "/home/rover/recordings", true},
    FolderCase{"WithBlanksAndUmlauts", "/home/rover/Aufzeichnungen März", true},
    FolderCase{"Root", "/", true},
    FolderCase{"LongestPath", '/' + QString(4094, u'r'), true},
    FolderCase{"PathTooLong", '/' + QString(4095, u'r'), false},
    // Two bytes of UTF-8 for each character: the limit is the system's, in bytes.
    FolderCase{"PathTooLongInBytes", '/' + QString(2048, QChar(0xE4)), false},
    FolderCase{"Relative", "recordings", false},
    FolderCase{"HomeShorthand", "~/recordings", false},
    FolderCase{"QtResource", ":/recordings", false},
    FolderCase{"TrailingBlank", "/home/rover/recordings ", false},
    FolderCase{"LineFeedInside", "/home/rover\n/recordings", false},
    FolderCase{"TrailingCarriageReturn", "/home/rover/recordings\r", false},
    FolderCase{"ZeroByteInside", QString::fromUtf8("/home\0/rover", 12), false},
    FolderCase{"Delete", "/home/rover/\x7F", false}),
    test::CaseName());
// clang-format on

TEST(RecordRotationTest, EachRotationReadsBackFromItsTextAndNothingElseDoes)
{
    // Covers the rotations listed in kRecordRotations, so a new one has to be added there to be
    // tested here.
    for (const RecordRotation rotation : kRecordRotations) {
        EXPECT_EQ(RecordRotationOf(RecordRotationText(rotation)), rotation);
    }
    // The round trip above would still hold if both directions changed to another word. These
    // lines fix the words themselves, which stand in settings files.
    EXPECT_EQ(RecordRotationText(RecordRotation::Hour), "hour");
    EXPECT_EQ(RecordRotationText(RecordRotation::Day), "day");
    // The match is exact, in case and in blanks: " day" is refused here, so blanks around a value
    // have to be removed before this call.
    for (const char* other : {"", "Hour", "days", " day", "week"}) {
        EXPECT_EQ(RecordRotationOf(QString::fromUtf8(other)), std::nullopt) << other;
    }
}

class OutputsSectionTest : public ::testing::Test
{
protected:
    // Must stand before the store: members are built in the order of their declaration, and the
    // store takes its path from this folder. They are destroyed in reverse, so the folder outlives
    // the store.
    QTemporaryDir m_keys;
    platform::CredentialStore m_credentials{m_keys.path()};
};

const QByteArray kSixteenLines = "[NtripCaster]\nIP Port=caster.example:2101\nPassword=\nAttemps=3\nTime=5\n"
                                 "[Settings]\nOutput=0\n[COM-Port]\nCOM-Port=COM3\nBaudrate=38400\n"
                                 "Databits=8 data bits\nParity=no parity\nStop Bits=1 stop bit\n"
                                 "[GNSS]\nMount Point=MPA1\nNetwork=NETA\n";

// A file that a version without outputs wrote is written again as it was, and reads no output.
TEST_F(OutputsSectionTest, FileWithoutOutputsKeepsItsLinesByteForByte)
{
    const QByteArray file = kSixteenLines + "[Position]\nGGA-Interval=30\n[Caster]\nProtocol=NTRIP 2.0\n";
    SettingsValues read;
    // The parser returns the problem as a text, and an empty one means success.
    ASSERT_EQ(ParseSettings(file, read, m_credentials), QString());
    EXPECT_EQ(read.tcpServer, QString());
    EXPECT_EQ(read.recordFolder, QString());
    EXPECT_EQ(read.recordRotation, RecordRotation::Hour);
    EXPECT_EQ(read.recordLimitMb, 0);
    EXPECT_EQ(read.udpDestination, QString());
    const FormattedSettings written = FormatSettings(read, m_credentials);
    // Fails on any added byte, so an [Outputs] header written for values that are all at their
    // defaults would show here.
    EXPECT_EQ(written.text, file);
}

// The outputs put back to off leave no section behind.
TEST_F(OutputsSectionTest, OutputsTurnedOffLeaveNoSection)
{
    SettingsValues values;
    ASSERT_EQ(ParseSettings(kSixteenLines + "[Outputs]\nTCP Server=2102\nRecord Folder=/srv/rtcm\nRecord "
                                            "Files=day\nRecord Limit=500\nUDP=127.0.0.1:9000\n",
                            values, m_credentials),
              QString());
    // Makes sure that all five values were read and differ from the defaults; otherwise clearing
    // them below would prove nothing.
    EXPECT_EQ(values.tcpServer, "2102");
    EXPECT_EQ(values.recordFolder, "/srv/rtcm");
    EXPECT_EQ(values.recordRotation, RecordRotation::Day);
    EXPECT_EQ(values.recordLimitMb, 500);
    EXPECT_EQ(values.udpDestination, "127.0.0.1:9000");

    // All five go back to what a file without outputs reads as: empty texts, hourly files and a
    // limit of 0.
    values.tcpServer.clear();
    values.recordFolder.clear();
    values.recordRotation = RecordRotation::Hour;
    values.recordLimitMb = 0;
    values.udpDestination.clear();
    EXPECT_EQ(FormatSettings(values, m_credentials).text, kSixteenLines);
}

// The window's reader turns what the run cannot use into the output off, or into the default,
// and takes a file saved with CR LF as it is meant; the service's check refuses the same lines.
TEST_F(OutputsSectionTest, ValuesThatDoNotReadAreTheDefaults)
{
    // Four values are unusable: a host name, a relative folder, an unknown rotation and a limit
    // that is too large. The UDP value is good but for the blanks and the carriage return around
    // it, which UdpFault would refuse, so the parser has to strip them first.
    const QByteArray section = "[Outputs]\r\nTCP Server=localhost:2102\r\nRecord Folder=recordings\r\n"
                               "Record Files=week\r\nRecord Limit=2000000\r\nUDP= 127.0.0.1:9000 \r\n";
    SettingsValues values;
    // Set beforehand so that the bad lines have something to replace: were they merely skipped,
    // 2102 and 7 would survive the parse.
    values.tcpServer = QStringLiteral("2102");
    values.recordLimitMb = 7;
    ASSERT_EQ(ParseSettings(kSixteenLines + section, values, m_credentials), QString());
    EXPECT_EQ(values.tcpServer, QString());
    EXPECT_EQ(values.recordFolder, QString());
    EXPECT_EQ(values.recordRotation, RecordRotation::Hour);
    EXPECT_EQ(values.recordLimitMb, 0);
    EXPECT_EQ(values.udpDestination, "127.0.0.1:9000");

    // The counterpart with good values: the carriage returns and blanks alone cost nothing. The
    // sixteen lines before end in a bare line feed, so one file may mix both line ends.
    SettingsValues kept;
    ASSERT_EQ(ParseSettings(kSixteenLines + "[Outputs]\r\nTCP Server=[::1]:2102\r\nRecord Limit= 20 \r\n",
                            kept, m_credentials),
              QString());
    EXPECT_EQ(kept.tcpServer, "[::1]:2102");
    EXPECT_EQ(kept.recordLimitMb, 20);
}

// A value whose line a carriage return, a line feed or a zero byte would break never passes,
// wherever it stands in an otherwise good value.
TEST_F(OutputsSectionTest, LineBreakingBytesNeverPass)
{
    // One sound value for each of the five outputs.
    const std::pair<Setting, QByteArray> good[] = {
        {Setting::TcpServer, "127.0.0.1:2102"}, {Setting::RecordFolder, "/srv/rtcm"},
        {Setting::RecordFiles, "day"},          {Setting::RecordLimit, "500"},
        {Setting::Udp, "127.0.0.1:9000"},
    };
    for (const auto& [setting, value] : good) {
        const SettingsKey& key = SettingsKeyOf(setting);
        // The sound value has to pass first, or the refusals below could have another cause than
        // the added byte.
        ASSERT_EQ(key.check(value, m_credentials), QString()) << value.toStdString();
        for (const char bad : {'\r', '\n', '\0'}) {
            // The start, the middle and the end. For "day" that is 0, 3 / 2 = 1 and 3, which gives
            // the bad byte before "day", after "d" and after "day". The end matters most for a
            // check that trims or stops early.
            for (const qsizetype at : {qsizetype{0}, value.size() / 2, value.size()}) {
                QByteArray spoiled = value;
                // Inserted as a single char, so that the zero byte really goes in; as a C string
                // it would count as empty.
                spoiled.insert(at, bad);
                EXPECT_NE(key.check(spoiled, m_credentials), QString())
                    << key.Name().toByteArray().toStdString() << " with byte " << int(bad) << " at " << at;
            }
        }
    }
}

// The service names the line and gives the same reason as the dialog.
TEST_F(OutputsSectionTest, TheServiceNamesTheLineOfABadOutput)
{
    const std::optional<SettingsFault> fault = FindSettingsFault(
        kSixteenLines + "[Outputs]\nRecord Files=day\nTCP Server=0.0.0.0:99999\n", m_credentials);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 19);
    // The expected reason is the line as it stands, a colon and the text of TcpServerFault for the
    // value alone. Calling that function keeps the test valid when its wording changes, while a
    // difference between the two places still fails.
    EXPECT_EQ(fault->reason, "TCP Server=0.0.0.0:99999: " + TcpServerFault(QStringLiteral("0.0.0.0:99999")));
}

} // namespace

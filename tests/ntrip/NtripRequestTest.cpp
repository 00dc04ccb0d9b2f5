#include "ntrip/NtripRequest.h"

#include "CaseName.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

struct MountPointCase
{
    const char* name;
    QByteArray mountPoint;
    bool sendable;
};

void PrintTo(const MountPointCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendableMountPointTest : public ::testing::TestWithParam<MountPointCase>
{
};

// A mount point that could end the request line, or add lines to it, never reaches the request;
// any other goes into it byte for byte.
TEST_P(SendableMountPointTest, OnlyOneThatKeepsTheRequestLineWholeIsSent)
{
    const MountPointCase& row = GetParam();
    EXPECT_EQ(IsSendableMountPoint(row.mountPoint), row.sendable);
    const std::optional<QByteArray> request = BuildNtripRequest(row.mountPoint, "user:pass", 10000);
    EXPECT_EQ(request.has_value(), row.sendable);
    if (request) {
        EXPECT_TRUE(request->startsWith("GET /" + row.mountPoint + " HTTP/1.0\r\nUser-Agent: "));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MountPoints, SendableMountPointTest,
    ::testing::Values(MountPointCase{"Plain", "MP1", true}, MountPointCase{"Empty", "", true},
                      MountPointCase{"PunctuationAndDigits", "RTCM3_EPH-01.x", true},
                      MountPointCase{"Utf8", "M\xC3\xBCnchen", true},
                      // A table in Latin-1: the caster knows the stream by these bytes.
                      MountPointCase{"NotUtf8", "M\xFCnchen", true},
                      MountPointCase{"HeaderInjected", "MP1 HTTP/1.0\r\nX-Evil: 1\r\n", false},
                      MountPointCase{"LineFeed", "MP\n1", false},
                      MountPointCase{"CarriageReturn", "MP\r", false}, MountPointCase{"Blank", "MP 1", false},
                      MountPointCase{"Tab", "MP\t1", false}, MountPointCase{"Delete", "MP\x7F", false},
                      MountPointCase{"Nul", QByteArray("MP\0", 3), false},
                      MountPointCase{"ControlBeyondAscii", "MP\xC2\x85", false}),
    test::CaseName());

// The header names the program as it runs, with the version of its build (the one --version
// prints); casters look only at the leading "NTRIP".
TEST(NtripRequestTest, UserAgentNamesTheProgramWithItsVersion)
{
    const std::optional<QByteArray> request = BuildNtripRequest("MP1", "", 10000);
    ASSERT_TRUE(request);
    const QList<QByteArray> lines = request->split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], "User-Agent: NTRIP Corvane/" CORVANE_VERSION "\r");
}

} // namespace

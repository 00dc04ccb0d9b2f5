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

struct ProtocolCase
{
    const char* name;
    NtripProtocol protocol;
    QByteArray mountPoint;
    QString userPassword;
    QByteArray request;
};

void PrintTo(const ProtocolCase& c, std::ostream* os)
{
    *os << c.name;
}

class RequestByProtocolTest : public ::testing::TestWithParam<ProtocolCase>
{
};

TEST_P(RequestByProtocolTest, RequestIsByteForByte)
{
    const ProtocolCase& c = GetParam();
    const std::optional<QByteArray> request = BuildNtripRequest(
        c.protocol, CasterHost{QStringLiteral("caster.example"), 2101}, c.mountPoint, c.userPassword, 10000);
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, c.request);
}

#define AGENT "User-Agent: NTRIP Corvane/" CORVANE_VERSION "\r\nAccept: */*\r\nConnection: close\r\n"

INSTANTIATE_TEST_SUITE_P(
    Protocols, RequestByProtocolTest,
    ::testing::Values(
        // NTRIP 1.0 names no host.
        ProtocolCase{"Ntrip1", NtripProtocol::Ntrip1, "MP1", "user:pass",
                     "GET /MP1 HTTP/1.0\r\n" AGENT "Authorization: Basic dXNlcjpwYXNz\r\n\r\n"},
        ProtocolCase{"Ntrip2", NtripProtocol::Ntrip2, "MP1", "user:pass",
                     "GET /MP1 HTTP/1.1\r\nHost: caster.example:2101\r\nNtrip-Version: Ntrip/2.0\r\n" AGENT
                     "Authorization: Basic dXNlcjpwYXNz\r\n\r\n"},
        ProtocolCase{"Ntrip2Table", NtripProtocol::Ntrip2, "", "",
                     "GET / HTTP/1.1\r\nHost: caster.example:2101\r\nNtrip-Version: Ntrip/2.0\r\n" AGENT
                     "\r\n"},
        ProtocolCase{"Ntrip2OverTls", NtripProtocol::Ntrip2Tls, "MP1", "",
                     "GET /MP1 HTTP/1.1\r\nHost: caster.example:2101\r\nNtrip-Version: Ntrip/2.0\r\n" AGENT
                     "\r\n"}),
    test::CaseName());

#undef AGENT

// The Host line comes from the caster text: a host that would end it, or add lines, is not sent.
TEST(NtripRequestTest, HostThatBreaksItsLineIsNotSent)
{
    for (const char* host : {"", "caster.example\r\nX-Evil: 1", "caster example", "caster\x01"}) {
        EXPECT_FALSE(BuildNtripRequest(NtripProtocol::Ntrip2, CasterHost{QString::fromUtf8(host), 2101},
                                       "MP1", "", 10000))
            << host;
    }
}

} // namespace

#include "CaseName.h"
#include "ntrip/NtripRequest.h"

#include <gtest/gtest.h>

namespace {

struct CredentialCase
{
    const char* name;
    QString userPassword;
    QByteArray encoded;

    friend void PrintTo(const CredentialCase& c, std::ostream* os) { *os << c.name; }
};

class AuthorizationLineTest : public ::testing::TestWithParam<CredentialCase>
{
};

// The login goes as the Base64 of its UTF-8, padded, on one line: every padding length, the two
// last letters of the alphabet, and letters beyond ASCII.
TEST_P(AuthorizationLineTest, CarriesTheBase64OfTheLogin)
{
    const std::optional<QByteArray> request = BuildNtripRequest("MP1", GetParam().userPassword, 10000);
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->endsWith("\r\nAuthorization: Basic " + GetParam().encoded + "\r\n\r\n"))
        << request->toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Logins, AuthorizationLineTest,
    ::testing::Values(
        CredentialCase{"NoPadding", "user:pass", "dXNlcjpwYXNz"},
        CredentialCase{"OnePad", "ab:cd", "YWI6Y2Q="}, CredentialCase{"TwoPads", "ab:c", "YWI6Yw=="},
        CredentialCase{"ColonAlone", ":", "Og=="},
        CredentialCase{"PlusAndSlash", "rover:?>?>", "cm92ZXI6Pz4/Pg=="},
        // RFC 7617's examples.
        CredentialCase{"Blank", "Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        CredentialCase{"PoundSignAsUtf8", QString::fromUtf8("test:123\xC2\xA3"), "dGVzdDoxMjPCow=="},
        CredentialCase{"LettersBeyondAscii", QString::fromUtf8("\xC3\xA9:\xC3\xBF"), "w6k6w78="}),
    test::CaseName());

// Without a login the request has no such line at all.
TEST(AuthorizationLineAbsent, EmptyLoginSendsNone)
{
    const std::optional<QByteArray> request = BuildNtripRequest("MP1", QString(), 10000);
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->contains("Authorization"));
}

} // namespace

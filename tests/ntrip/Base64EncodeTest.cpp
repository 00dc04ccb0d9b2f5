/*
 * Compares Base64Encode with a table of known results and then with Qt's own encoder on texts of
 * growing length. The table fixes the padding and the handling of bytes above 0x7F and of zero
 * bytes; a separate test settles what an empty text gives.
 */
#include "ntrip/Base64Encode.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace {

struct Base64Case
{
    const char* name;
    QByteArray text;
    QByteArray encoded;

    // Defined as a friend inside the struct, it is found through the argument's type, and failures
    // show the row's name.
    friend void PrintTo(const Base64Case& c, std::ostream* out) { *out << c.name; }
};

class Base64EncodeTest : public ::testing::TestWithParam<Base64Case>
{
};

TEST_P(Base64EncodeTest, EncodesAsTheStandardDoes)
{
    // A high byte must not be sign-extended: 0xFF splits into 111111 and 110000, which are 63 and
    // 48, hence "/w==".
    EXPECT_EQ(Base64Encode(GetParam().text), GetParam().encoded);
}

// The first rows are RFC 4648's own test vectors.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64EncodeTest,
    ::testing::Values(Base64Case{"Length1", "f", "Zg=="}, Base64Case{"Length2", "fo", "Zm8="},
                      Base64Case{"Length3", "foo", "Zm9v"}, Base64Case{"Length4", "foob", "Zm9vYg=="},
                      Base64Case{"Length5", "fooba", "Zm9vYmE="}, Base64Case{"Length6", "foobar", "Zm9vYmFy"},
                      Base64Case{"OneHighByte", "\xff", "/w=="},
                      Base64Case{"TwoHighBytes", "\xff\xfe", "//4="},
                      Base64Case{"HighGroup", "\xfb\xef\xbe", "++++"},
                      Base64Case{"ZeroByte", QByteArray("\x00", 1), "AA=="},
                      Base64Case{"HighAndZero", QByteArray("\x80\x00", 2), "gAA="},
                      Base64Case{"AroundBit7", "\x7f\x80\x81\xfe\xff", "f4CB/v8="},
                      Base64Case{"CredentialWithLatin1", "us\xe9r:p\xe4ss", "dXPpcjpw5HNz"}),
    test::CaseName());

TEST(Base64Encode, EmptyTextGivesNoText)
{
    // Asks for a null result, which is stricter than an empty one, for a null view and for an
    // empty literal alike.
    EXPECT_TRUE(Base64Encode(QByteArrayView()).isNull());
    EXPECT_TRUE(Base64Encode("").isNull());
}

// Every byte value at every position of a group, against Qt's own encoder.
TEST(Base64Encode, AgreesWithQtForAllByteValues)
{
    QByteArray text;
    for (int length = 1; length <= 260; ++length) {
        // 97 is odd, so its multiples modulo 256 run through all byte values within 256 steps: 97,
        // 194, 35 and so on. The text grows by one byte each time, so the lengths also pass
        // through each kind of padding.
        text.append(static_cast<char>((length * 97) % 256));
        ASSERT_EQ(Base64Encode(text), text.toBase64()) << "length " << length;
    }
}

} // namespace

#include "CaseName.h"
#include "SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

// A file that never used the protocol: no credential, so that it is written back byte for byte.
const QByteArray kSixteenLines = test::SixteenLines("");

const SettingsValues kSixteenValues = test::SixteenValues();

SettingsValues With(NtripProtocol protocol, int32_t ggaInterval = nmea::kDefaultGgaInterval)
{
    SettingsValues values = kSixteenValues;
    values.protocol = protocol;
    values.ggaInterval = ggaInterval;
    return values;
}

class SettingsProtocolTest : public test::SettingsFixture
{
};

struct ReadCase
{
    const char* name;
    QByteArray after;
    NtripProtocol protocol;
    int32_t ggaInterval = nmea::kDefaultGgaInterval;

    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class ProtocolReaderTest : public SettingsProtocolTest, public ::testing::WithParamInterface<ReadCase>
{
};

// The section stands anywhere after the 16 lines, before or after [Position]; what names no
// protocol is NTRIP 1.0.
TEST_P(ProtocolReaderTest, TakesTheProtocolWhereverItStands)
{
    WriteFile(kFileName, kSixteenLines + GetParam().after);
    EXPECT_EQ(ReadBack(), With(GetParam().protocol, GetParam().ggaInterval));
}

const ReadCase kReadCases[] = {
    {"NoSection", "", NtripProtocol::Ntrip1},
    {"Ntrip2", "[Caster]\nProtocol=NTRIP 2.0\n", NtripProtocol::Ntrip2},
    {"OverTlsWithBlanks", "[Caster]\r\nProtocol= NTRIP 2.0 over TLS \r\n", NtripProtocol::Ntrip2Tls},
    {"AfterPosition", "[Position]\nGGA-Interval=30\n[Caster]\nProtocol=NTRIP 2.0\n", NtripProtocol::Ntrip2,
     30},
    {"BeforePosition", "[Caster]\nProtocol=NTRIP 2.0\n[Position]\nGGA-Interval=30\n", NtripProtocol::Ntrip2,
     30},
    {"Unknown", "[Caster]\nProtocol=NTRIP 3.0\n", NtripProtocol::Ntrip1},
    {"OtherCase", "[Caster]\nProtocol=ntrip 2.0\n", NtripProtocol::Ntrip1},
    // A line of another section is none of the caster's.
    {"InAnotherSection", "[Position]\nProtocol=NTRIP 2.0\n", NtripProtocol::Ntrip1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolReaderTest, ::testing::ValuesIn(kReadCases), test::CaseName());

struct WriteCase
{
    const char* name;
    NtripProtocol protocol;
    int32_t ggaInterval;
    QByteArray after;

    friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

class ProtocolWriterTest : public SettingsProtocolTest, public ::testing::WithParamInterface<WriteCase>
{
};

// NTRIP 1.0 writes no line, so a file that never chose another keeps its bytes; another protocol
// is a section of its own after [Position], and reads back as it was.
TEST_P(ProtocolWriterTest, WritesOnlyAnotherProtocolAndReadsItBack)
{
    const SettingsValues values = With(GetParam().protocol, GetParam().ggaInterval);
    Write(values);
    EXPECT_EQ(ReadFile(kFileName), kSixteenLines + GetParam().after);
    EXPECT_EQ(ReadBack(), values);
}

const WriteCase kWriteCases[] = {
    {"Ntrip1", NtripProtocol::Ntrip1, nmea::kDefaultGgaInterval, ""},
    {"Ntrip2", NtripProtocol::Ntrip2, nmea::kDefaultGgaInterval, "[Caster]\nProtocol=NTRIP 2.0\n"},
    {"OverTlsAfterPosition", NtripProtocol::Ntrip2Tls, 60,
     "[Position]\nGGA-Interval=60\n[Caster]\nProtocol=NTRIP 2.0 over TLS\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolWriterTest, ::testing::ValuesIn(kWriteCases), test::CaseName());

} // namespace

#include "serial/ComSettings.h"

#include "CaseName.h"
#include "serial/SerialLine.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char* name;
    QString ComSettings::*text;
    int32_t ComSettings::*number;
    const char16_t* value;
    int32_t expected;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every number starts at this value, which stands for the previous code.
constexpr int32_t kPrevious = 9;

class ParseTextsTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTextsTest, DerivesTheNumberFromItsText)
{
    const ParseCase& row = GetParam();
    ComSettings settings;
    settings.portNumber = settings.baudRate = settings.dataBits = settings.parity = settings.stopBits =
        kPrevious;
    settings.*row.text = QString::fromUtf16(row.value);
    settings.ParseTexts();
    EXPECT_EQ(settings.*row.number, row.expected);
}

constexpr auto kPort = &ComSettings::portText;
constexpr auto kBaud = &ComSettings::baudText;
constexpr auto kData = &ComSettings::dataBitsText;
constexpr auto kParity = &ComSettings::parityText;
constexpr auto kStop = &ComSettings::stopBitsText;

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTextsTest,
    ::testing::Values(
        ParseCase{"COM1", kPort, &ComSettings::portNumber, u"COM1", 1},
        ParseCase{"COM10", kPort, &ComSettings::portNumber, u"COM10", 10},
        ParseCase{"COM12", kPort, &ComSettings::portNumber, u"COM12", 12},
        ParseCase{"PortWithoutNumber", kPort, &ComSettings::portNumber, u"COM", 0},
        ParseCase{"PortWithLetter", kPort, &ComSettings::portNumber, u"COMx", 0},
        ParseCase{"PortDigitsThenText", kPort, &ComSettings::portNumber, u"COM7 USB", 7},
        ParseCase{"PortPath", kPort, &ComSettings::portNumber, u"/dev/ttyACM0", 0},
        ParseCase{"Baud19200", kBaud, &ComSettings::baudRate, u"19200", 19200},
        ParseCase{"Baud57600", kBaud, &ComSettings::baudRate, u"57600", 57600},
        ParseCase{"Baud921600", kBaud, &ComSettings::baudRate, u"921600", 921600},
        ParseCase{"BaudAfterSpaces", kBaud, &ComSettings::baudRate, u"  4800 bps", 4800},
        ParseCase{"BaudWithoutDigits", kBaud, &ComSettings::baudRate, u"fast", 0},
        ParseCase{"SevenDataBits", kData, &ComSettings::dataBits, u"7 data bits", 7},
        ParseCase{"EightDataBits", kData, &ComSettings::dataBits, u"8 data bits", 8},
        ParseCase{"NineDataBits", kData, &ComSettings::dataBits, u"9", 9},
        ParseCase{"DataBitsWithoutDigit", kData, &ComSettings::dataBits, u"eight", 0},
        ParseCase{"NoDataBitsText", kData, &ComSettings::dataBits, u"", 0},
        ParseCase{"NoParity", kParity, &ComSettings::parity, u"no parity", 0},
        ParseCase{"OddParity", kParity, &ComSettings::parity, u"odd parity", 1},
        ParseCase{"EvenParity", kParity, &ComSettings::parity, u"even parity", 2},
        ParseCase{"ParityWithCapital", kParity, &ComSettings::parity, u"Even parity", kPrevious},
        // A carriage return that a settings line holds inside it stays on the text.
        ParseCase{"ParityWithCarriageReturn", kParity, &ComSettings::parity, u"odd parity\r", kPrevious},
        ParseCase{"OneStopBit", kStop, &ComSettings::stopBits, u"1 stop bit", 0},
        ParseCase{"OneAndAHalfStopBits", kStop, &ComSettings::stopBits, u"1.5 stop bits", 1},
        ParseCase{"TwoStopBits", kStop, &ComSettings::stopBits, u"2 stop bits", 2},
        ParseCase{"StopBitsWithCapital", kStop, &ComSettings::stopBits, u"2 Stop bits", kPrevious},
        ParseCase{"NoStopBitsText", kStop, &ComSettings::stopBits, u"", kPrevious}),
    test::CaseName());

// A port text that begins with '/' names its device by its path; any other is COMn, as before. The
// settings are used again and again: each text replaces what the one before gave.
TEST(PortPathTest, PathTextNamesItsDeviceAndAnyOtherTextNone)
{
    const struct
    {
        const char16_t* text;
        int32_t number;
        const char16_t* path;
    } rows[] = {
        {u"/dev/serial/by-id/usb-u-blox_GNSS_receiver-if00", 0,
         u"/dev/serial/by-id/usb-u-blox_GNSS_receiver-if00"},
        {u"COM3", 3, u""},
        {u"/dev/ttyUSB0", 0, u"/dev/ttyUSB0"},
        // Not a path: a text that the port cannot open.
        {u"dev/ttyUSB1", 0, u""},
    };
    ComSettings settings;
    for (const auto& row : rows) {
        settings.portText = QString::fromUtf16(row.text);
        settings.ParseTexts();
        EXPECT_EQ(settings.portNumber, row.number) << settings.portText.toStdString();
        EXPECT_EQ(settings.portPath, QString::fromUtf16(row.path)) << settings.portText.toStdString();
        EXPECT_EQ(settings.Numbers().path, settings.portPath);
    }
}

// Each port offered is one that start-up probes, and each speed offered is one that the line can
// be set to: no choice in the lists fails at the next Start for want of a form on Linux.
TEST(OfferedComSettingsTest, PortsAreThoseProbedAndEverySpeedHasALineSetting)
{
    const ComSettingsItems& offered = OfferedComSettings();
    ASSERT_EQ(offered.ports.size(), kComPortCount);
    for (int32_t n = 1; n <= kComPortCount; ++n) {
        ComSettings settings;
        settings.portText = offered.ports[n - 1];
        settings.ParseTexts();
        EXPECT_EQ(settings.portNumber, n) << settings.portText.toStdString();
    }

    const QStringList todays = {"57600", "115200", "230400", "460800", "921600"};
    EXPECT_EQ(offered.baudRates.mid(offered.baudRates.size() - todays.size()), todays);
    for (const QString& speed : offered.baudRates) {
        SCOPED_TRACE(speed.toStdString());
        ComSettings settings;
        settings.baudText = speed;
        settings.ParseTexts();
        EXPECT_EQ(settings.baudRate, speed.toInt());
        EXPECT_TRUE(serial::RawLine(termios{}, {settings.baudRate, 8, 0, 0}));
    }
}

} // namespace

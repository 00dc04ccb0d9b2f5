/*
 * Checks serial::RawLine, which turns a driver's termios and a chosen baud rate, data bits, parity
 * and stop bits into raw settings, or into an empty optional when it refuses the choice. The tests
 * all start from DriverLine, whose flags are largely the opposite of what a raw line needs, so a
 * flag left over or not added shows. One table pairs accepted frames with their termios flags,
 * another holds refused ones, and a last test covers the flags and control characters outside the
 * frame. No device is opened.
 */
#include "serial/SerialLine.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace {

// A line as a driver may report it: cooked, with flow control and its own special characters.
termios DriverLine()
{
    // Zeroed first, so that a flag not named below is known to be off.
    termios line{};
    line.c_iflag = ICRNL | IXON | IXOFF | ISTRIP;
    line.c_oflag = OPOST | ONLCR;
    // CS7 and PARENB must be replaced, not added to: CS5 is zero on Linux, so a leftover CS7 would
    // fail the five-bit row. CLOCAL is left out so that the last test can see it being added.
    line.c_cflag = CS7 | PARENB | CREAD | HUPCL | CRTSCTS;
    line.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    line.c_cc[VSTART] = 021;
    line.c_cc[VSTOP] = 023;
    // With these two a raw read would block until a first byte came.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 5;
    cfsetispeed(&line, B38400);
    cfsetospeed(&line, B38400);
    return line;
}

struct FrameCase
{
    const char* name;
    int32_t baudRate;
    int dataBits;
    // 0 is none, 1 odd and 2 even.
    int parity;
    // A code, not a count: 0 is one stop bit and 2 is two; 1, one and a half, is refused.
    int stopBits;
    speed_t speed;
    tcflag_t frame; // CSIZE, PARENB, PARODD and CSTOPB
};

void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class RawLineFrameTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(RawLineFrameTest, CarriesTheChosenFrame)
{
    const FrameCase& row = GetParam();
    const std::optional<termios> line =
        serial::RawLine(DriverLine(), {row.baudRate, row.dataBits, row.parity, row.stopBits});
    // Must end the test here, as reading an empty optional below is undefined.
    ASSERT_TRUE(line);
    EXPECT_EQ(cfgetispeed(&*line), row.speed);
    EXPECT_EQ(cfgetospeed(&*line), row.speed);
    // CMSPAR is in the mask although no row expects it, so a mark or space parity bit would fail
    // here.
    EXPECT_EQ(line->c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), row.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, RawLineFrameTest,
    ::testing::Values(FrameCase{"Baud50SevenEvenOne", 50, 7, 2, 0, B50, CS7 | PARENB},
                      FrameCase{"Baud4800EightNoneOne", 4800, 8, 0, 0, B4800, CS8},
                      FrameCase{"Baud19200EightOddTwo", 19200, 8, 1, 2, B19200,
                                CS8 | PARENB | PARODD | CSTOPB},
                      FrameCase{"Baud38400SevenOddOne", 38400, 7, 1, 0, B38400, CS7 | PARENB | PARODD},
                      FrameCase{"Baud57600EightEvenTwo", 57600, 8, 2, 2, B57600, CS8 | PARENB | CSTOPB},
                      FrameCase{"Baud115200FiveNoneOne", 115200, 5, 0, 0, B115200, CS5},
                      FrameCase{"Baud921600SixNoneTwo", 921600, 6, 0, 2, B921600, CS6 | CSTOPB}),
    test::CaseName());

struct RefusedCase
{
    const char* name;
    int32_t baudRate;
    int dataBits;
    int parity;
    int stopBits;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RawLineRefusedTest : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RawLineRefusedTest, HasNoFormOnLinux)
{
    const RefusedCase& row = GetParam();
    EXPECT_FALSE(serial::RawLine(DriverLine(), {row.baudRate, row.dataBits, row.parity, row.stopBits}));
}

// Each row has one setting wrong; 19200 with 8, 0, 0 is accepted in the last test, so the refusal
// is due to that setting.
INSTANTIATE_TEST_SUITE_P(Settings, RawLineRefusedTest,
                         ::testing::Values(RefusedCase{"SpeedTermiosCannotExpress", 12345, 8, 0, 0},
                                           // B0 would hang the line up.
                                           RefusedCase{"SpeedZero", 0, 8, 0, 0},
                                           RefusedCase{"NegativeSpeed", -9600, 8, 0, 0},
                                           RefusedCase{"NineDataBits", 19200, 9, 0, 0},
                                           RefusedCase{"FourDataBits", 19200, 4, 0, 0},
                                           RefusedCase{"OneAndAHalfStopBits", 19200, 8, 0, 1},
                                           RefusedCase{"UnknownStopBitsCode", 19200, 8, 0, 3},
                                           RefusedCase{"MarkParity", 19200, 8, 3, 0},
                                           RefusedCase{"NegativeParity", 19200, 8, -1, 0}),
                         test::CaseName());

TEST(RawLineTest, PassesBytesUnchangedAndKeepsTheDriversOtherSettings)
{
    const termios driver = DriverLine();
    const std::optional<termios> line = serial::RawLine(driver, {19200, 8, 0, 0});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0U);
    // Without OPOST the terminal does no output processing, so a remaining ONLCR has no effect and
    // is not checked.
    EXPECT_EQ(line->c_oflag & OPOST, 0U);
    // XON and XOFF from a receiver that talks binary must not stop the stream.
    EXPECT_EQ(line->c_iflag & (ICRNL | ISTRIP | IXON), 0U);
    EXPECT_EQ(line->c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(line->c_cc[VMIN], 0) << "reads must never wait";
    EXPECT_EQ(line->c_cc[VTIME], 0) << "reads must never wait";

    // IXOFF concerns the other direction from IXON: it lets this end send the stop and start
    // characters, which therefore have to survive as well.
    EXPECT_EQ(line->c_iflag & IXOFF, static_cast<tcflag_t>(IXOFF));
    EXPECT_EQ(line->c_cflag & (HUPCL | CRTSCTS), static_cast<tcflag_t>(HUPCL | CRTSCTS));
    EXPECT_EQ(line->c_cc[VSTART], driver.c_cc[VSTART]);
    EXPECT_EQ(line->c_cc[VSTOP], driver.c_cc[VSTOP]);
}

} // namespace

/*
 * Checks how a device name such as COM3: becomes a file path. Each case may first place a COM3
 * link in a temporary program directory; ComDevicePath then has to pick that link or fall back to
 * a /dev/ttyS device.
 */
#include "serial/SerialDevice.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

namespace {

enum class Link
{
    None,
    ToDevice,
    ToNothing,
};

struct PathCase
{
    const char* name;
    const char* deviceName;
    Link link;            // made for COM3
    const char* expected; // "<dir>" stands for the program's directory
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class ComDevicePathTest : public ::testing::TestWithParam<PathCase>
{
protected:
    test::TempProgramDir m_dir;
};

TEST_P(ComDevicePathTest, FindsTheFileBehindTheName)
{
    const PathCase& row = GetParam();
    ASSERT_TRUE(m_dir.IsValid());
    if (row.link == Link::ToDevice) {
        // The target need not be a serial device, as only the path is compared and it is the
        // link's own, not its target's.
        ASSERT_TRUE(m_dir.LinkComPort(3, QStringLiteral("/dev/null")));
    } else if (row.link == Link::ToNothing) {
        ASSERT_TRUE(m_dir.LinkComPortToNothing(3));
    }
    QString expected = QString::fromUtf8(row.expected);
    // The slash is replaced along with the mark, so Path() has to bring its own.
    expected.replace(QStringLiteral("<dir>/"), m_dir.Path());
    EXPECT_EQ(serial::ComDevicePath(QString::fromUtf8(row.deviceName)), expected);
}

// The fallback number is one less than the port's: COM1 gives ttyS0 and COM12 gives ttyS11. The
// COM3 link present in the COM12 case must not be taken for it.
INSTANTIATE_TEST_SUITE_P(
    Names, ComDevicePathTest,
    ::testing::Values(PathCase{"LinkBesideProgram", "COM3:", Link::ToDevice, "<dir>/COM3"},
                      PathCase{"LinkToNothing", "COM3:", Link::ToNothing, "<dir>/COM3"},
                      PathCase{"NoLink", "COM3:", Link::None, "/dev/ttyS2"},
                      PathCase{"NoLinkForCom1", "COM1:", Link::None, "/dev/ttyS0"},
                      PathCase{"LinkOfAnotherPort", "COM12:", Link::ToDevice, "/dev/ttyS11"},
                      PathCase{"PortZero", "COM0:", Link::None, ""},
                      PathCase{"WithoutColon", "COM3", Link::ToDevice, ""},
                      PathCase{"OtherDevice", "LPT1:", Link::None, ""},
                      PathCase{"SignedNumber", "COM+3:", Link::ToDevice, ""}),
    test::CaseName());

} // namespace

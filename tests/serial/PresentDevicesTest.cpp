/*
 * Checks which serial devices are offered for a given folder, and in what order. Each case lists
 * names and what they lead to; the test builds them in a temporary folder as links to
 * pseudo-terminals, dangling links or plain files, then compares the whole list that
 * PresentSerialDevices returns for that folder. The order counts as much as the content.
 */
#include "serial/PresentDevices.h"

#include "CaseName.h"
#include "DeviceFolder.h"
#include "PtyPair.h"
#include "QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// What a name in the folder leads to.
enum class Behind
{
    // The three receivers stay first and in this order, since their values 0 to 2 serve as indexes
    // into m_receivers.
    ReceiverA,
    ReceiverB,
    ReceiverC,
    PlainFile,
    Nothing,
};

struct Entry
{
    const char* name;
    Behind behind;
};

struct PresentCase
{
    std::string name;
    std::vector<Entry> entries;
    QStringList expected; // names in the folder, in the order offered
};

void PrintTo(const PresentCase& c, std::ostream* os)
{
    *os << c.name;
}

// Three pseudo-terminals stand in for receivers; a ttyS link to one of them stands for a ttyS that
// opens but reports no UART, as a pseudo-terminal reports none.
class PresentDevicesTest : public ::testing::TestWithParam<PresentCase>
{
protected:
    void Make(const Entry& entry)
    {
        const QString name = QString::fromUtf8(entry.name);
        switch (entry.behind) {
        case Behind::ReceiverA:
        case Behind::ReceiverB:
        case Behind::ReceiverC:
            ASSERT_TRUE(m_folder.Link(name, m_receivers[static_cast<size_t>(entry.behind)].SlavePath()));
            break;
        case Behind::PlainFile:
            ASSERT_TRUE(m_folder.PlainFile(name));
            break;
        case Behind::Nothing:
            ASSERT_TRUE(m_folder.LinkToNothing(name));
            break;
        }
    }

    test::DeviceFolder m_folder;
    std::array<test::PtyPair, 3> m_receivers;
};

TEST_P(PresentDevicesTest, OffersTheDevicesThatArePresentInOrder)
{
    const PresentCase& c = GetParam();
    ASSERT_TRUE(m_folder.IsValid());
    // Entries are made in the order listed, which often differs from the expected one: Rover_B is
    // linked before Rover_A but offered after it.
    for (const Entry& entry : c.entries) {
        Make(entry);
    }
    QStringList expected;
    for (const QString& name : c.expected) {
        expected << m_folder.Path(name);
    }
    EXPECT_EQ(serial::PresentSerialDevices(m_folder.Path()), expected);
}

// In the second case the only by-id link is dangling, so the tty names are used instead. There
// ttyUSB2 precedes ttyUSB10, so numbers sort by value and not as text, and ttyUSB names come
// before ttyACM ones. The tty0 and ttyAMA0 links lead to a working terminal and are still left
// out. In the third case two names share receiver A, and only the earlier in that order, ttyUSB0,
// stays.
const PresentCase kPresentCases[] = {
    {"StableNamesAloneWhenThereAreAny",
     {{"serial/by-id/usb-Rover_B-if00", Behind::ReceiverB},
      {"serial/by-id/usb-Rover_A-if00", Behind::ReceiverA},
      // A second name of receiver A, which sorts after its first.
      {"serial/by-id/usb-Rover_A-if00-port0", Behind::ReceiverA},
      {"serial/by-id/usb-Unplugged-if00", Behind::Nothing},
      {"serial/by-id/notes.txt", Behind::PlainFile},
      {"ttyUSB0", Behind::ReceiverC}},
     {"serial/by-id/usb-Rover_A-if00", "serial/by-id/usb-Rover_B-if00"}},
    {"TerminalsThatAnswerWithoutStableNames",
     {{"serial/by-id/usb-Unplugged-if00", Behind::Nothing},
      {"ttyUSB10", Behind::ReceiverA},
      {"ttyUSB2", Behind::ReceiverB},
      {"ttyUSB1", Behind::PlainFile},
      {"ttyACM1", Behind::Nothing},
      {"ttyACM0", Behind::ReceiverC},
      {"ttyS0", Behind::ReceiverC},
      {"tty0", Behind::ReceiverA},
      {"ttyAMA0", Behind::ReceiverA}},
     {"ttyUSB2", "ttyUSB10", "ttyACM0"}},
    {"TerminalOfTwoNamesOnce",
     {{"ttyUSB0", Behind::ReceiverA}, {"ttyACM0", Behind::ReceiverA}, {"ttyACM3", Behind::ReceiverB}},
     {"ttyUSB0", "ttyACM3"}},
    {"NothingPresent", {{"ttyS4", Behind::Nothing}, {"ttyUSB0", Behind::PlainFile}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Folders, PresentDevicesTest, ::testing::ValuesIn(kPresentCases), test::CaseName());

} // namespace

/*
 * Runs CSerialPort against a pseudo-terminal that plays the receiver, reached through COMn links
 * in a temporary program directory or through a plain path. The fixture links COM3 and sets the
 * parameters but leaves the port closed; a test opens it, puts bytes into the port's public
 * buffer, calls WriteBuffer and compares what arrives at the other end. Helper threads read, hang
 * up or interrupt while a call waits, and elapsed times tell a real wait from a spin or an early
 * return. Further tests cover failed opens and their messages, ports held by others, and the
 * start-up probe, which must not disturb a port in use.
 */
#include "serial/CSerialPort.h"

#include "CaseName.h"
#include "PtyPair.h"
#include "QtPrinters.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "ThreadWriteCalls.h"
#include "WaitFor.h"
#include "serial/ComSettings.h"
#include "serial/SerialLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Holds the bytes that a terminal in its usual mode would act on or change, such as carriage
// return, Ctrl-C and the XON and XOFF characters. They come through unchanged only if Open puts
// the line into raw mode.
QByteArray EveryByteValue()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

using Clock = std::chrono::steady_clock;

// Counts by thread id, so the writes of a helper thread do not mix with those of the thread that
// calls WriteBuffer.
long long WriteCallsOfThisThread()
{
    return test::ThreadWriteCalls(gettid());
}

// A receiver on COM3: beside the program, the link COM3 points at a pseudo-terminal.
class SerialPortTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running. The numbers after the name are port
    // number, baud rate, data bits, parity and stop bits, where 0 stop bits stands for one, 1 for
    // one and a half and 2 for two.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsValid());
        ASSERT_TRUE(m_pty.IsOpen());
        ASSERT_TRUE(m_dir.LinkComPort(3, m_pty.SlavePath()));
        m_port.SetParameters(QStringLiteral("COM3"), {3, 19200, 8, 0, 0});
    }

    // Sent bytes reach the port's queue a moment later, so a test waits for them before it reads
    // or purges. The count must match exactly: if more bytes than expected are queued, the wait
    // runs out and returns false.
    bool WaitForQueued(int32_t count)
    {
        return test::WaitFor([&] { return m_port.BytesInQueue() == count; }, 5s);
    }

    // Only fills the port's buffer and length; nothing reaches the device until WriteBuffer is
    // called. The bytes must fit m_buffer, as the copy does not check their number.
    void Write(const QByteArray& bytes)
    {
        std::memcpy(m_port.m_buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
        m_port.m_length = static_cast<int32_t>(bytes.size());
    }

    // The order of these members matters: they are destroyed in reverse, so the port goes while
    // the terminal and the link to it still exist.
    test::TempProgramDir m_dir;
    test::PtyPair m_pty;
    CSerialPort m_port;
};

struct LineCase
{
    const char* name;
    int32_t baudRate;
    int32_t dataBits;
    int32_t parity;
    int32_t stopBits;
    speed_t speed;
    tcflag_t frame; // CSIZE, PARENB, PARODD and CSTOPB as the device must have them
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineSettingsTest : public SerialPortTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(LineSettingsTest, ReachTheDevice)
{
    const LineCase& row = GetParam();
    m_port.SetParameters(QStringLiteral("COM3"), {3, row.baudRate, row.dataBits, row.parity, row.stopBits});
    ASSERT_TRUE(m_port.Open()) << strerror(m_port.m_lastError);
    // Read at the terminal's side while the port is open, so the comparison is with what the
    // driver accepted, not with what the port asked for.
    const termios line = m_pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&line), row.speed);
    EXPECT_EQ(cfgetispeed(&line), row.speed);
    // The mask leaves only the frame bits. Other control flags, and the speed bits that Linux
    // keeps in the same word, would otherwise spoil the comparison.
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), row.frame);
}

// A pseudo-terminal keeps only 8 data bits without parity; SerialLineTest shows the other frames.
INSTANTIATE_TEST_SUITE_P(
    Settings, LineSettingsTest,
    ::testing::Values(LineCase{"Baud4800OneStopBit", 4800, 8, 0, 0, B4800, CS8},
                      LineCase{"Baud19200TwoStopBits", 19200, 8, 0, 2, B19200, CS8 | CSTOPB},
                      LineCase{"Baud38400OneStopBit", 38400, 8, 0, 0, B38400, CS8},
                      LineCase{"Baud57600TwoStopBits", 57600, 8, 0, 2, B57600, CS8 | CSTOPB},
                      LineCase{"Baud115200OneStopBit", 115200, 8, 0, 0, B115200, CS8},
                      // Only the low byte of the data bits goes to the line.
                      LineCase{"LowByteOfDataBits", 9600, 0x108, 0, 0, B9600, CS8}),
    test::CaseName());

// Whatever speed the COM-Port Settings dialog offers, the port opens with it.
TEST_F(SerialPortTest, OpensAtEverySpeedOffered)
{
    for (const QString& speed : OfferedComSettings().baudRates) {
        SCOPED_TRACE(speed.toStdString());
        ComSettings settings{"COM3", speed, "8 data bits", "no parity", "1 stop bit"};
        settings.ParseTexts();
        m_port.SetParameters(QStringLiteral("COM3"), settings.Numbers());
        ASSERT_TRUE(m_port.Open()) << strerror(m_port.m_lastError);
        const termios line = m_pty.SlaveSettings();
        // Builds the expected speed from the line just read, so the test needs no table of its own
        // from dialog texts to termios speeds. A speed added to the dialog is covered without a
        // change here.
        const termios chosen = serial::RawLine(line, {settings.baudRate, 8, 0, 0}).value();
        EXPECT_EQ(cfgetospeed(&line), cfgetospeed(&chosen));
        // Without the close, the next Open would find the port open and keep the old speed, as
        // OpenOnAnOpenPortKeepsItsSettingsUntilReopened shows.
        EXPECT_TRUE(m_port.Close());
    }
}

TEST_F(SerialPortTest, BytesPassUnchangedBothWays)
{
    ASSERT_TRUE(m_port.Open());
    const QByteArray bytes = EveryByteValue();

    Write(bytes);
    EXPECT_EQ(m_port.WriteBuffer(), bytes.size());
    EXPECT_EQ(m_pty.Receive(bytes.size()), bytes);

    ASSERT_TRUE(m_pty.Send(bytes));
    ASSERT_TRUE(WaitForQueued(static_cast<int32_t>(bytes.size())));
    // Larger than the 256 bytes sent, so surplus bytes would show in the count instead of being
    // cut off.
    char read[300] = {};
    ASSERT_EQ(m_port.Read(read, sizeof read), bytes.size());
    EXPECT_EQ(QByteArray(read, bytes.size()), bytes);
}

TEST_F(SerialPortTest, WholeChunkGoesOutInAFewWrites)
{
    ASSERT_TRUE(m_port.Open());
    const QByteArray chunk = test::StreamBytes(0, CSerialPort::kBufferSize);
    Write(chunk);
    QByteArray received;
    // The receiver has to read while the write runs: a chunk larger than the terminal's queue
    // would otherwise wait for room that nobody makes.
    std::thread receiver([&] { received = m_pty.Receive(chunk.size()); });

    // The counter runs for the whole life of the thread, so only the difference across WriteBuffer
    // counts. A negative value gives nothing to subtract from and ends the test.
    const long long before = WriteCallsOfThisThread();
    ASSERT_GE(before, 0);
    const int32_t written = m_port.WriteBuffer();
    const long long calls = WriteCallsOfThisThread() - before;
    receiver.join();

    EXPECT_EQ(written, chunk.size());
    EXPECT_TRUE(received == chunk) << received.size() << " bytes arrived, not the chunk as written";
    // The pseudo-terminal takes the whole chunk in one call, or a few while the receiver makes room.
    EXPECT_LE(calls, 16);
}

// The receiver reads nothing: chunk after chunk fills the terminal until one does not fit. That
// chunk ends once the device has taken nothing for 5 s, and counts exactly the bytes it handed
// over, which the receiver finds behind the earlier chunks when it reads again.
TEST_F(SerialPortTest, ReceiverThatStopsReadingEndsTheChunkWithWhatWasTaken)
{
    // Checks the limit that the port starts with, then shortens it so that the test need not sit
    // through the full wait.
    EXPECT_EQ(m_port.m_roomLimit.load(), 5s);
    m_port.m_roomLimit = 500ms;
    ASSERT_TRUE(m_port.Open());
    QByteArray handedOver;
    // Starts as a full chunk only to let the loop begin. After that a short count ends it, and the
    // limit of 20 chunks stops a terminal that never fills.
    int32_t written = CSerialPort::kBufferSize;
    qint64 elapsed = 0;
    for (int chunk = 0; chunk < 20 && written == CSerialPort::kBufferSize; ++chunk) {
        // Each chunk continues the byte pattern where the handed-over bytes end, so a lost or
        // repeated piece shifts all that follows and fails the final comparison.
        Write(test::StreamBytes(handedOver.size(), CSerialPort::kBufferSize));
        QElapsedTimer timer;
        timer.start();
        written = m_port.WriteBuffer();
        elapsed = timer.elapsed();
        ASSERT_GE(written, 0);
        // Keeps only the part that WriteBuffer counted. The rest of the last chunk must not turn
        // up at the receiver.
        handedOver += QByteArray(m_port.m_buffer, written);
    }
    ASSERT_LT(written, CSerialPort::kBufferSize) << "the terminal never filled";
    // Only the last chunk's time is left in elapsed. The bound lies 50 ms under the 500 ms limit
    // to allow for the timer.
    EXPECT_GE(elapsed, 450) << "the chunk was given up before the device had its time to take a byte";
    EXPECT_LT(elapsed, 30000);

    // Asks for one byte more than was counted and gives it a second to come, so a byte that was
    // sent but not counted is noticed.
    const QByteArray received = m_pty.Receive(handedOver.size() + 1, 1s);
    EXPECT_EQ(received.size(), handedOver.size());
    EXPECT_TRUE(received == handedOver) << "what arrived differs from what the writes counted";
}

TEST_F(SerialPortTest, ReceiverThatGoesAwayEndsTheChunkAtOnce)
{
    ASSERT_TRUE(m_port.Open());
    // StopReading leaves the terminal full, and its result is the number of bytes that fill it.
    // With no room left, the write below has to wait.
    ASSERT_GT(m_pty.StopReading(), 0);
    Write(test::StreamBytes(0, CSerialPort::kBufferSize));

    // The delay lets WriteBuffer reach its wait first, so the hang-up meets a write in progress
    // and not one that has yet to start.
    std::thread receiver([this] {
        std::this_thread::sleep_for(300ms);
        m_pty.CloseReceiver();
    });
    QElapsedTimer timer;
    timer.start();
    const int32_t written = m_port.WriteBuffer();
    const qint64 elapsed = timer.elapsed();
    receiver.join();

    EXPECT_LT(written, CSerialPort::kBufferSize);
    // A device that takes nothing would have kept the chunk for 5 s.
    EXPECT_LT(elapsed, 4000) << "the error was waited out like a full queue";
}

// What the receiver sends while a chunk may be going out: read when it comes; nothing comes by
// the deadline; a receiver gone for good is waited out, not polled in a spin; Stop ends the wait.
TEST_F(SerialPortTest, ReadWhenArrivedWaitsForTheReceiverWithoutASpin)
{
    ASSERT_TRUE(m_port.Open());
    char read[64] = {};
    // Sends only after the read below has begun to wait; bytes queued beforehand would not show
    // that an arrival wakes it.
    std::thread talker([this] {
        std::this_thread::sleep_for(100ms);
        m_pty.Send("$GPGGA");
    });
    const int32_t count = m_port.ReadWhenArrived(read, sizeof read, std::chrono::steady_clock::now() + 10s);
    talker.join();
    EXPECT_EQ(QByteArray(read, count), "$GPGGA");

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(m_port.ReadWhenArrived(read, sizeof read, std::chrono::steady_clock::now() + 300ms), 0);
    // Nothing was sent, so the call must last until its deadline; 10 ms are allowed for rounding
    // between the two clocks.
    EXPECT_GE(timer.elapsed(), 290);

    m_pty.CloseReceiver();
    timer.restart();
    // poll reports a hang-up at once on every call, so waiting on the descriptor alone would
    // return immediately. The port has to let the time pass by other means.
    EXPECT_EQ(m_port.ReadWhenArrived(read, sizeof read, std::chrono::steady_clock::now() + 300ms), 0);
    EXPECT_GE(timer.elapsed(), 290) << "a hang-up was returned at once, for the caller to poll again";

    // Comes last because the receiver is gone by now: no data can end this wait, and the deadline
    // is 10 s away, so a return within 5 s is owed to the interrupt.
    std::thread stop([this] {
        std::this_thread::sleep_for(100ms);
        m_port.Interrupt();
    });
    timer.restart();
    EXPECT_EQ(m_port.ReadWhenArrived(read, sizeof read, std::chrono::steady_clock::now() + 10s), 0);
    stop.join();
    EXPECT_LT(timer.elapsed(), 5000);
}

// The relay tells the receiver's reader that the stream has gone: the wait ends at once with
// nothing read, once, and the port reads on as before.
TEST_F(SerialPortTest, NudgeEndsOneWaitForTheReceiver)
{
    ASSERT_TRUE(m_port.Open());
    char read[64] = {};
    // Given before the wait starts, so the port has to remember it. A nudge that worked only on a
    // wait already under way would be lost between two reads.
    m_port.Nudge();
    QElapsedTimer timer;
    timer.start();
    // With the deadline an hour away, only the nudge can end this call within the time allowed.
    EXPECT_EQ(m_port.ReadWhenArrived(read, sizeof read, std::chrono::steady_clock::now() + 1h), 0);
    EXPECT_LT(timer.elapsed(), 5000);

    ASSERT_TRUE(m_pty.Send("$GNGGA"));
    // The bytes may still be on their way here, so a nudge left over from before would end this
    // wait with nothing read.
    const int32_t count = m_port.ReadWhenArrived(read, sizeof read, std::chrono::steady_clock::now() + 10s);
    EXPECT_EQ(QByteArray(read, count), "$GNGGA");
}

TEST_F(SerialPortTest, WriteByteTellsWhetherTheByteWasTaken)
{
    ASSERT_TRUE(m_port.Open());
    EXPECT_TRUE(m_port.WriteByte('$'));
    EXPECT_EQ(m_pty.Receive(1), "$");

    // With the other end closed, a write to the terminal fails instead of waiting for room, and
    // WriteByte has to pass that on.
    m_pty.CloseReceiver();
    EXPECT_FALSE(m_port.WriteByte('$'));
}

struct NothingTakenCase
{
    const char* name;
    int nothingTaken; // calls that the driver answers with 0 before it takes bytes; -1 for every call
    bool wholeChunk;
};

void PrintTo(const NothingTakenCase& c, std::ostream* os)
{
    *os << c.name;
}

class NothingTakenTest : public SerialPortTest, public ::testing::WithParamInterface<NothingTakenCase>
{
};

// A driver that answers a write with 0 instead of "would block" takes nothing, and may report room
// all the same: the chunk waits for it as for a full queue, without a spin of calls, and ends once
// the driver has taken nothing for 5 s.
TEST_P(NothingTakenTest, DriverThatReturnsZeroIsWaitedForWithoutASpin)
{
    const NothingTakenCase& row = GetParam();
    ASSERT_TRUE(m_port.Open());
    int calls = 0;
    // Takes the place of the system call inside the port. With nothingTaken at 3, calls one to
    // three return 0 and the fourth reaches the device. The function refers to locals of this
    // test, so it may run only while the body does.
    m_port.m_deviceWrite = [&](int fd, const void* bytes, size_t count) -> ssize_t {
        ++calls;
        if (row.nothingTaken < 0 || calls <= row.nothingTaken) {
            return 0;
        }
        return ::write(fd, bytes, count);
    };
    // Small enough to go out whole although nobody reads until WriteBuffer has returned.
    const QByteArray chunk = test::StreamBytes(0, 3000);
    Write(chunk);

    QElapsedTimer timer;
    timer.start();
    const int32_t written = m_port.WriteBuffer();
    const qint64 elapsed = timer.elapsed();

    if (row.wholeChunk) {
        EXPECT_EQ(written, chunk.size());
        EXPECT_TRUE(m_pty.Receive(chunk.size()) == chunk);
        // Allows the three calls answered with 0 and up to four that pass bytes on, seven in all.
        EXPECT_LE(calls, row.nothingTaken + 4);
        EXPECT_LT(elapsed, 4000) << "the driver took the bytes, but the chunk waited out its time";
        return;
    }
    EXPECT_EQ(written, 0);
    // This case keeps the port's default limit and so really takes about 5 s. The lower bound
    // leaves half a second for timing, and the 150 calls allowed below come to one every 33 ms.
    EXPECT_GE(elapsed, 4500) << "the chunk was given up before the driver had 5 s to take a byte";
    EXPECT_LT(elapsed, 30000);
    // A spin would make many thousands of calls in 5 s.
    EXPECT_LE(calls, 150) << "the write asked the driver again without waiting";
    EXPECT_TRUE(m_pty.Receive(1, 200ms).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, NothingTakenTest,
                         ::testing::Values(NothingTakenCase{"TakesNothingAtAll", -1, false},
                                           NothingTakenCase{"TakesTheChunkAfterThreeZeros", 3, true}),
                         test::CaseName());

// Says what the other end does during the write. StoppedReading means that its queue was filled
// beforehand, so the chunk finds no room.
enum class Receiver
{
    Reads,
    StoppedReading,
};

struct DeadlineCase
{
    const char* name;
    // May be negative: -1 s puts the deadline in the past before WriteBuffer is called.
    std::chrono::milliseconds giveUpIn; // from the start of the write
    Receiver receiver;
    bool wholeChunk;
};

void PrintTo(const DeadlineCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteDeadlineTest : public SerialPortTest, public ::testing::WithParamInterface<DeadlineCase>
{
};

// What tells a chunk cut short by its deadline from a failed one is the clock when the write
// returns: past the deadline, or not.
TEST_P(WriteDeadlineTest, EndsTheChunkNoLaterThanTheDeadline)
{
    const DeadlineCase& row = GetParam();
    ASSERT_TRUE(m_port.Open());
    qsizetype filled = 0;
    if (row.receiver == Receiver::StoppedReading) {
        filled = m_pty.StopReading();
        ASSERT_GT(filled, 0);
    }
    const QByteArray chunk = test::StreamBytes(0, 3000);
    Write(chunk);

    // Taken just before the write, so the deadline and the duration share one starting point. The
    // longest time allowed below is 3 s for a deadline already past and 4 s for one of 1 s, both
    // short of the 5 s limit.
    const Clock::time_point start = Clock::now();
    const Clock::time_point giveUpAt = start + row.giveUpIn;
    const int32_t written = m_port.WriteBuffer(giveUpAt);
    const Clock::time_point end = Clock::now();

    if (row.wholeChunk) {
        EXPECT_EQ(written, chunk.size());
        // A whole chunk must also be back before its deadline, or a caller that goes by the clock
        // would take it for one cut short.
        EXPECT_LT(end, giveUpAt);
        EXPECT_TRUE(m_pty.Receive(chunk.size()) == chunk);
        return;
    }
    EXPECT_LT(written, chunk.size());
    EXPECT_GE(end, giveUpAt) << "a chunk cut short before its deadline reads as a failed send";
    // Well before the 5 s that a byte may wait for room.
    EXPECT_LT(end - start, std::max(row.giveUpIn, 0ms) + 3s);
    // The bytes that filled the terminal come out first, so the part of the chunk that was taken
    // is the right-hand end. The one extra byte asked for reveals any that was sent but not
    // counted.
    const QByteArray received = m_pty.Receive(filled + written + 1, 1s);
    EXPECT_EQ(received.size(), filled + written);
    EXPECT_TRUE(received.right(written) == chunk.left(written));
}

INSTANTIATE_TEST_SUITE_P(Deadlines, WriteDeadlineTest,
                         ::testing::Values(DeadlineCase{"PassedBeforeTheWrite", -1s, Receiver::Reads, false},
                                           DeadlineCase{"ReachedWhileWaitingForRoom", 1s,
                                                        Receiver::StoppedReading, false},
                                           DeadlineCase{"FarAhead", 60s, Receiver::Reads, true}),
                         test::CaseName());

TEST_F(SerialPortTest, SettingsTheLineCannotTakeFailOpenAndLeaveThePortFree)
{
    // A speed termios cannot express, 9 data bits, 1.5 stop bits, and 7 data bits with parity,
    // which a pseudo-terminal's driver puts back to 8 without parity.
    const serial::LineSettings refused[] = {
        {12345, 8, 0, 0}, {19200, 9, 0, 0}, {19200, 8, 0, 1}, {19200, 7, 2, 0}};
    // All four must end alike, with EINVAL and no descriptor kept, whether the speed or frame has
    // no termios form or the driver quietly changes what it was given.
    for (const serial::LineSettings& line : refused) {
        SCOPED_TRACE(testing::Message()
                     << line.baudRate << " baud, " << line.dataBits << " data bits, parity " << line.parity
                     << ", stop bits " << line.stopBits);
        m_port.SetParameters(QStringLiteral("COM3"),
                             {3, line.baudRate, line.dataBits, line.parity, line.stopBits});
        EXPECT_FALSE(m_port.Open());
        EXPECT_EQ(m_port.m_lastError, EINVAL);
        EXPECT_FALSE(m_port.m_isOpen);
        EXPECT_EQ(m_port.m_hPort, -1);

        // Opens the same device while m_port still exists. A descriptor or lock left behind by the
        // failed Open would make this fail as busy. It goes out of scope at the end of each round,
        // which has to free the device for the next one.
        CSerialPort next;
        next.SetParameters(QStringLiteral("COM3"), {3, 19200, 8, 0, 0});
        EXPECT_TRUE(next.Open()) << strerror(next.m_lastError);
    }
}

// What stands behind the port's name when Open fails; each case but Receiver is made for COM3.
enum class Behind
{
    NoLink, // COM4000: the fallback device /dev/ttyS3999, which no machine has
    LinkToNothing,
    LinkToPlainFile,
    PlainFile, // COM3 itself is a plain file
    LinkToDirectory,
    ReceiverHeld,       // the receiver, held by another port object
    ReceiverRefusesLine // the receiver, asked for a speed termios has no form for
};

struct OpenFailureCase
{
    const char* name;
    Behind behind;
    // The errno value expected in m_lastError. For a file that is no serial device it is ENOTTY,
    // although the message then uses words of its own instead of the system's.
    int error;
    // "<dir>/" stands for the program's directory, "<pty>" for the receiver's device.
    const char* failure;
};

void PrintTo(const OpenFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenFailureTest : public SerialPortTest, public ::testing::WithParamInterface<OpenFailureCase>
{
};

// The user learns which file the port's name stands for and why it would not open.
TEST_P(OpenFailureTest, NamesTheDeviceAndTheReason)
{
    const OpenFailureCase& row = GetParam();
    CSerialPort holder;
    // SetUp has already linked COM3 to the receiver, so most cases first replace that link.
    // ReceiverHeld and ReceiverRefusesLine keep it, because they need the real device behind the
    // name.
    switch (row.behind) {
    case Behind::NoLink:
        // COM4000 has no link beside the program and falls back to the device numbered one lower.
        // If that device existed, the expected ENOENT would not come.
        if (QFileInfo::exists(QStringLiteral("/dev/ttyS3999"))) {
            GTEST_SKIP() << "this machine has a /dev/ttyS3999";
        }
        m_port.SetParameters(QStringLiteral("COM4000"), {4000, 19200, 8, 0, 0});
        break;
    case Behind::LinkToNothing:
        ASSERT_TRUE(m_dir.LinkComPortToNothing(3));
        break;
    case Behind::LinkToPlainFile:
        ASSERT_TRUE(m_dir.WriteFile(QStringLiteral("plain"), "not a port"));
        ASSERT_TRUE(m_dir.LinkComPort(3, m_dir.Path(QStringLiteral("plain"))));
        break;
    case Behind::PlainFile:
        // Removes the link itself, not the terminal behind it. With the link in place, writing
        // COM3 would follow it to the device instead of making a plain file.
        ASSERT_TRUE(QFile::remove(m_dir.Path(QStringLiteral("COM3"))));
        ASSERT_TRUE(m_dir.WriteFile(QStringLiteral("COM3"), "not a port"));
        break;
    case Behind::LinkToDirectory:
        ASSERT_TRUE(QDir().mkdir(m_dir.Path(QStringLiteral("folder"))));
        ASSERT_TRUE(m_dir.LinkComPort(3, m_dir.Path(QStringLiteral("folder"))));
        break;
    case Behind::ReceiverHeld:
        // Holds the device through the same name but from a second object, so the refusal cannot
        // come from m_port's own state.
        holder.SetParameters(QStringLiteral("COM3"), {3, 19200, 8, 0, 0});
        ASSERT_TRUE(holder.Open());
        break;
    case Behind::ReceiverRefusesLine:
        // Picks settings that fill each part of the message: 12345 baud, parity 2 reads as even,
        // and stop bits 1 reads as 1.5.
        m_port.SetParameters(QStringLiteral("COM3"), {3, 12345, 8, 2, 1});
        break;
    }

    EXPECT_FALSE(m_port.Open());
    EXPECT_EQ(m_port.m_lastError, row.error);
    EXPECT_FALSE(m_port.m_isOpen);
    QString failure = QString::fromUtf8(row.failure);
    // The slash is part of the placeholder because Path() without a name is expected to end in
    // one: "<dir>/COM3" becomes that path followed by COM3.
    failure.replace(QStringLiteral("<dir>/"), m_dir.Path());
    failure.replace(QStringLiteral("<pty>"), m_pty.SlavePath());
    EXPECT_EQ(m_port.m_openFailure, failure);

    // An Open that succeeds leaves nothing to explain.
    holder.Close();
    // Puts the link to the receiver back whatever the case left at COM3. The settings are set
    // again too, since two of the cases changed them.
    ASSERT_TRUE(m_dir.LinkComPort(3, m_pty.SlavePath()));
    m_port.SetParameters(QStringLiteral("COM3"), {3, 19200, 8, 0, 0});
    ASSERT_TRUE(m_port.Open()) << qPrintable(m_port.m_openFailure);
    EXPECT_TRUE(m_port.m_openFailure.isEmpty());
}

// The message names the port, the file it stands for and, where that file is a link, its target
// after an arrow. A folder behind a COM link gives EISDIR with the system's own text, whereas
// PathPortTest expects ENOTTY for a folder behind a path.
INSTANTIATE_TEST_SUITE_P(
    Devices, OpenFailureTest,
    ::testing::Values(
        OpenFailureCase{"NoLinkNamesTheFallbackDevice", Behind::NoLink, ENOENT,
                        "COM4000 is /dev/ttyS3999: No such file or directory"},
        OpenFailureCase{"LinkToNothing", Behind::LinkToNothing, ENOENT,
                        "COM3 is <dir>/COM3 -> <dir>/no-device-3: No such file or directory"},
        OpenFailureCase{"LinkToPlainFile", Behind::LinkToPlainFile, ENOTTY,
                        "COM3 is <dir>/COM3 -> <dir>/plain: not a serial device"},
        OpenFailureCase{"PlainFile", Behind::PlainFile, ENOTTY, "COM3 is <dir>/COM3: not a serial device"},
        OpenFailureCase{"LinkToDirectory", Behind::LinkToDirectory, EISDIR,
                        "COM3 is <dir>/COM3 -> <dir>/folder: Is a directory"},
        OpenFailureCase{"HeldByAnother", Behind::ReceiverHeld, EBUSY,
                        "COM3 is <dir>/COM3 -> <pty>: in use by another program"},
        OpenFailureCase{"LineRefused", Behind::ReceiverRefusesLine, EINVAL,
                        "COM3 is <dir>/COM3 -> <pty>: the line cannot take 12345 baud, 8 data bits, even "
                        "parity, 1.5 stop bits"}),
    test::CaseName());

TEST_F(SerialPortTest, PortNumberZeroNamesNoPort)
{
    // Number 0 is also what a port named by its path carries, but here no path is given, so there
    // is nothing to open and the message has only the name to show.
    m_port.SetParameters(QStringLiteral("USB"), {0, 19200, 8, 0, 0});
    EXPECT_FALSE(m_port.Open());
    EXPECT_EQ(m_port.m_openFailure, QStringLiteral("USB names no port"));
}

// What the path of a port named by its path leads to.
enum class PathTo
{
    Receiver,
    ReceiverHeld,
    Nothing,
    PlainFile,
    Pipe,
    Folder,
};

struct PathPortCase
{
    const char* name;
    PathTo to;
    int error; // 0: the port opens
    // "<dir>/" stands for the test's directory, "<pty>" for the receiver's device.
    const char* failure;
};

void PrintTo(const PathPortCase& c, std::ostream* os)
{
    *os << c.name;
}

class PathPortTest : public SerialPortTest, public ::testing::WithParamInterface<PathPortCase>
{
};

// The port opens the path itself, without a COMn link, and opens nothing but a character device: a
// plain file, a pipe or a folder is refused before it is opened, for a port writes to what it opens.
TEST_P(PathPortTest, OpensOnlyTheDeviceAtThePath)
{
    const PathPortCase& row = GetParam();
    const QString path = m_dir.Path(QStringLiteral("rover"));
    // What the port would really open. It differs from path only for the folder, which is reached
    // through a link; the watch and the failure text below use it.
    QString target = path;
    CSerialPort holder;
    switch (row.to) {
    // Both cases lead to the same terminal. They differ only in whether another port object takes
    // it first, further down.
    case PathTo::Receiver:
    case PathTo::ReceiverHeld:
        ASSERT_TRUE(QFile::link(m_pty.SlavePath(), path));
        break;
    case PathTo::Nothing:
        break;
    case PathTo::PlainFile:
        ASSERT_TRUE(m_dir.WriteFile(QStringLiteral("rover"), "not a port"));
        break;
    case PathTo::Pipe:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case PathTo::Folder:
        target = m_dir.Path(QStringLiteral("folder"));
        ASSERT_TRUE(QDir().mkdir(target));
        ASSERT_TRUE(QFile::link(target, path));
        break;
    }
    // The sixth field is the device path. With it set, the port number stays 0 and no COMn link is
    // looked up.
    const PortParameters parameters{0, 19200, 8, 0, 0, path};
    if (row.to == PathTo::ReceiverHeld) {
        holder.SetParameters(path, parameters);
        ASSERT_TRUE(holder.Open());
    }
    // Tells whether anything opened the file behind the path.
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    // The receiver cases have no watch because opening the terminal is right there, and an absent
    // file cannot be watched. For them the value of events means nothing.
    const bool watched =
        row.to != PathTo::Nothing && row.to != PathTo::Receiver && row.to != PathTo::ReceiverHeld;
    if (watched) {
        ASSERT_GE(::inotify_add_watch(opens, QFile::encodeName(target).constData(), IN_OPEN), 0);
    }

    m_port.SetParameters(path, parameters);
    const bool opened = m_port.Open();
    // Room for one event with the longest file name: 255 characters and the closing zero. One
    // event is enough to show that something was opened.
    char event[sizeof(inotify_event) + 256];
    const ssize_t events = ::read(opens, event, sizeof event);
    ::close(opens);

    if (row.error == 0) {
        ASSERT_TRUE(opened) << qPrintable(m_port.m_openFailure);
        // Sends real bytes through the port, because a successful Open alone would not prove that
        // the path led to the receiver.
        Write("$PATH");
        EXPECT_EQ(m_port.WriteBuffer(), 5);
        EXPECT_EQ(m_pty.Receive(5), "$PATH");
        return;
    }
    EXPECT_FALSE(opened);
    EXPECT_FALSE(m_port.m_isOpen);
    EXPECT_EQ(m_port.m_lastError, row.error);
    QString failure = QString::fromUtf8(row.failure);
    failure.replace(QStringLiteral("<dir>/"), m_dir.Path());
    failure.replace(QStringLiteral("<pty>"), m_pty.SlavePath());
    EXPECT_EQ(m_port.m_openFailure, failure);
    if (watched) {
        EXPECT_EQ(events, -1) << "the port opened " << target.toStdString();
    }
}

// Here the message starts with the path itself, without the "COMn is" of a numbered port. The
// pipe, the plain file and the folder share one error because all three are refused for not being
// a character device.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathPortTest,
    ::testing::Values(
        PathPortCase{"LinkToReceiver", PathTo::Receiver, 0, ""},
        PathPortCase{"LinkToReceiverHeldByAnother", PathTo::ReceiverHeld, EBUSY,
                     "<dir>/rover -> <pty>: in use by another program"},
        PathPortCase{"NothingThere", PathTo::Nothing, ENOENT, "<dir>/rover: No such file or directory"},
        PathPortCase{"PlainFile", PathTo::PlainFile, ENOTTY, "<dir>/rover: not a serial device"},
        PathPortCase{"Pipe", PathTo::Pipe, ENOTTY, "<dir>/rover: not a serial device"},
        PathPortCase{"LinkToFolder", PathTo::Folder, ENOTTY,
                     "<dir>/rover -> <dir>/folder: not a serial device"}),
    test::CaseName());

TEST_F(SerialPortTest, OpenOnAnOpenPortKeepsItsSettingsUntilReopened)
{
    ASSERT_TRUE(m_port.Open());
    // Changes only the stored parameters. The Open that follows succeeds without touching the
    // line, so the terminal still shows 19200 until the port is closed and opened again.
    m_port.SetParameters(QStringLiteral("COM3"), {3, 9600, 8, 0, 2});
    EXPECT_TRUE(m_port.Open());
    termios line = m_pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B19200));

    EXPECT_TRUE(m_port.Close());
    // Closing a port that is already closed counts as success, so a caller need not keep track of
    // its state.
    EXPECT_TRUE(m_port.Close());
    ASSERT_TRUE(m_port.Open());
    line = m_pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B9600));
}

TEST_F(SerialPortTest, ReadTakesAtMostTheMaximumOfWhatIsQueued)
{
    ASSERT_TRUE(m_port.Open());
    const QByteArray sent = "$GPGGA,1,2,3,4,5,6,7,8*00";
    ASSERT_EQ(sent.size(), 25);
    ASSERT_TRUE(m_pty.Send(sent));
    ASSERT_TRUE(WaitForQueued(25));

    char read[12];
    // The last two of the twelve bytes are guards: the read may fill ten, and a "#" that changes
    // shows a write past the maximum.
    std::memset(read, '#', sizeof read);
    EXPECT_EQ(m_port.Read(read, 10), 10);
    EXPECT_EQ(QByteArray(read, 10), sent.left(10));
    EXPECT_EQ(QByteArray(read + 10, 2), "##") << "Read wrote past its maximum";
    // 25 bytes were queued and 10 taken, so 15 must remain. A read that fetched more from the
    // device and dropped the surplus would leave fewer.
    EXPECT_EQ(m_port.BytesInQueue(), 15);

    char rest[40] = {};
    EXPECT_EQ(m_port.Read(rest, sizeof rest), 15);
    EXPECT_EQ(QByteArray(rest, 15), sent.mid(10));
    // Unlike ReadWhenArrived, Read takes no deadline and does not wait for bytes to come.
    EXPECT_EQ(m_port.Read(rest, sizeof rest), 0) << "a read with nothing queued returns at once";
}

TEST_F(SerialPortTest, PurgeReceiveDiscardsWhatIsQueued)
{
    ASSERT_TRUE(m_port.Open());
    ASSERT_TRUE(m_pty.Send("$GPGGA"));
    // The purge has to find the bytes already queued. If it ran before they arrived, they would
    // turn up afterwards and the count below would not be zero.
    ASSERT_TRUE(WaitForQueued(6));
    EXPECT_TRUE(m_port.PurgeReceive());
    EXPECT_EQ(m_port.BytesInQueue(), 0);
}

TEST_F(SerialPortTest, ClosedPortTouchesNoDevice)
{
    CSerialPort neverOpened;
    ASSERT_TRUE(m_port.Open());
    // Bytes are left waiting on purpose: a closed port that still reached the device would report
    // them instead of zero.
    ASSERT_TRUE(m_pty.Send("queued"));
    ASSERT_TRUE(WaitForQueued(6));
    ASSERT_TRUE(m_port.Close());

    for (CSerialPort* port : {&neverOpened, &m_port}) {
        char read[8] = {};
        EXPECT_EQ(port->Read(read, sizeof read), 0);
        EXPECT_EQ(port->BytesInQueue(), 0);
        EXPECT_FALSE(port->PurgeReceive());
        // Gives WriteBuffer something to send, so that its 0 comes from the closed port and not
        // from an empty buffer. What the three bytes hold does not matter.
        port->m_length = 3;
        EXPECT_EQ(port->WriteBuffer(), 0);
        EXPECT_FALSE(port->WriteByte('x'));
        EXPECT_TRUE(port->Close());
    }
    EXPECT_TRUE(m_pty.Receive(1, 200ms).isEmpty());
}

TEST_F(SerialPortTest, EmptyBufferWritesNothing)
{
    ASSERT_TRUE(m_port.Open());
    m_port.m_length = 0;
    EXPECT_EQ(m_port.WriteBuffer(), 0);
}

TEST_F(SerialPortTest, InterruptEndsAWriteThatWaitsForRoom)
{
    ASSERT_TRUE(m_port.Open());
    const qsizetype filled = m_pty.StopReading();
    ASSERT_GT(filled, 0);
    // Stays in the port's buffer for the whole test: the later WriteBuffer calls send these same
    // three bytes without another copy.
    Write("abc");

    std::thread stopper([this] {
        std::this_thread::sleep_for(300ms);
        m_port.Interrupt();
    });
    QElapsedTimer timer;
    timer.start();
    const int32_t written = m_port.WriteBuffer();
    const qint64 elapsed = timer.elapsed();
    stopper.join();
    EXPECT_LT(written, 3) << "the write went on after the interrupt";
    EXPECT_LT(elapsed, 5000) << "the byte waited out its time instead of waking";
    // No second Interrupt is sent. The first one persists, so a writer that starts its next chunk
    // just after a stop does not begin to wait again.
    EXPECT_EQ(m_port.WriteBuffer(), 0) << "the interrupt holds until the next Open";

    // The next Open clears it.
    ASSERT_TRUE(m_port.Close());
    // Takes out the bytes that filled the terminal. Without this the last write would again find
    // no room, and the receiver would see the filling ahead of "abc".
    m_pty.Receive(filled, 500ms);
    ASSERT_TRUE(m_port.Open());
    EXPECT_EQ(m_port.WriteBuffer(), 3);
    EXPECT_EQ(m_pty.Receive(3), "abc");
}

// Another user of the port that the exclusive open must respect.
enum class Holder
{
    AnotherPortObject,
    ProgramInExclusiveMode,
    ProgramWithLock,
};

// The names printed here also become the names of the generated tests, so a new holder needs a
// case of its own, in letters and digits without spaces.
void PrintTo(Holder holder, std::ostream* os)
{
    switch (holder) {
    case Holder::AnotherPortObject:
        *os << "AnotherPortObject";
        break;
    case Holder::ProgramInExclusiveMode:
        *os << "ProgramInExclusiveMode";
        break;
    case Holder::ProgramWithLock:
        *os << "ProgramWithLock";
        break;
    }
}

class HeldPortTest : public SerialPortTest, public ::testing::WithParamInterface<Holder>
{
protected:
    // Runs even when an ASSERT ends the body early, so the other user's hold does not outlast the
    // test.
    void TearDown() override { Release(); }

    // Takes the device in one of three ways. An ASSERT that fails in here leaves only this
    // function; the test itself goes on and fails at its own checks.
    void Hold(const QString& devicePath)
    {
        if (GetParam() == Holder::AnotherPortObject) {
            // Uses another name, COM9, for the same device, so the clash has to be noticed at the
            // device and not by comparing port names.
            ASSERT_TRUE(m_dir.LinkComPort(9, devicePath));
            m_other.SetParameters(QStringLiteral("COM9"), {9, 4800, 8, 0, 0});
            ASSERT_TRUE(m_other.Open());
            return;
        }
        m_otherFd = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_otherFd, 0);
        if (GetParam() == Holder::ProgramInExclusiveMode) {
            // From here on the kernel answers further opens of the terminal with EBUSY, unless the
            // process has the privilege to pass over that mode.
            ASSERT_EQ(::ioctl(m_otherFd, TIOCEXCL), 0);
        } else {
            // This lock is only advisory: opening the device still succeeds, so the port must try
            // for the lock itself to learn that it is held.
            ASSERT_EQ(::flock(m_otherFd, LOCK_EX | LOCK_NB), 0);
        }
    }

    // Can run twice, from the test and again from TearDown, hence the reset to -1. Exclusive mode
    // belongs to the terminal and not to the descriptor, so it is cleared explicitly before the
    // close.
    void Release()
    {
        m_other.Close();
        if (m_otherFd >= 0) {
            ::ioctl(m_otherFd, TIOCNXCL);
            ::close(m_otherFd);
            m_otherFd = -1;
        }
    }

    CSerialPort m_other;
    int m_otherFd = -1;
};

TEST_P(HeldPortTest, FailsTheExclusiveOpenUntilReleased)
{
    Hold(m_pty.SlavePath());
    EXPECT_FALSE(m_port.Open());
    // All three kinds of holder must give the same error, although one makes the open itself fail
    // and another lets it through and fails the lock.
    EXPECT_EQ(m_port.m_lastError, EBUSY);
    EXPECT_FALSE(m_port.m_isOpen);

    Release();
    EXPECT_TRUE(m_port.Open()) << strerror(m_port.m_lastError);
}

TEST_P(HeldPortTest, FindFirstPortSkipsItForTheNextFreeOne)
{
    test::PtyPair free;
    ASSERT_TRUE(free.IsOpen());
    ASSERT_TRUE(m_dir.LinkComPort(1, m_pty.SlavePath()));
    ASSERT_TRUE(m_dir.LinkComPort(2, free.SlavePath()));
    // The dead links cover the remaining numbers, including the COM3 link from SetUp, so a serial
    // port that the machine really has cannot be found under one of them.
    for (int n = 3; n <= 12; ++n) {
        ASSERT_TRUE(m_dir.LinkComPortToNothing(n));
    }
    // Comes after the loop because one kind of holder links COM9 itself, and the loop would
    // replace that link. COM9 lies behind COM2, so the expected result stays the same.
    Hold(m_pty.SlavePath());

    EXPECT_TRUE(m_port.FindFirstPort());
    // The search stores the name with a colon, while the tests that set a name themselves leave it
    // out.
    EXPECT_EQ(m_port.m_name, QStringLiteral("COM2:"));
    EXPECT_EQ(m_port.m_parameters.portNumber, 2);
    EXPECT_FALSE(m_port.m_isOpen);

    // The probe gave the port up again.
    m_port.SetParameters(QStringLiteral("COM2"), {2, 4800, 8, 0, 0});
    EXPECT_TRUE(m_port.Open()) << strerror(m_port.m_lastError);
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldPortTest,
                         ::testing::Values(Holder::AnotherPortObject, Holder::ProgramInExclusiveMode,
                                           Holder::ProgramWithLock),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// Another program that has the port open without a lock: the start-up probe finds the port free,
// and must leave what that program queued in both directions, its line and its mode alone.
TEST_F(SerialPortTest, ProbeLeavesAPortInUseAsItWas)
{
    const int other =
        ::open(QFile::encodeName(m_pty.SlavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    // Builds a line unlike the one the fixture's port would set: 2400 baud, two stop bits and its
    // own read timing. A probe that applied its settings, even briefly without restoring them,
    // would show in the comparison.
    termios line{};
    ASSERT_EQ(::tcgetattr(other, &line), 0);
    ::cfmakeraw(&line);
    ASSERT_EQ(::cfsetspeed(&line, B2400), 0);
    line.c_cflag |= CSTOPB;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 3;
    ASSERT_EQ(::tcsetattr(other, TCSANOW, &line), 0);
    // Read back after the change instead of using the values asked for, because the driver may
    // have adjusted some of them.
    const termios before = m_pty.SlaveSettings();

    // More output than the receiver's side holds ready to read, so that part of it still waits in
    // the terminal's own queue.
    QByteArray output(12000, '\0');
    // A period of 251 does not divide the usual block sizes, so a dropped block shifts the pattern
    // and cannot go unnoticed.
    for (qsizetype i = 0; i < output.size(); ++i) {
        output[i] = static_cast<char>(i % 251);
    }
    // Non-blocking, so the terminal takes what fits and returns. The expected output is then cut
    // to that length; the rest of the 12000 bytes was never queued.
    const ssize_t queued = ::write(other, output.constData(), static_cast<size_t>(output.size()));
    ASSERT_GT(queued, 4096);
    output.truncate(queued);
    const QByteArray input = "$GPGGA,for the other program";
    ASSERT_TRUE(m_pty.Send(input));
    // The input must have arrived before the probe, or the test would not show whether the probe
    // discards it. In raw mode the bytes count as waiting without a line end.
    ASSERT_TRUE(test::WaitFor([&] {
        int waiting = 0;
        return ::ioctl(other, FIONREAD, &waiting) == 0 && waiting == input.size();
    }));

    EXPECT_TRUE(m_port.ProbePort(QStringLiteral("COM3:")));

    const termios after = m_pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // The control characters are an array, so they are compared as one run of NCCS bytes; the read
    // timing set above is among them.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(after.c_cc), NCCS),
              QByteArray(reinterpret_cast<const char*>(before.c_cc), NCCS));
    // Starts at -1 so that a failed query cannot pass for a terminal that is not in exclusive
    // mode.
    int exclusive = -1;
    EXPECT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);

    EXPECT_TRUE(m_pty.Receive(output.size()) == output) << "output the program had queued was dropped";
    char read[64] = {};
    const ssize_t got = ::read(other, read, sizeof read);
    // A failed read gives -1, and QByteArray would take a negative size as a request to measure
    // the text itself. Raising it to 0 compares an empty input instead.
    EXPECT_EQ(QByteArray(read, std::max<ssize_t>(got, 0)), input)
        << "input waiting for the program was dropped";
    ::close(other);
}

TEST_F(SerialPortTest, FindFirstPortWithNoPortFreeStillSetsTheDefaults)
{
    for (int n = 1; n <= 12; ++n) {
        ASSERT_TRUE(m_dir.LinkComPortToNothing(n));
    }
    // Each value except the data bits' companion, the port number, differs from the default
    // expected below, so a setting that FindFirstPort left alone would be seen.
    m_port.SetParameters(QStringLiteral("before"), {5, 19200, 7, 2, 2});
    // True although no port was found: the result does not tell the caller whether there is one.
    // The name and number keep their earlier values, and only the line settings become 4800 baud,
    // 8 data bits, no parity and one stop bit.
    EXPECT_TRUE(m_port.FindFirstPort());
    EXPECT_EQ(m_port.m_name, QStringLiteral("before"));
    EXPECT_EQ(m_port.m_parameters.portNumber, 5);
    EXPECT_EQ(m_port.m_parameters.baudRate, 4800);
    EXPECT_EQ(m_port.m_parameters.dataBits, 8);
    EXPECT_EQ(m_port.m_parameters.parity, 0);
    EXPECT_EQ(m_port.m_parameters.stopBits, 0);
}

} // namespace

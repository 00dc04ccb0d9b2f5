/*
 * Tests outputs::Recorder against real files in a temporary folder, with a clock that the tests
 * set and, where needed, a write function that stalls, counts or fails. Bytes from Chunk go in
 * through Feed on the test's thread while the recorder writes on another, so a test waits on
 * Snapshot, or closes the recorder, before it compares the file with what was fed. A held SlowDisk
 * fixes what is queued at a given moment, which makes the counts of written and lost bytes exact.
 * The order of locals matters: the disk comes before the recorder that writes through it, and
 * ReleaseAtEnd after the recorder.
 */
#include "outputs/Recorder.h"

#include "CaseName.h"
#include "FileAccess.h"
#include "QtPrinters.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace outputs {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// enum; in the unnamed namespace below it would not be found.
void PrintTo(RecordingProblem problem, std::ostream* os)
{
    // Indexed by the enumerator's value: the names must keep the enum's order, and an enumerator
    // added without a name here would read past the end.
    static const char* const names[] = {"None",         "FolderNotMade", "FolderNotWritable", "Link",
                                        "NotPlainFile", "DiskFull",      "WriteFailed"};
    *os << names[static_cast<int>(problem)];
}

// Found by lookup in the enum's namespace, as the one above.
void PrintTo(RecorderState state, std::ostream* os)
{
    // The same rule holds here: one name for each state, in the order of the enum.
    static const char* const names[] = {"Closed", "NotStarted", "Recording", "Stopped"};
    *os << names[static_cast<int>(state)];
}

} // namespace outputs

namespace {

using namespace std::chrono;
using outputs::RecorderState;
using outputs::RecordingProblem;
using outputs::RecordingRotation;

// Takes the parts as UTC, so the tests expect UTC dates and hours in file names whatever the time
// zone of the machine: 22:13 here belongs to the file ending in "-22".
system_clock::time_point At(int y, unsigned m, unsigned d, int h, int min = 0, int s = 0)
{
    // A calendar date has no arithmetic with hours; sys_days turns it into a time point that has.
    return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min) + seconds(s);
}

// Bytes that differ from chunk to chunk and from byte to byte, so that a chunk lost, doubled or
// out of place shows in the file.
QByteArray Chunk(int index, qsizetype size)
{
    QByteArray chunk(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        // 7 is odd, so the values in a chunk repeat only after 256 bytes. Chunk 1 begins 131, 138,
        // 145 and chunk 2 begins 6, since 262 & 0xff is 6. Chunks whose indexes differ by a
        // multiple of 256 hold the same pattern.
        chunk[i] = static_cast<char>((index * 131 + i * 7) & 0xff);
    }
    return chunk;
}

// Whether a file's bytes are those fed, saying where they part when they do not.
::testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    qsizetype at = 0;
    // Stops at the end of the shorter array, so where one is the beginning of the other the
    // reported byte is the shorter length: 300 bytes against 1000 with the same start part at byte
    // 300.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    // Reports sizes and a position in place of the bytes, which would fill the log for arrays this
    // long.
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected, differing from byte " << at;
}

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// alike. RecorderFileInTheWay builds on this to tell whether the outside file was there.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held, since WriteOnly truncates. The file is closed on return, so the
// recorder opens it with its bytes in place.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A disk that takes `room` bytes, then fails every write with `error`.
outputs::RecordingWrite FullDisk(qint64 room, int error)
{
    // The closure is mutable because it counts its own `room` down from call to call. A write
    // larger than what is left is cut short, as on a real disk: with 900 left, a write of 2900
    // returns 900 and the next one fails.
    return [room, error](int fd, const void* data, size_t size) mutable -> ssize_t {
        if (room <= 0) {
            // The recorder's fault is expected to carry this number, so errno has to be set before
            // the -1 is returned.
            errno = error;
            return -1;
        }
        const ssize_t written = ::write(fd, data, std::min<size_t>(size, static_cast<size_t>(room)));
        // A failed write returns -1, which must not add to the room.
        room -= written > 0 ? written : 0;
        return written;
    };
}

// A disk that writes as `disk` does until it is told to hold its writes: a write then waits until
// released.
class SlowDisk
{
public:
    // Without an argument the writes go straight to the file system.
    explicit SlowDisk(outputs::RecordingWrite disk = &::write) : m_disk(std::move(disk)) {}

    outputs::RecordingWrite Write()
    {
        // Captures `this`: the disk must outlive the recorder that holds the function, so tests
        // declare it first.
        return [this](int fd, const void* data, size_t size) {
            std::unique_lock lock(m_mutex);
            // Counted before the wait, so that WaitForWrites also sees a write that is being held.
            ++m_entered;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_holding; });
            // The write itself runs without the lock, so a slow one does not block Hold, Release
            // or WaitForWrites.
            lock.unlock();
            return m_disk(fd, data, size);
        };
    }
    // Needs no notification, as it gives no waiter a reason to go on. A write that has already
    // passed its wait is not stopped.
    void Hold()
    {
        const std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    void Release()
    {
        const std::lock_guard lock(m_mutex);
        m_holding = false;
        // Held writes and WaitForWrites share one condition variable, so all waiters are woken and
        // each checks its own condition.
        m_changed.notify_all();
    }
    // Waits until `count` writes have begun.
    bool WaitForWrites(int count)
    {
        std::unique_lock lock(m_mutex);
        // Gives up after ten seconds and returns false, so a recorder that never writes fails the
        // test and does not hang it. The count runs from the construction of the disk, not from
        // the last Hold.
        return m_changed.wait_for(lock, seconds(10), [&] { return m_entered >= count; });
    }

private:
    const outputs::RecordingWrite m_disk;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex, as is m_entered.
    bool m_holding = false;
    // Writes begun so far, held ones included; it never goes down.
    int m_entered = 0;
};

// Releases the disk when a test ends, also when it fails, before the recorder's Close waits for
// its thread.
class ReleaseAtEnd
{
public:
    // Must be declared after the recorder: locals are destroyed in reverse order, so the disk is
    // released first. The other way round, the recorder's destructor would wait for a write that
    // nobody lets go.
    explicit ReleaseAtEnd(SlowDisk& disk) : m_disk(disk) {}
    ~ReleaseAtEnd() { m_disk.Release(); }
    ReleaseAtEnd(const ReleaseAtEnd&) = delete;
    ReleaseAtEnd& operator=(const ReleaseAtEnd&) = delete;

private:
    SlowDisk& m_disk;
};

// Gives each test a temporary folder of its own and a clock that stands still until SetTime moves
// it, so file names and rotations do not depend on when the test runs.
class RecorderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_directory.isValid()); }

    // Names the folder without making it: tests that need files in it beforehand call mkpath, the
    // others leave it to Open.
    outputs::RecorderSettings Settings(RecordingRotation rotation = RecordingRotation::Hourly)
    {
        outputs::RecorderSettings settings;
        settings.folder = Folder();
        settings.mountPoint = QStringLiteral("MPA1");
        settings.rotation = rotation;
        // Reads the fixture's time at each call, so SetTime also reaches a recorder that is
        // already open. The fixture outlives the recorders, which are locals of the test bodies.
        settings.clock = [this] { return system_clock::time_point(system_clock::duration(m_now.load())); };
        return settings;
    }
    void SetTime(system_clock::time_point time) { m_now = time.time_since_epoch().count(); }

    QString Folder() const { return m_directory.filePath(QStringLiteral("recordings")); }
    QString PathOf(const char* name) const { return Folder() + u'/' + QString::fromLatin1(name); }
    QStringList FolderEntries() const
    {
        // QDir::System is needed to list FIFOs and links whose target is gone, and Hidden shows
        // any dot file left behind. The result is sorted by name, so expected lists must be too.
        return QDir(Folder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    // Feed returns before its bytes are in the file, hence the wait. `written` counts what this
    // recorder wrote, not what an appended file held before.
    static bool WaitForWritten(const outputs::Recorder& recorder, qint64 bytes)
    {
        return test::WaitFor([&] { return recorder.Snapshot().written >= bytes; });
    }
    // Feeds `count` chunks of 100 bytes, the disk held at the first write, so that every chunk after
    // the first comes while that write is under way: the bytes fed, or none when no write began.
    static QByteArray FeedBehindAHeldWrite(outputs::Recorder& recorder, SlowDisk& disk, int count)
    {
        // Held before the first Feed, or the first write could be over before the later chunks
        // come.
        disk.Hold();
        QByteArray fed = Chunk(0, 100);
        recorder.Feed(fed);
        if (!disk.WaitForWrites(1)) {
            // Callers take the empty result as a failure. On success the disk is still held, and
            // the caller has to release it.
            return {};
        }
        for (int i = 1; i < count; ++i) {
            fed += Chunk(i, 100);
            recorder.Feed(Chunk(i, 100));
        }
        return fed;
    }
    static bool WaitForState(const outputs::Recorder& recorder, RecorderState state)
    {
        return test::WaitFor([&] { return recorder.Snapshot().state == state; });
    }

    QTemporaryDir m_directory;
    // 22:13 on 4 January 2027, so with hourly files a test that leaves the clock alone records to
    // MPA1-20270104-22.rtcm3. Atomic, so that the clock may be read on another thread while a test
    // sets it.
    std::atomic<system_clock::rep> m_now{At(2027, 1, 4, 22, 13).time_since_epoch().count()};
};

TEST_F(RecorderTest, LongStreamReachesTheFileWholeWhileTheRecordingGoesOn)
{
    outputs::Recorder recorder(Settings());
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    QByteArray fed;
    for (int i = 0; i < 3000; ++i) {
        // Sizes run from 1 to 700 bytes and never reach zero: chunk 0 has 1 byte, chunk 1 has 38
        // and chunk 19 has 4, since 703 % 700 is 3.
        const QByteArray chunk = Chunk(i, 1 + (i * 37) % 700);
        recorder.Feed(chunk);
        fed += chunk;
    }
    // The bytes are in the file without a Close: a recording is read while it goes on.
    ASSERT_TRUE(WaitForWritten(recorder, fed.size()));
    const outputs::RecorderSnapshot snapshot = recorder.Snapshot();
    EXPECT_EQ(snapshot.state, RecorderState::Recording);
    EXPECT_EQ(snapshot.path, PathOf("MPA1-20270104-22.rtcm3"));
    EXPECT_EQ(snapshot.fileSize, fed.size());
    EXPECT_EQ(snapshot.written, fed.size());
    EXPECT_EQ(snapshot.lost, 0);
    EXPECT_TRUE(SameBytes(Contents(snapshot.path), fed));
    recorder.Close();
    EXPECT_EQ(recorder.Snapshot().state, RecorderState::Closed);
    // The whole folder is compared, so a helper file left beside the recording would show.
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("MPA1-20270104-22.rtcm3")});
}

// A step of the clock and the two files that the chunks fed before and after it belong in.
struct RotationCase
{
    const char* name;
    RecordingRotation rotation;
    system_clock::time_point before;
    system_clock::time_point after;
    const char* firstFile;
    const char* secondFile;

    friend void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }
};

class RecorderRotation : public RecorderTest, public ::testing::WithParamInterface<RotationCase>
{
};

// The clock moves as soon as the first half is fed, while some of it may still be queued. Those
// chunks must still go to the first file, so a chunk's file follows the time of its Feed and not
// the time of its write.
TEST_P(RecorderRotation, PutsEachChunkInTheFileOfItsArrival)
{
    const RotationCase& c = GetParam();
    SetTime(c.before);
    outputs::Recorder recorder(Settings(c.rotation));
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    QByteArray before;
    QByteArray after;
    for (int i = 0; i < 200; ++i) {
        const QByteArray chunk = Chunk(i, 50 + i);
        recorder.Feed(chunk);
        before += chunk;
    }
    SetTime(c.after);
    for (int i = 200; i < 400; ++i) {
        // The remainder gives the second half the same sizes as the first, 50 to 249 bytes, so
        // each half comes to 29900 bytes.
        const QByteArray chunk = Chunk(i, 50 + i % 200);
        recorder.Feed(chunk);
        after += chunk;
    }
    ASSERT_TRUE(WaitForWritten(recorder, before.size() + after.size()));
    const outputs::RecorderSnapshot snapshot = recorder.Snapshot();
    EXPECT_EQ(snapshot.path, PathOf(c.secondFile));
    // fileSize is that of the current file alone, 29900 here, while `written` goes on across the
    // rotation to 59800.
    EXPECT_EQ(snapshot.fileSize, after.size());
    EXPECT_EQ(snapshot.lost, 0);
    recorder.Close();
    EXPECT_TRUE(SameBytes(Contents(PathOf(c.firstFile)), before));
    EXPECT_TRUE(SameBytes(Contents(PathOf(c.secondFile)), after));
    QStringList files = {QString::fromLatin1(c.firstFile), QString::fromLatin1(c.secondFile)};
    // With the clock set back the second file sorts before the first, and FolderEntries is in name
    // order.
    files.sort();
    EXPECT_EQ(FolderEntries(), files);
}

// Each case moves the clock by a single second across an hour or a day, so a boundary that is off
// by one second puts chunks in the wrong file.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecorderRotation,
    ::testing::Values(RotationCase{"Hour", RecordingRotation::Hourly, At(2027, 1, 4, 22, 59, 59),
                                   At(2027, 1, 4, 23), "MPA1-20270104-22.rtcm3", "MPA1-20270104-23.rtcm3"},
                      RotationCase{"HourAtMidnight", RecordingRotation::Hourly, At(2027, 1, 4, 23, 59, 59),
                                   At(2027, 1, 5, 0), "MPA1-20270104-23.rtcm3", "MPA1-20270105-00.rtcm3"},
                      RotationCase{"Day", RecordingRotation::Daily, At(2027, 1, 4, 23, 59, 59),
                                   At(2027, 1, 5, 0), "MPA1-20270104.rtcm3", "MPA1-20270105.rtcm3"},
                      // A clock set back goes on in the older file, appending.
                      RotationCase{"ClockSetBack", RecordingRotation::Hourly, At(2027, 1, 4, 23),
                                   At(2027, 1, 4, 22, 59, 59), "MPA1-20270104-23.rtcm3",
                                   "MPA1-20270104-22.rtcm3"}),
    test::CaseName());

TEST_F(RecorderTest, RunWithinARecordedHourAppendsToItsFile)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const QByteArray old = Chunk(1, 1000);
    ASSERT_TRUE(WriteFile(PathOf("MPA1-20270104-22.rtcm3"), old));
    outputs::Recorder recorder(Settings());
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    // The size counts the old 1000 bytes as soon as Open returns, before anything is fed.
    EXPECT_EQ(recorder.Snapshot().fileSize, old.size());
    const QByteArray added = Chunk(2, 500);
    recorder.Feed(added);
    // Waits for 500 and not 1500: the old bytes are in fileSize but not in `written`.
    ASSERT_TRUE(WaitForWritten(recorder, added.size()));
    EXPECT_EQ(recorder.Snapshot().fileSize, old.size() + added.size());
    recorder.Close();
    EXPECT_TRUE(SameBytes(Contents(PathOf("MPA1-20270104-22.rtcm3")), old + added));
}

TEST_F(RecorderTest, FolderLimitRemovesTheOldestRecordingsOnRotationAndNothingElse)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const QByteArray big = Chunk(0, 5000);
    // Files that are not this recorder's: other names, another mount point, a link to a recording.
    const QStringList others = {QStringLiteral("notes.txt"), QStringLiteral("MPA2-20270101-00.rtcm3"),
                                QStringLiteral("MPA1-20270101-00.rtcm3.bak"),
                                QStringLiteral("MPA1-20270101.txt")};
    for (const QString& other : others) {
        ASSERT_TRUE(WriteFile(Folder() + u'/' + other, big));
    }
    ASSERT_TRUE(WriteFile(PathOf("MPA1-20270103.rtcm3"), Chunk(1, 100)));
    ASSERT_TRUE(WriteFile(PathOf("MPA1-20270104-10.rtcm3"), Chunk(2, 100)));
    // The link's name makes it the oldest entry, so it would go first if links were taken for
    // recordings. Its relative target resolves within the folder; once the day file is removed it
    // dangles, yet must stay.
    ASSERT_EQ(
        ::symlink("MPA1-20270103.rtcm3", QFile::encodeName(PathOf("MPA1-20270102-00.rtcm3")).constData()), 0);

    outputs::RecorderSettings settings = Settings();
    // Only the two plain MPA1 recordings count, 200 bytes in all. Were one of the 5000-byte files
    // counted too, the limit would be passed at Open and the day file removed too early.
    settings.folderLimit = 250;
    outputs::Recorder recorder(settings);
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    // 200 bytes at the start: within the limit.
    EXPECT_TRUE(QFile::exists(PathOf("MPA1-20270103.rtcm3")));
    const QByteArray hour22 = Chunk(3, 100);
    recorder.Feed(hour22);
    SetTime(At(2027, 1, 4, 23, 0));
    recorder.Feed(Chunk(4, 10));
    // 100 bytes in hour 22 and 10 in hour 23; the second chunk is what brings on the rotation, and
    // with it the removal.
    ASSERT_TRUE(WaitForWritten(recorder, 110));
    recorder.Close();

    // 300 bytes at the rotation: the day file goes, the oldest by its name.
    EXPECT_EQ(FolderEntries(),
              (QStringList{QStringLiteral("MPA1-20270101-00.rtcm3.bak"), QStringLiteral("MPA1-20270101.txt"),
                           QStringLiteral("MPA1-20270102-00.rtcm3"), QStringLiteral("MPA1-20270104-10.rtcm3"),
                           QStringLiteral("MPA1-20270104-22.rtcm3"), QStringLiteral("MPA1-20270104-23.rtcm3"),
                           QStringLiteral("MPA2-20270101-00.rtcm3"), QStringLiteral("notes.txt")}));
    for (const QString& other : others) {
        EXPECT_TRUE(SameBytes(Contents(Folder() + u'/' + other), big)) << other.toStdString();
    }
    EXPECT_TRUE(SameBytes(Contents(PathOf("MPA1-20270104-22.rtcm3")), hour22));
}

TEST_F(RecorderTest, FolderLimitNeverRemovesTheFileBeingWritten)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ASSERT_TRUE(WriteFile(PathOf("MPA1-20270104-21.rtcm3"), Chunk(1, 100)));
    ASSERT_TRUE(WriteFile(PathOf("MPA1-20270104-22.rtcm3"), Chunk(2, 100)));
    outputs::RecorderSettings settings = Settings();
    // Less than either file alone. The file of hour 21 goes, but the current one stays although
    // its 100 bytes still exceed the limit.
    settings.folderLimit = 50;
    outputs::Recorder recorder(settings);
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    // Checked with no wait: the limit has been applied by the time Open returns.
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("MPA1-20270104-22.rtcm3")});
    recorder.Feed(Chunk(3, 10));
    ASSERT_TRUE(WaitForWritten(recorder, 10));
    EXPECT_EQ(recorder.Snapshot().fileSize, 110);
}

// An errno of a failing write and the problem the recorder should report for it.
struct DiskFullCase
{
    const char* name;
    int error;
    RecordingProblem problem;

    friend void PrintTo(const DiskFullCase& c, std::ostream* os) { *os << c.name; }
};

class RecorderDiskFull : public RecorderTest, public ::testing::WithParamInterface<DiskFullCase>
{
};

TEST_P(RecorderDiskFull, StopsTheRecordingAndLeavesTheFeederAlone)
{
    const DiskFullCase& c = GetParam();
    // Held at the first write, so that every chunk is fed while the recording goes on.
    SlowDisk disk(FullDisk(1000, c.error));
    outputs::Recorder recorder(Settings(), disk.Write());
    const ReleaseAtEnd release(disk);
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    // 30 chunks make 3000 bytes. The disk takes 1000, the held first chunk of 100 among them, and
    // the other 2000 must be counted as lost.
    const QByteArray fed = FeedBehindAHeldWrite(recorder, disk, 30);
    ASSERT_FALSE(fed.isEmpty());
    disk.Release();
    ASSERT_TRUE(WaitForState(recorder, RecorderState::Stopped));
    // Feeding goes on as before, and nothing more is written or counted.
    for (int i = 0; i < 1000; ++i) {
        // These 100000 bytes come after the stop, so `lost` must stay at what was fed before it.
        recorder.Feed(Chunk(i, 100));
    }
    const outputs::RecorderSnapshot snapshot = recorder.Snapshot();
    EXPECT_EQ(snapshot.fault.problem, c.problem);
    EXPECT_EQ(snapshot.fault.path, PathOf("MPA1-20270104-22.rtcm3"));
    EXPECT_EQ(snapshot.fault.error, c.error);
    EXPECT_EQ(snapshot.written, 1000);
    EXPECT_EQ(snapshot.lost, fed.size() - 1000);
    EXPECT_TRUE(SameBytes(Contents(snapshot.path), fed.left(1000)));
    recorder.Close();
    // Close does not turn Stopped into Closed, so a recording that failed can still be told from
    // one that ended well.
    EXPECT_EQ(recorder.Snapshot().state, RecorderState::Stopped);
}

// Running out of space, quota or allowed file size all count as a full disk; another error is a
// failed write.
INSTANTIATE_TEST_SUITE_P(Cases, RecorderDiskFull,
                         ::testing::Values(DiskFullCase{"NoSpace", ENOSPC, RecordingProblem::DiskFull},
                                           DiskFullCase{"Quota", EDQUOT, RecordingProblem::DiskFull},
                                           DiskFullCase{"FileTooLarge", EFBIG, RecordingProblem::DiskFull},
                                           DiskFullCase{"InputOutput", EIO, RecordingProblem::WriteFailed}),
                         test::CaseName());

TEST_F(RecorderTest, DiskFullIsSaidWithTheFile)
{
    const outputs::RecordingFault full{RecordingProblem::DiskFull,
                                       QStringLiteral("/data/rec/MPA1-20270104-22.rtcm3"), ENOSPC};
    EXPECT_EQ(outputs::StoppedText(full),
              QStringLiteral("Recording stopped: the disk is full (/data/rec/MPA1-20270104-22.rtcm3)"));
}

TEST_F(RecorderTest, FileSizeLimitOfTheSystemStopsTheRecording)
{
    outputs::Recorder recorder(Settings());
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    // Set after Open, so that the limit is met by a write: the first 300 of the 1000 bytes reach
    // the file and the other 700 are lost.
    const test::FileSizeLimit limit(300);
    recorder.Feed(Chunk(1, 1000));
    ASSERT_TRUE(WaitForState(recorder, RecorderState::Stopped));
    const outputs::RecorderSnapshot snapshot = recorder.Snapshot();
    EXPECT_EQ(snapshot.fault.problem, RecordingProblem::DiskFull);
    EXPECT_EQ(snapshot.written, 300);
    EXPECT_EQ(snapshot.lost, 700);
}

TEST_F(RecorderTest, SlowDiskLosesWhatDoesNotFitAndNeverHoldsTheFeeder)
{
    SlowDisk disk;
    outputs::RecorderSettings settings = Settings();
    // Room for exactly ten chunks of 100 bytes. The chunk being written no longer takes up buffer
    // space, so eleven of the 31 are kept and twenty, 2000 bytes, are lost.
    settings.bufferLimit = 1000;
    outputs::Recorder recorder(settings, disk.Write());
    const ReleaseAtEnd release(disk);
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    disk.Hold();
    QByteArray kept = Chunk(0, 100);
    recorder.Feed(kept);
    ASSERT_TRUE(disk.WaitForWrites(1));
    // The first chunk is being written; ten wait in the buffer, the other twenty do not fit.
    for (int i = 1; i <= 30; ++i) {
        recorder.Feed(Chunk(i, 100));
        if (i <= 10) {
            kept += Chunk(i, 100);
        }
    }
    // Read while the disk is still held: all 30 Feeds returned without waiting for it, and losing
    // chunks does not stop the recording.
    EXPECT_EQ(recorder.Snapshot().lost, 2000);
    EXPECT_EQ(recorder.Snapshot().state, RecorderState::Recording);
    disk.Release();
    ASSERT_TRUE(WaitForWritten(recorder, kept.size()));
    recorder.Close();
    EXPECT_TRUE(SameBytes(Contents(PathOf("MPA1-20270104-22.rtcm3")), kept));
    EXPECT_EQ(recorder.Snapshot().lost, 2000);
}

// The chunks that come while the thread gathers go to the disk in one write: when half the buffer
// waits, and at the close, without waiting out the gather time.
TEST_F(RecorderTest, GathersChunksIntoOneWriteUntilHalfTheBufferWaits)
{
    std::atomic<int> writes{0};
    outputs::RecorderSettings settings = Settings();
    // Far longer than the test, so a write can come only from the filling buffer or from Close.
    settings.gather = std::chrono::hours(1);
    settings.bufferLimit = 1000;
    outputs::Recorder recorder(settings, [&writes](int fd, const void* data, size_t size) {
        // Counted on the recorder's thread and read on the test's, hence the atomic.
        ++writes;
        return ::write(fd, data, size);
    });
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    QByteArray fed;
    for (int i = 0; i < 5; ++i) {
        fed += Chunk(i, 100);
        recorder.Feed(Chunk(i, 100));
    }
    // Five chunks are 500 bytes, half of the limit of 1000, which sets off the first write.
    ASSERT_TRUE(WaitForWritten(recorder, 500));
    EXPECT_EQ(writes.load(), 1);
    for (int i = 5; i < 7; ++i) {
        fed += Chunk(i, 100);
        recorder.Feed(Chunk(i, 100));
    }
    // The last two chunks, 200 bytes, are below half the buffer and wait until Close writes them,
    // as the second write.
    recorder.Close();
    EXPECT_EQ(writes.load(), 2);
    QFile file(PathOf("MPA1-20270104-22.rtcm3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fed);
}

TEST_F(RecorderTest, CloseWritesWhatIsQueued)
{
    SlowDisk disk;
    outputs::Recorder recorder(Settings(), disk.Write());
    const ReleaseAtEnd release(disk);
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    const QByteArray fed = FeedBehindAHeldWrite(recorder, disk, 50);
    ASSERT_FALSE(fed.isEmpty());
    // Close waits for the held write, so it runs on a thread of its own while this one releases
    // the disk. Called here before Release, it would not return.
    std::thread closer([&] { recorder.Close(); });
    disk.Release();
    closer.join();
    EXPECT_TRUE(SameBytes(Contents(PathOf("MPA1-20270104-22.rtcm3")), fed));
    EXPECT_EQ(recorder.Snapshot().written, fed.size());
    EXPECT_EQ(recorder.Snapshot().state, RecorderState::Closed);
}

TEST_F(RecorderTest, DestructorWritesWhatIsQueued)
{
    QByteArray fed;
    {
        outputs::Recorder recorder(Settings());
        ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
        for (int i = 0; i < 500; ++i) {
            recorder.Feed(Chunk(i, 200));
            fed += Chunk(i, 200);
        }
    }
    // No wait is needed: the destructor at the end of the inner scope returns only when the queued
    // bytes are in the file.
    EXPECT_TRUE(SameBytes(Contents(PathOf("MPA1-20270104-22.rtcm3")), fed));
}

// What stands where a recording file goes, and whether the recorder meets it at Open or at a
// rotation.
struct InTheWayCase
{
    const char* name;
    // Puts something at `path`; `outside` is a file beyond the folder that a link may point to.
    void (*place)(const QString& path, const QString& outside);
    // Picks the name to block: the file of hour 22, which Open needs, or that of hour 23, which is
    // needed only once the clock moves.
    bool atOpen;
    RecordingProblem problem;

    friend void PrintTo(const InTheWayCase& c, std::ostream* os) { *os << c.name; }
};

void LinkToOutside(const QString& path, const QString& outside)
{
    ASSERT_TRUE(WriteFile(outside, QByteArrayLiteral("keep")));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()), 0);
}

// `outside` is not made, so the link dangles. Opening it with creation would make the target,
// which the test detects by the file's existence.
void LinkToNothing(const QString& path, const QString& outside)
{
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()), 0);
}

// A plain open of a FIFO for writing blocks until there is a reader, so a recorder that did not
// look first would hang here.
void Fifo(const QString& path, const QString&)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void Directory(const QString& path, const QString&)
{
    ASSERT_TRUE(QDir().mkdir(path));
}

class RecorderFileInTheWay : public RecorderTest, public ::testing::WithParamInterface<InTheWayCase>
{
};

TEST_P(RecorderFileInTheWay, IsRefusedAndNotWrittenThrough)
{
    const InTheWayCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const QString outside = m_directory.filePath(QStringLiteral("outside"));
    const QString path = PathOf(c.atOpen ? "MPA1-20270104-22.rtcm3" : "MPA1-20270104-23.rtcm3");
    c.place(path, outside);
    // Taken after the obstacle is placed: "keep" where a link has a real target, otherwise empty
    // because there is no such file.
    const QByteArray outsideBefore = Contents(outside);

    outputs::Recorder recorder(Settings());
    const outputs::RecordingFault opened = recorder.Open();
    if (c.atOpen) {
        EXPECT_EQ(opened.problem, c.problem);
        EXPECT_EQ(opened.path, path);
        EXPECT_EQ(recorder.Snapshot().state, RecorderState::NotStarted);
        // Feed and Close must be harmless after an Open that failed.
        recorder.Feed(Chunk(1, 100));
    } else {
        ASSERT_EQ(opened.problem, RecordingProblem::None);
        recorder.Feed(Chunk(1, 100));
        SetTime(At(2027, 1, 4, 23));
        recorder.Feed(Chunk(2, 100));
        ASSERT_TRUE(WaitForState(recorder, RecorderState::Stopped));
        const outputs::RecorderSnapshot snapshot = recorder.Snapshot();
        EXPECT_EQ(snapshot.fault.problem, c.problem);
        EXPECT_EQ(snapshot.fault.path, path);
        // The first chunk went to the file of hour 22; the second had no file to go to and counts
        // as lost.
        EXPECT_EQ(snapshot.written, 100);
        EXPECT_EQ(snapshot.lost, 100);
    }
    recorder.Close();
    EXPECT_EQ(Contents(outside), outsideBefore);
    // A non-empty content before means that the file existed, so this also catches a target
    // created through the dangling link.
    EXPECT_EQ(QFile::exists(outside), !outsideBefore.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecorderFileInTheWay,
    ::testing::Values(InTheWayCase{"LinkAtOpen", &LinkToOutside, true, RecordingProblem::Link},
                      InTheWayCase{"LinkAtRotation", &LinkToOutside, false, RecordingProblem::Link},
                      InTheWayCase{"DanglingLinkAtRotation", &LinkToNothing, false, RecordingProblem::Link},
                      InTheWayCase{"FifoAtOpen", &Fifo, true, RecordingProblem::NotPlainFile},
                      InTheWayCase{"FifoAtRotation", &Fifo, false, RecordingProblem::NotPlainFile},
                      InTheWayCase{"DirectoryAtRotation", &Directory, false, RecordingProblem::NotPlainFile}),
    test::CaseName());

TEST_F(RecorderTest, LinkIsSaidAsNotFollowed)
{
    const outputs::RecordingFault link{RecordingProblem::Link, QStringLiteral("/rec/MPA1-20270104-22.rtcm3"),
                                       0};
    EXPECT_EQ(outputs::NotStartedText(link),
              QStringLiteral(
                  "Recording not started: /rec/MPA1-20270104-22.rtcm3 is a link, which is not followed"));
}

TEST_F(RecorderTest, MountPointWithSlashesStaysInTheFolder)
{
    outputs::RecorderSettings settings = Settings();
    // Each slash becomes an underscore, giving ".._.._escape_x", and the leading dot becomes one
    // too, which gives "_._.._escape_x".
    settings.mountPoint = QStringLiteral("../../escape/x");
    outputs::Recorder recorder(settings);
    ASSERT_EQ(recorder.Open().problem, RecordingProblem::None);
    recorder.Feed(Chunk(1, 100));
    ASSERT_TRUE(WaitForWritten(recorder, 100));
    recorder.Close();
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("_._.._escape_x-20270104-22.rtcm3")});
    // Nothing else may appear beside the recording folder either.
    EXPECT_EQ(QDir(m_directory.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("recordings")});
}

struct FolderCase
{
    const char* name;
    // Gives the folder to record in, within `directory`.
    QString (*prepare)(const QString& directory);
    RecordingProblem problem;
    const char* faultAt; // in the folder: "" for the folder itself
    const char* text;    // how the text begins, %1 the fault's path

    friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }
};

// None of the three levels exists, so Open has to make the whole path.
QString MissingFolders(const QString& directory)
{
    return directory + QStringLiteral("/a/b/c");
}

// A plain file stands where a parent folder is needed, so the folder cannot be made. The helpers
// here use EXPECT because ASSERT works only in functions that return void.
QString FolderUnderAFile(const QString& directory)
{
    EXPECT_TRUE(WriteFile(directory + QStringLiteral("/file"), "x"));
    return directory + QStringLiteral("/file/recordings");
}

QString ReadOnlyFolder(const QString& directory)
{
    const QString folder = directory + QStringLiteral("/read-only");
    EXPECT_TRUE(QDir().mkdir(folder));
    // Read and search without write: the folder can be entered, but no file can be made in it.
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    return folder;
}

QString ReadOnlyFileOfTheHour(const QString& directory)
{
    const QString folder = directory + QStringLiteral("/open");
    EXPECT_TRUE(QDir().mkdir(folder));
    // The folder is open to everyone and only the file of the hour is read-only, so the fault must
    // lie with the file. The mode is set after the file's bytes are written, as it would prevent
    // that.
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString file = folder + QStringLiteral("/MPA1-20270104-22.rtcm3");
    EXPECT_TRUE(WriteFile(file, "old"));
    EXPECT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    return folder;
}

class RecorderFolder : public RecorderTest, public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(RecorderFolder, IsMadeOrFailsOpenWithItsText)
{
    const FolderCase& c = GetParam();
    outputs::RecorderSettings settings = Settings();
    settings.folder = c.prepare(m_directory.path());
    outputs::Recorder recorder(settings);
    outputs::RecordingFault opened;
    {
        // Root would write past the modes; the other user may make folders here.
        ASSERT_EQ(::chmod(QFile::encodeName(m_directory.path()).constData(), 0777), 0);
        // Only Open runs under the other user; the block ends before the checks, which look into
        // the folders with the test's own rights.
        const test::FileAccessAsNobody nobody;
        opened = recorder.Open();
    }
    EXPECT_EQ(opened.problem, c.problem);
    if (c.problem == RecordingProblem::None) {
        EXPECT_TRUE(QFile::exists(settings.folder + QStringLiteral("/MPA1-20270104-22.rtcm3")));
        return;
    }
    // An empty faultAt stands for the folder itself, otherwise it names a file in it.
    const QString path =
        *c.faultAt ? settings.folder + u'/' + QString::fromLatin1(c.faultAt) : settings.folder;
    EXPECT_EQ(opened.path, path);
    // Compared only up to the opening bracket, so the test does not depend on the wording of the
    // reason that follows.
    EXPECT_TRUE(outputs::NotStartedText(opened).startsWith(QString::fromUtf8(c.text).arg(path)))
        << outputs::NotStartedText(opened).toStdString();
    EXPECT_EQ(recorder.Snapshot().state, RecorderState::NotStarted);
}

// The text of the Missing case is never read, since the test returns early when Open succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecorderFolder,
    ::testing::Values(FolderCase{"Missing", &MissingFolders, RecordingProblem::None, "", ""},
                      FolderCase{"UnderAFile", &FolderUnderAFile, RecordingProblem::FolderNotMade, "",
                                 "Recording not started: the folder %1 cannot be made ("},
                      FolderCase{"ReadOnly", &ReadOnlyFolder, RecordingProblem::FolderNotWritable, "",
                                 "Recording not started: no file can be made in the folder %1 ("},
                      // The folder takes new files: the text names the file, not the folder.
                      FolderCase{"ReadOnlyFileOfTheHour", &ReadOnlyFileOfTheHour,
                                 RecordingProblem::WriteFailed, "MPA1-20270104-22.rtcm3",
                                 "Recording not started: %1 cannot be written ("}),
    test::CaseName());

} // namespace

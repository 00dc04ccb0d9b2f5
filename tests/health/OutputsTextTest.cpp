/*
 * Checks how the TCP server, the recording and UDP are described, both in the short part for the
 * health line and in the row for the details dialog. Each case turns on one output in a snapshot
 * that is otherwise off, then compares both texts from that same snapshot. The comparison is with
 * a list of exactly one entry, so an output that is off must add nothing. The last two tests cover
 * the ends of the range: no output at all, and all three in their fixed order.
 */
#include "health/OutputsText.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleOutputs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>

namespace health {

// Has to stand in the namespace of the type: GoogleTest finds it by argument-dependent lookup,
// also for the elements of a vector. In the unnamed namespace below it would not be found.
void PrintTo(const OutputLinePart& part, std::ostream* os)
{
    *os << static_cast<int>(part.state) << " " << part.text.toStdString();
}

void PrintTo(const DetailRow& row, std::ostream* os)
{
    *os << row.field.toStdString() << ": " << row.value.toStdString();
}

} // namespace health

namespace {

using health::DetailRow;
using health::OutputLinePart;
using outputs::OutputsSnapshot;
using outputs::OutputState;

// The expected rows repeat this path in full, so a change here must be made there as well.
const char kFile[] = "/srv/corrections/MPA1-20270104-22.rtcm3";

// Each case turns one output on; the line's part and the dialog's row tell of it.
struct OutputCase
{
    const char* name;
    std::function<void(OutputsSnapshot&)> turnOn;
    // The state expected of the line's part, not an input: `turnOn` sets the state in the snapshot
    // itself.
    OutputState state;
    const char* linePart;
    const char* field;
    const char* value;

    friend void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }
};

class OutputTextTest : public ::testing::TestWithParam<OutputCase>
{
};

TEST_P(OutputTextTest, LineAndDialogSayTheSame)
{
    OutputsSnapshot snapshot;
    GetParam().turnOn(snapshot);
    // Stops at a wrong line part, so the dialog's row is compared only once the line is right.
    ASSERT_EQ(health::OutputsLineParts(snapshot),
              (std::vector<OutputLinePart>{{GetParam().state, QString::fromUtf8(GetParam().linePart)}}));
    EXPECT_EQ(
        health::OutputsDetails(snapshot),
        (std::vector<DetailRow>{{QString::fromUtf8(GetParam().field), QString::fromUtf8(GetParam().value)}}));
}

void TcpServer(OutputsSnapshot& s, int32_t clients, int64_t dropped, int64_t bytes)
{
    s.tcpServer.state = OutputState::Running;
    // Filled by position: connected, dropped, sent, address. `dropped` and `bytes` have the same
    // type, so swapping them would still compile.
    s.tcpServer.counters = {clients, dropped, bytes, "127.0.0.1:2102"};
}

void Recording(OutputsSnapshot& s, int64_t fileSize, int64_t lost)
{
    // The output has a state and so has the recorder inside it. Both are set, as in a real
    // recording; the case before the first file sets only this one and expects "no file yet".
    s.recording.state = OutputState::Running;
    s.recording.snapshot.state = outputs::RecorderState::Recording;
    s.recording.snapshot.path = QString::fromUtf8(kFile);
    // The size shown is that of the file: 1234567 reads as 1.2 MB.
    s.recording.snapshot.fileSize = fileSize;
    s.recording.snapshot.lost = lost;
}

// The recorder's state chooses between "not started" and "stopped" in both texts; the fault gives
// the dialog its reason.
void RecordingFailed(OutputsSnapshot& s, outputs::RecorderState state, outputs::RecordingFault fault)
{
    s.recording.state = OutputState::Failed;
    s.recording.snapshot.state = state;
    s.recording.snapshot.fault = fault;
}

void Udp(OutputsSnapshot& s, int64_t datagrams, int64_t bytes, int64_t lost)
{
    s.udp.state = OutputState::Running;
    // Also by position, with three numbers of one type: datagrams, bytes, lost.
    s.udp.counters = {datagrams, bytes, lost};
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, OutputTextTest, ::testing::Values(
    OutputCase{"TcpServerWithoutClients", [](OutputsSnapshot& s) { TcpServer(s, 0, 0, 0); }, OutputState::Running,
               "TCP 0 clients", "TCP server", "127.0.0.1:2102 · 0 clients · 0 B sent"},
    OutputCase{"TcpServerWithOneClient", [](OutputsSnapshot& s) { TcpServer(s, 1, 0, 2500); }, OutputState::Running,
               "TCP 1 client", "TCP server", "127.0.0.1:2102 · 1 client · 2.5 kB sent"},
    OutputCase{"TcpServerThatDroppedAClient", [](OutputsSnapshot& s) { TcpServer(s, 3, 1, 1412000); },
               OutputState::Running, "TCP 3 clients (1 dropped)", "TCP server",
               "127.0.0.1:2102 · 3 clients · 1 dropped: too slow · 1.4 MB sent"},
    OutputCase{"TcpServerThatCannotListen", [](OutputsSnapshot& s) {
                   s.tcpServer.state = OutputState::Failed;
                   // The dialog shows the failure text whole, while the line has room only for
                   // "TCP failed". The next case has no such text, and the dialog then falls back
                   // to "failed".
                   s.tcpServer.failure = QStringLiteral("TCP server 127.0.0.1:2102 cannot listen: Address already in use");
               }, OutputState::Failed, "TCP failed", "TCP server",
               "TCP server 127.0.0.1:2102 cannot listen: Address already in use"},
    OutputCase{"TcpServerFailedWithoutAText", [](OutputsSnapshot& s) { s.tcpServer.state = OutputState::Failed; },
               OutputState::Failed, "TCP failed", "TCP server", "failed"},
    OutputCase{"RecordingAFile", [](OutputsSnapshot& s) { Recording(s, 1234567, 0); }, OutputState::Running,
               "recording 1.2 MB", "Recording", "/srv/corrections/MPA1-20270104-22.rtcm3 · 1.2 MB"},
    OutputCase{"RecordingThatLosesBytes", [](OutputsSnapshot& s) { Recording(s, 1234567, 40000); },
               OutputState::Running, "recording 1.2 MB (40 kB lost)", "Recording",
               "/srv/corrections/MPA1-20270104-22.rtcm3 · 1.2 MB · 40 kB lost"},
    OutputCase{"RecordingBeforeItsFirstFile", [](OutputsSnapshot& s) {
                   s.recording.state = OutputState::Running;
               }, OutputState::Running, "recording 0 B", "Recording", "no file yet"},
    OutputCase{"RecordingNotStarted", [](OutputsSnapshot& s) {
                   // A fault holds the problem, the path and the error number. For this problem
                   // the row adds the system's words for the number, here those of EACCES.
                   RecordingFailed(s, outputs::RecorderState::NotStarted,
                                   {outputs::RecordingProblem::FolderNotMade, QStringLiteral("/srv/corrections"), EACCES});
               }, OutputState::Failed, "recording not started", "Recording",
               "Recording not started: the folder /srv/corrections cannot be made (Permission denied)"},
    OutputCase{"RecordingStoppedByAFullDisk", [](OutputsSnapshot& s) {
                   // A full disk has a wording of its own, so the brackets hold the file and not
                   // the system's text for ENOSPC.
                   RecordingFailed(s, outputs::RecorderState::Stopped,
                                   {outputs::RecordingProblem::DiskFull, QString::fromUtf8(kFile), ENOSPC});
               }, OutputState::Failed, "recording stopped", "Recording",
               "Recording stopped: the disk is full (/srv/corrections/MPA1-20270104-22.rtcm3)"},
    OutputCase{"UdpWithOneDatagram", [](OutputsSnapshot& s) { Udp(s, 1, 120, 0); }, OutputState::Running,
               "UDP 120 B", "UDP", "1 datagram, 120 B sent"},
    OutputCase{"UdpSending", [](OutputsSnapshot& s) { Udp(s, 45, 45000, 0); }, OutputState::Running,
               "UDP 45 kB", "UDP", "45 datagrams, 45 kB sent"},
    OutputCase{"UdpLosingDatagrams", [](OutputsSnapshot& s) { Udp(s, 45, 45000, 2); }, OutputState::Running,
               "UDP 45 kB (2 lost)", "UDP", "45 datagrams, 45 kB sent · 2 lost"},
    OutputCase{"UdpDestinationNotFound", [](OutputsSnapshot& s) {
                   s.udp.state = OutputState::Failed;
                   s.udp.failure = QStringLiteral("UDP destination nowhere.test:5000 not found");
               }, OutputState::Failed, "UDP failed", "UDP", "UDP destination nowhere.test:5000 not found"}
), test::CaseName());
// clang-format on

TEST(OutputsTextTest, NothingOfOutputsThatAreOff)
{
    // An empty snapshot has all outputs off and must give empty lists, not rows that say so.
    EXPECT_EQ(health::OutputsLineParts({}), std::vector<OutputLinePart>());
    EXPECT_EQ(health::OutputsDetails({}), std::vector<DetailRow>());
}

TEST(OutputsTextTest, AllThreeInTheirOrder)
{
    OutputsSnapshot snapshot = test::SampleOutputs();
    // Only the state changes; the three clients of the sample remain in the counters. The failed
    // server must still show no counts, and must keep its place ahead of the two that run.
    snapshot.tcpServer.state = OutputState::Failed;
    EXPECT_EQ(health::OutputsLineParts(snapshot),
              (std::vector<OutputLinePart>{{OutputState::Failed, "TCP failed"},
                                           {OutputState::Running, "recording 1.2 MB"},
                                           {OutputState::Running, "UDP 45 kB"}}));
    const std::vector<DetailRow> rows = health::OutputsDetails(snapshot);
    // Must stop the test on a wrong count, since the next lines index the rows.
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].field, "TCP server");
    EXPECT_EQ(rows[1].field, "Recording");
    EXPECT_EQ(rows[2].field, "UDP");
}

} // namespace

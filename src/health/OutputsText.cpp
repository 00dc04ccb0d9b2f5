/*
 * Words the state of the TCP server, the recording and the UDP output at two lengths: a short part
 * for the health line and a fuller text for a detail row. Both public lists go through the outputs
 * in the same order and leave out those that are off. A failed output shows its failure in place
 * of its counters. Each short part carries its output's state, by which HealthLineText decides
 * what may be dropped when room is short.
 */
#include "health/OutputsText.h"

#include "health/HealthLine.h"
#include "outputs/RecordingFault.h"
#include "platform/FixedText.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace health {

namespace {

using outputs::OutputState;

const QString kSeparator = QStringLiteral(" · ");

// The dropped clients appear only once there are some: "TCP 3 clients", then "TCP 3 clients (1
// dropped)".
QString TcpLineText(const outputs::TcpServerView& tcp)
{
    if (tcp.state == OutputState::Failed) {
        return QStringLiteral("TCP failed");
    }
    QString text = QStringLiteral("TCP ") + CountText(tcp.counters.clientsConnected, "client", "clients");
    if (tcp.counters.clientsDropped > 0) {
        text += QStringLiteral(" (%1 dropped)").arg(tcp.counters.clientsDropped);
    }
    return text;
}

QString RecordingLineText(const outputs::RecordingView& recording)
{
    // A failure before the recorder started and one after it read differently, since only the
    // second can have left something recorded.
    if (recording.state == OutputState::Failed) {
        return recording.snapshot.state == outputs::RecorderState::NotStarted
                   ? QStringLiteral("recording not started")
                   : QStringLiteral("recording stopped");
    }
    QString text = QStringLiteral("recording ") + SizeText(recording.snapshot.fileSize);
    if (recording.snapshot.lost > 0) {
        // The loss here is an amount of bytes and so goes through SizeText, unlike UDP's, which is
        // a plain count of datagrams.
        text += QStringLiteral(" (%1 lost)").arg(SizeText(recording.snapshot.lost));
    }
    return text;
}

QString UdpLineText(const outputs::UdpView& udp)
{
    if (udp.state == OutputState::Failed) {
        return QStringLiteral("UDP failed");
    }
    QString text = QStringLiteral("UDP ") + SizeText(udp.counters.bytesSent);
    if (udp.counters.datagramsLost > 0) {
        text += QStringLiteral(" (%1 lost)").arg(udp.counters.datagramsLost);
    }
    return text;
}

// A failure that came without a text of its own still says that the output failed.
QString FailureText(const QString& failure)
{
    return failure.isEmpty() ? QStringLiteral("failed") : failure;
}

QString TcpDetail(const outputs::TcpServerView& tcp)
{
    // The counters are left out on failure, so the reason stands alone in the row.
    if (tcp.state == OutputState::Failed) {
        return FailureText(tcp.failure);
    }
    QStringList parts;
    // Without an address the row begins with the client count, so that no separator stands in
    // front of it.
    if (!tcp.counters.address.isEmpty()) {
        parts.append(QString::fromLatin1(tcp.counters.address));
    }
    parts.append(CountText(tcp.counters.clientsConnected, "client", "clients"));
    if (tcp.counters.clientsDropped > 0) {
        parts.append(QStringLiteral("%1 dropped: too slow").arg(tcp.counters.clientsDropped));
    }
    parts.append(SizeText(tcp.counters.bytesSent) + QStringLiteral(" sent"));
    return parts.join(kSeparator);
}

QString RecordingDetail(const outputs::RecordingView& recording)
{
    const outputs::RecorderSnapshot& snapshot = recording.snapshot;
    // The reason is worded from the recorder's fault, by one function for a recording that never
    // started and another for one that stopped. The path and the size are not shown then.
    if (recording.state == OutputState::Failed) {
        return snapshot.state == outputs::RecorderState::NotStarted ? outputs::NotStartedText(snapshot.fault)
                                                                    : outputs::StoppedText(snapshot.fault);
    }
    // The recording is on but has no path to name, so a size would say nothing.
    if (snapshot.path.isEmpty()) {
        return QStringLiteral("no file yet");
    }
    QStringList parts{snapshot.path, SizeText(snapshot.fileSize)};
    if (snapshot.lost > 0) {
        parts.append(SizeText(snapshot.lost) + QStringLiteral(" lost"));
    }
    return parts.join(kSeparator);
}

QString UdpDetail(const outputs::UdpView& udp)
{
    if (udp.state == OutputState::Failed) {
        return FailureText(udp.failure);
    }
    // Both values are put in by one call, which fills the two places in a single pass: "12
    // datagrams, 45 kB sent".
    QString text = QStringLiteral("%1, %2 sent")
                       .arg(CountText(udp.counters.datagramsSent, "datagram", "datagrams"),
                            SizeText(udp.counters.bytesSent));
    if (udp.counters.datagramsLost > 0) {
        text += kSeparator + QStringLiteral("%1 lost").arg(udp.counters.datagramsLost);
    }
    return text;
}

} // namespace

// The order matters: HealthLineText drops running outputs from the end, so UDP goes before the
// recording and the recording before TCP. An empty list means that all three are off.
std::vector<OutputLinePart> OutputsLineParts(const outputs::OutputsSnapshot& snapshot)
{
    std::vector<OutputLinePart> parts;
    if (snapshot.tcpServer.state != OutputState::Off) {
        parts.push_back({snapshot.tcpServer.state, TcpLineText(snapshot.tcpServer)});
    }
    if (snapshot.recording.state != OutputState::Off) {
        parts.push_back({snapshot.recording.state, RecordingLineText(snapshot.recording)});
    }
    if (snapshot.udp.state != OutputState::Off) {
        parts.push_back({snapshot.udp.state, UdpLineText(snapshot.udp)});
    }
    return parts;
}

// Rows keep the order of the line's parts, but nothing is dropped here for want of room.
std::vector<DetailRow> OutputsDetails(const outputs::OutputsSnapshot& snapshot)
{
    std::vector<DetailRow> rows;
    if (snapshot.tcpServer.state != OutputState::Off) {
        rows.push_back({QStringLiteral("TCP server"), TcpDetail(snapshot.tcpServer)});
    }
    if (snapshot.recording.state != OutputState::Off) {
        rows.push_back({QStringLiteral("Recording"), RecordingDetail(snapshot.recording)});
    }
    if (snapshot.udp.state != OutputState::Off) {
        rows.push_back({QStringLiteral("UDP"), UdpDetail(snapshot.udp)});
    }
    return rows;
}

QString SizeText(int64_t bytes)
{
    // Whole bytes need no decimals: 999 gives "999 B", and a negative count shows as "0 B".
    if (bytes < 1000) {
        return QStringLiteral("%1 B").arg(std::max<int64_t>(0, bytes));
    }
    static const std::array<const char*, 5> kUnits{"kB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000;
    // Indexes kUnits and starts at kB, which is why the value has already been divided by 1000
    // once. The loop's bound keeps the index inside the array, so the largest sizes stay in PB
    // with four digits.
    size_t unit = 0;
    // Rounding may carry a value to the next unit: 999 999 bytes are "1.0 MB", not "1000 kB".
    while (std::round(value) >= 1000 && unit + 1 < kUnits.size()) {
        value /= 1000;
        ++unit;
    }
    // One decimal below ten, none from there on, judged after rounding to tenths: 9 940 bytes give
    // "9.9 kB", while 9 960 round to 10.0 and give "10 kB".
    const int decimals = std::round(value * 10) < 100 ? 1 : 0;
    return platform::FixedText(value, decimals) + QLatin1Char(' ') + QLatin1StringView(kUnits[unit]);
}

} // namespace health

/*
 * Turns the settings into one request for the outputs, and opens nothing itself. The server and
 * the recording are each filled in only when their setting is given, while the UDP destination is
 * passed on as it stands, even when empty.
 */
#include "OutputsRequest.h"

#include "settings/OutputSettings.h"

namespace {

outputs::RecordingRotation RotationOf(RecordRotation rotation)
{
    return rotation == RecordRotation::Day ? outputs::RecordingRotation::Daily
                                           : outputs::RecordingRotation::Hourly;
}

} // namespace

OutputsRequest OutputsRequestOf(const SettingsValues& values, const QString& mountPoint,
                                const OutputLimits& limits)
{
    OutputsRequest request;
    if (const std::optional<ListenAddress> listen = ReadTcpServerSetting(values.tcpServer)) {
        request.tcpServer =
            outputs::TcpServerSettings{listen->address.toLatin1(), listen->port, limits.clientBufferLimit};
    } else if (!values.tcpServer.isEmpty()) {
        // A text that is set but does not read as an address leaves tcpServer unset and carries
        // the reason instead; the recording and the UDP destination are still filled in.
        request.tcpServerRefused = QStringLiteral("TCP server %1 not started: %2")
                                       .arg(values.tcpServer, TcpServerFault(values.tcpServer));
    }
    if (!values.recordFolder.isEmpty()) {
        outputs::RecorderSettings recording;
        recording.folder = values.recordFolder;
        recording.mountPoint = mountPoint;
        recording.rotation = RotationOf(values.recordRotation);
        // Widened before the multiplication, so that the product is computed in 64 bits.
        recording.folderLimit = static_cast<qint64>(values.recordLimitMb) * kRecordLimitUnit;
        recording.bufferLimit = limits.recordingBufferLimit;
        recording.clock = limits.clock;
        request.recording = std::move(recording);
        request.recordingWrite = limits.write;
    }
    request.udpDestination = values.udpDestination;
    return request;
}

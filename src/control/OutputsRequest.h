#pragma once

#include "outputs/RecorderSettings.h"
#include "outputs/TcpServer.h"
#include "settings/SettingsValues.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <unistd.h>

// The limits of the outputs beside the port that a test shortens or replaces: the buffers that a
// slow client or a slow disk may fill, the recording's clock and its writes.
struct OutputLimits
{
    size_t clientBufferLimit = outputs::kDefaultClientBufferLimit;
    qsizetype recordingBufferLimit = outputs::RecorderSettings().bufferLimit;
    outputs::RecordingClock clock = [] { return std::chrono::system_clock::now(); };
    outputs::RecordingWrite write = &::write;
};

// A megabyte of the record limit, as disks count it.
inline constexpr qint64 kRecordLimitUnit = 1000 * 1000;

// What a run asks of the outputs beside the port, read from the settings when it starts.
struct OutputsRequest
{
    std::optional<outputs::TcpServerSettings> tcpServer;
    // The TCP server's text that does not read as one: said, and no server is opened.
    QString tcpServerRefused;
    std::optional<outputs::RecorderSettings> recording;
    outputs::RecordingWrite recordingWrite;
    QString udpDestination; // "host:port"; empty for none

    bool Any() const
    {
        return tcpServer || !tcpServerRefused.isEmpty() || recording || !udpDestination.isEmpty();
    }
};

// The request of `values` for a run of `mountPoint`.
OutputsRequest OutputsRequestOf(const SettingsValues& values, const QString& mountPoint,
                                const OutputLimits& limits);

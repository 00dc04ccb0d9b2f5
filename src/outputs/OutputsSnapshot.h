#pragma once

#include "outputs/RecorderSnapshot.h"
#include "outputs/TcpServer.h"
#include "outputs/UdpSender.h"

#include <QString>

#include <optional>

namespace outputs {

// Where an output stands in a run.
enum class OutputState
{
    Off,     // not asked for
    Running, // open and fed
    Failed,  // asked for, but it could not be opened (`failure` says why), or it stopped
};

struct TcpServerView
{
    OutputState state = OutputState::Off;
    TcpServerCounters counters;
    QString failure;
};

struct RecordingView
{
    OutputState state = OutputState::Off;
    RecorderSnapshot snapshot; // its fault and the texts of RecordingFault.h say why it failed
};

struct UdpView
{
    OutputState state = OutputState::Off;
    QString destination; // as the settings give it: "HOST:PORT"
    UdpCounters counters;
    QString failure;
};

// The outputs beside the receiver's port at one moment, for the health line and the Stream dialog.
struct OutputsSnapshot
{
    TcpServerView tcpServer;
    RecordingView recording;
    UdpView udp;

    bool Any() const
    {
        return tcpServer.state != OutputState::Off || recording.state != OutputState::Off ||
               udp.state != OutputState::Off;
    }
};

} // namespace outputs

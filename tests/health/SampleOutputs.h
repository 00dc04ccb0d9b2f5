#pragma once

#include "outputs/OutputsSnapshot.h"

namespace test {

// The three outputs a while into a run: three clients on the TCP server and one dropped, an hour's
// file of 1.2 MB, and 45 kB sent by UDP.
inline outputs::OutputsSnapshot SampleOutputs()
{
    outputs::OutputsSnapshot s;
    s.tcpServer.state = outputs::OutputState::Running;
    s.tcpServer.counters.address = "127.0.0.1:2102";
    s.tcpServer.counters.clientsConnected = 3;
    s.tcpServer.counters.clientsDropped = 1;
    s.tcpServer.counters.bytesSent = 1412000;

    s.recording.state = outputs::OutputState::Running;
    s.recording.snapshot.state = outputs::RecorderState::Recording;
    s.recording.snapshot.path = QStringLiteral("/srv/corrections/MPA1-20270104-22.rtcm3");
    s.recording.snapshot.fileSize = 1234567;
    s.recording.snapshot.written = 456789;

    s.udp.state = outputs::OutputState::Running;
    s.udp.counters.datagramsSent = 45;
    s.udp.counters.bytesSent = 45000;
    return s;
}

} // namespace test

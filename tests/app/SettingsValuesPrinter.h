/*
 * Prints a SettingsValues as one line of names and values in braces, for the messages of failed
 * comparisons. GoogleTest finds the function through the type of its argument, so a test that
 * compares these values needs this header included. Of the unread credential only the size is
 * shown, not its bytes.
 */
#pragma once

#include "settings/OutputSettings.h"
#include "settings/SettingsFile.h"

#include <ostream>

// Lets GoogleTest show the values by name in its failure messages.
inline void PrintTo(const SettingsValues& v, std::ostream* out)
{
    // The quotes make an empty text, or a blank at either end, visible in the message.
    const auto q = [](const QString& text) { return '"' + text.toStdString() + '"'; };
    *out << "{hostPort " << q(v.hostPort) << ", userPassword " << q(v.userPassword) << ", attempts "
         << v.attempts << ", seconds " << v.seconds << ", output " << v.output << ", port " << q(v.portText)
         << ", baud " << q(v.baudText) << ", dataBits " << q(v.dataBitsText) << ", parity " << q(v.parityText)
         << ", stopBits " << q(v.stopBitsText) << ", mountPoint " << q(v.mountPoint) << ", network "
         << q(v.network) << ", ggaInterval " << v.ggaInterval << ", fixed " << q(v.fixedLatitude) << ' '
         << q(v.fixedLongitude) << ' ' << q(v.fixedHeight) << ", protocol "
         << q(NtripProtocolText(v.protocol)) << ", tcpServer " << q(v.tcpServer) << ", recordFolder "
         << q(v.recordFolder) << ", recordRotation " << q(RecordRotationText(v.recordRotation))
         << ", recordLimitMb " << v.recordLimitMb << ", udp " << q(v.udpDestination) << ", unreadCredential "
         << v.unreadCredential.size() << " bytes}";
}

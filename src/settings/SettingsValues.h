#pragma once

#include "nmea/GgaIntervals.h"
#include "ntrip/NtripProtocol.h"
#include "settings/OutputSettings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The twelve values of Corvane.ini's 16 lines, the position settings of its "[Position]" section,
// the protocol of its "[Caster]" section, the outputs of its "[Outputs]" section, and the stored
// credential that the reader could not open.
// Fresh values are the controller's construction values.
struct SettingsValues
{
    QString hostPort;
    QString userPassword; // the plain user-ID:password pair; the file holds it protected
    int32_t attempts = 0;
    int32_t seconds = 0; // the file's signed decimal; the controller keeps it unsigned
    int32_t output = -1;
    QString portText;
    QString baudText;
    QString dataBitsText;
    QString parityText;
    QString stopBitsText;
    QString mountPoint;
    QString network;
    // How often the position goes to the caster again, in seconds; 0 sends it once.
    int32_t ggaInterval = nmea::kDefaultGgaInterval;
    // The fixed position as typed; all three empty is none.
    QString fixedLatitude{};
    QString fixedLongitude{};
    QString fixedHeight{};
    // Where the receiver was last seen, as "latitude,longitude,height"; empty when never.
    QString lastPosition{};
    // The caster's protocol: "Protocol=" of the section [Caster], after the 16 lines.
    NtripProtocol protocol = NtripProtocol::Ntrip1;
    // The outputs beside the receiver's port, each off while its text is empty: "[Outputs]", after
    // "[Caster]". ReadTcpServerSetting and ReadUdpSetting give where the stream goes.
    QString tcpServer{};    // "[ADDR:]PORT"
    QString recordFolder{}; // an absolute path
    RecordRotation recordRotation = RecordRotation::Hour;
    int32_t recordLimitMb = 0; // the folder's size limit; 0 for none
    QString udpDestination{};  // "HOST:PORT"
    // The "Password=" value as read when no key here opened it (a key that is refused or lost may
    // be mended). userPassword is then empty, and while it stays so the writer writes this back.
    QByteArray unreadCredential{};

    bool operator==(const SettingsValues&) const = default;
};

#pragma once

#include "nmea/FixedPosition.h"
#include "ntrip/NtripProtocol.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// What a run asks for, fixed by Start before its first message is posted. The workers read it
// and never write it, so it needs no lock: each message hands its handler the run's own copy.
struct RunParameters
{
    // The caster text's host as typed, an IPv6 address without brackets: looked up at each
    // connection attempt unless it is an address; NTRIP 2.0's Host line, TLS's name check.
    QString host;
    int32_t port = 0;       // the caster's port
    QByteArray mountPoint;  // as the source table has it, or as typed in UTF-8; empty: the source table
    bool needsNmea = false; // the stream wants the rover's position first
    QString userPassword;   // the user-ID:password pair for the Authorization line
    int32_t attempts = 0;   // the attempts setting; attempts left equal to it mark the first attempt
    int32_t output = -1;    // 0 serial port, 1 none, anything else: no output chosen
    // How often the position goes to the caster again while the stream runs, in seconds; 0: once.
    int32_t resendSeconds = 10;
    // Typed in Settings: the position to send in place of the receiver's.
    std::optional<nmea::FixedPosition> fixedPosition;
    NtripProtocol protocol = NtripProtocol::Ntrip1;
};

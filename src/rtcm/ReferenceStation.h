#pragma once

#include "rtcm/Geodesy.h"

#include <QByteArrayView>

#include <optional>

namespace rtcm {

// The reference station of a stream, as its 1005 or 1006 message gives it.
struct ReferenceStation
{
    int messageType = 0;                 // 1005 or 1006
    int id = 0;                          // 0 to 4095
    Ecef position;                       // the antenna reference point
    std::optional<double> antennaHeight; // metres, 1006 only

    // False for a point far inside the Earth, such as (0, 0, 0), which stations send when their
    // position was never set up: no antenna stands there.
    bool PositionKnown() const;

    bool operator==(const ReferenceStation&) const = default;
};

// The station of a 1005 or 1006 message's payload (the frame's bytes between its length and its
// CRC); nullopt for any other type and for a payload too short for its fields.
std::optional<ReferenceStation> DecodeReferenceStation(QByteArrayView payload);

} // namespace rtcm

#pragma once

#include <QString>

namespace rtcm {

// What a message of `type` carries, for the people who read the stream's table: "station" (1005),
// "station, antenna height" (1006), "GPS MSM7" (1077), "GPS L1/L2 RTK" (1004), "GLONASS ephemeris"
// (1020), "SSR GPS orbit" (1057), "proprietary" (4001 to 4095), ...; empty for a number that no
// standard gives a message.
QString MessageTypeText(int type);

} // namespace rtcm

#pragma once

#include "nmea/Constellations.h"
#include "nmea/NmeaSentence.h"

namespace nmea {

// The systems whose satellites a GSA sentence lists as used in the fix; none when it says there is
// no fix or lists no satellite. The system is the one its system ID names (NMEA 4.10 on), the field
// after the VDOP; without one (older receivers), the talker's; for "GN" without one, the NMEA 0183
// satellite numbers tell GPS (1 to 32) and GLONASS (65 to 96). `gsa` must be a GSA sentence.
Constellations GsaSystems(const NmeaSentence& gsa);

} // namespace nmea

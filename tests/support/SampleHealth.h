#pragma once

#include "health/HealthSnapshot.h"

namespace test {

// A run as a user sees it a few minutes in: a receiver with an RTK fix 12.3 km from station 2345,
// whose stream carries its station, GPS and GLONASS observations and biases.
inline health::HealthSnapshot SampleHealth()
{
    health::HealthSnapshot s;
    s.running = true;

    s.receiverExpected = true;
    nmea::GgaFix fix;
    fix.quality = 4;
    fix.satellites = 14;
    fix.hdop = 0.7;
    fix.correctionAge = 1.0;
    fix.stationId = 2345;
    fix.latitude = 48.0371826;
    fix.longitude = 11.6457321;
    fix.height = 597.412;
    s.fix = fix;
    s.fixAgeSeconds = 0.4;
    s.sentences = 312;
    s.badSentences = 1;

    s.needsPosition = true;
    s.resendSeconds = 10;
    s.positionSentAgoSeconds = 3.6;

    s.bytes = 215040;
    s.bytesPerSecond = 1190;
    s.firstByteAgoSeconds = 181.3;
    s.lastByteAgoSeconds = 0.2;
    s.format = rtcm::StreamFormat::Rtcm3;
    s.goodFrames = 1488;
    s.badFrames = 0;
    s.bytesOutsideFrames = 0;
    s.lastGoodFrameAgoSeconds = 0.4;
    s.types = {
        {1005, 18, 0.1, 4.6},  {1033, 18, 0.1, 4.6}, {1077, 180, 1.0, 0.4},
        {1087, 180, 1.0, 0.4}, {1230, 18, 0.1, 4.6},
    };
    s.station = rtcm::ReferenceStation{1005, 2345, {4177520.1234, 855031.5678, 4728105.9012}, std::nullopt};
    s.stationGeodetic = rtcm::Geodetic{48.1486217, 11.5679925, 563.218};
    s.baselineMetres = 12304;
    return s;
}

} // namespace test

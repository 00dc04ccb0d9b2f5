#pragma once

#include "nmea/FixedPosition.h"
#include "nmea/GgaSentence.h"
#include "outputs/OutputsSnapshot.h"
#include "rtcm/FrameScanner.h"
#include "rtcm/Geodesy.h"
#include "rtcm/ReferenceStation.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace health {

// One message type of the stream, for the Stream dialog's table.
struct MessageTypeRow
{
    int type = 0;
    int64_t count = 0;
    std::optional<double> perSecond; // over the last minute; none for a type seen once
    double lastSeenAgoSeconds = 0;

    bool operator==(const MessageTypeRow&) const = default;
};

// What a run knows at one moment of the receiver, of the position sent to the caster, of the
// stream and of the outputs beside the receiver's port: a plain value that the window's line, the Stream
// dialog and a front end without a window read alike.
struct HealthSnapshot
{
    bool running = false; // a stream is being relayed or counted

    // The receiver.
    bool receiverExpected = false;   // the output is a port, where a receiver may talk
    std::optional<nmea::GgaFix> fix; // the latest valid GGA
    // The systems that the fix uses, as the receiver says them ("GPS+GAL+BDS"); empty when it does not.
    QString constellations;
    std::optional<double> fixAgeSeconds; // since it came
    int64_t sentences = 0;
    int64_t badSentences = 0;                         // wrong or missing checksum
    std::optional<nmea::FixedPosition> fixedPosition; // typed in Settings; used in place of the fix

    // The position sent to the caster.
    bool needsPosition = false; // the stream wants the rover's position
    int resendSeconds = 0;      // 0: sent once
    std::optional<double> positionSentAgoSeconds;
    // The receiver's latest GGA was older than resendSeconds when it was due: it was not sent again.
    bool positionWithheld = false;

    // The stream.
    int64_t bytes = 0;
    double bytesPerSecond = 0; // over the last ten seconds
    std::optional<double> firstByteAgoSeconds;
    std::optional<double> lastByteAgoSeconds;
    rtcm::StreamFormat format = rtcm::StreamFormat::Unknown;
    int64_t goodFrames = 0;
    int64_t badFrames = 0;
    int64_t bytesOutsideFrames = 0;
    int64_t recentBytesOutsideFrames = 0; // over the last ten seconds
    std::optional<double> lastGoodFrameAgoSeconds;
    std::vector<MessageTypeRow> types; // by type number
    std::optional<rtcm::ReferenceStation> station;
    std::optional<rtcm::Geodetic> stationGeodetic; // for a station whose position is known
    // Between the reference station and the receiver's fix (or the fixed position), in metres.
    std::optional<double> baselineMetres;
    // A chunk filled the relay's whole buffer within the last ten seconds: the caster sends faster
    // than the relay passes the bytes on.
    bool outpaced = false;

    // The outputs beside the receiver's port. The stream's own health knows nothing of them: the
    // front end that reads the run sets them from the run's outputs.
    outputs::OutputsSnapshot outputs;
};

} // namespace health

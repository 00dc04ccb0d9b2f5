/*
 * Reads a stream's position from its two text fields and gives both numbers or none.
 */
#include "StreamPosition.h"

#include "sourcetable/SourceTableRecords.h"

#include <cmath>

std::optional<StreamCoordinates> StreamCoordinatesOf(const StreamRecord& stream)
{
    bool latitudeRead = false;
    bool longitudeRead = false;
    const double latitude = stream.latitude().toDouble(&latitudeRead);
    const double longitude = stream.longitude().toDouble(&longitudeRead);
    // Written so that NaN, for which every comparison is false, fails it too.
    const bool inRange = latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 360;
    // A field that is no number reads as 0, which is in range, so only the flags tell it from a
    // real 0.
    if (!latitudeRead || !longitudeRead || !inRange || !std::isfinite(latitude) ||
        !std::isfinite(longitude)) {
        return std::nullopt;
    }
    return StreamCoordinates{latitude, longitude};
}

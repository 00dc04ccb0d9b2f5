#pragma once

#include <optional>

class StreamRecord;

// Where a stream's reference station or network stands, as its table gives it.
struct StreamCoordinates
{
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees east; -180 to 360, since some casters count 0 to 360 east

    bool operator==(const StreamCoordinates&) const = default;
};

// The stream's latitude and longitude; none when either field is no number, is not finite (a
// caster's table may hold "nan" or "inf", which read as numbers) or lies out of range.
std::optional<StreamCoordinates> StreamCoordinatesOf(const StreamRecord& stream);

#pragma once

#include "nmea/FixedPosition.h"

#include <QString>

#include <optional>

// The last position that the receiver gave, which the settings keep as one line
// ("latitude,longitude,height", in degrees and metres) for the streams' distances when no
// receiver is at hand. A text that is no such position is none.
std::optional<nmea::FixedPosition> ReadLastPosition(const QString& text);
QString LastPositionText(const nmea::FixedPosition& position);

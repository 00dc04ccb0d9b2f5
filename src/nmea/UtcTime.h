#pragma once

#include "nmea/NmeaSentence.h"

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace nmea {

// A time of day in UTC as the receiver writes it, to the millisecond.
struct UtcTime
{
    int32_t milliseconds = 0; // since midnight

    bool operator==(const UtcTime&) const = default;
};

// "hhmmss" with an optional fraction ("123519", "123519.00"); digits beyond the millisecond are
// dropped. Nullopt for an empty field or one that is no time of day.
std::optional<UtcTime> ReadUtcTime(QByteArrayView field);

// The time that a sentence other than GGA gives its data for (RMC, GNS, GLL, ZDA, GST, GBS, GRS);
// nullopt for the kinds that carry none (GSA, GSV, VTG, ...) and for a time that does not read.
std::optional<UtcTime> SentenceTime(const NmeaSentence& sentence);

// Whether `time` comes after `than` within half a day, across midnight: a receiver's times only go
// forward, so a time further ahead is one from before.
bool IsLater(UtcTime time, UtcTime than);

} // namespace nmea

#pragma once

#include "health/HealthSnapshot.h"

#include <QString>

#include <optional>
#include <vector>

namespace health {

// One line of the Stream dialog's details: what it is and its value, both as shown.
struct DetailRow
{
    QString field;
    QString value;

    bool operator==(const DetailRow&) const = default;
};

// The stream, the reference station, the receiver, the position sent to the caster and the outputs
// beside the port that are on, in that order; a part that the run knows nothing of says so in one
// row, and an output that is off has none.
std::vector<DetailRow> StreamDetails(const HealthSnapshot& snapshot);

// The cells of the message types' table: number, what it carries, count, rate, last seen.
std::vector<QString> MessageTypeCells(const MessageTypeRow& row);

// A type's rate over the last minute: "1.00/s", below one a second "6/min", and "once" for a type
// seen once.
QString RecentRateText(std::optional<double> perSecond);

// "0.4 s ago".
QString AgoText(double seconds);

} // namespace health

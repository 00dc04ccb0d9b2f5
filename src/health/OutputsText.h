#pragma once

#include "health/StreamDetails.h"
#include "outputs/OutputsSnapshot.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace health {

// One output's part of the health line, with where the output stands: a narrow line gives up the
// parts of the outputs that run well before any other.
struct OutputLinePart
{
    outputs::OutputState state = outputs::OutputState::Off;
    QString text;

    bool operator==(const OutputLinePart&) const = default;
};

// The parts of the outputs that are on, in the order TCP server, recording, UDP:
// "TCP 3 clients (1 dropped)", "recording 1.2 MB", "UDP 45 kB (2 lost)", and for an output that
// failed "TCP failed", "recording not started", "recording stopped", "UDP failed".
std::vector<OutputLinePart> OutputsLineParts(const outputs::OutputsSnapshot& snapshot);

// The Stream dialog's rows of the outputs that are on, none when none is: "TCP server",
// "Recording" and "UDP", each with what it does or why it failed.
std::vector<DetailRow> OutputsDetails(const outputs::OutputsSnapshot& snapshot);

// "850 B", "4.5 kB", "45 kB", "1.2 MB": one decimal below ten of a unit, of 1000 bytes each.
QString SizeText(int64_t bytes);

} // namespace health

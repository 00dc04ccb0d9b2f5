#pragma once

#include <optional>

class CSourceTable;
class StreamRecord;

// The stream of the table nearest to a position that carries RTCM 3 and can be asked for with
// the login at hand (one that needs none, or Basic when there is a login), with its distance.
struct NearestStream
{
    const StreamRecord* stream = nullptr;
    double km = 0;
};

// Among the streams with a position; none when no stream qualifies. The first of equal distance.
std::optional<NearestStream> FindNearestStream(const CSourceTable& table, double latitude, double longitude,
                                               bool haveLogin);

// A stream at `candidateKm` is worth leaving one at `currentKm` for: nearer by more than 10 km and
// by more than a third, so that a rover between two stations does not go back and forth.
bool WorthSwitching(double currentKm, double candidateKm);

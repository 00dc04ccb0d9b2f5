#pragma once

#include "nmea/FixedPosition.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class CSourceTable;

// One stream of the cached table as `corvane --list` prints it.
struct ListedStream
{
    QString mountPoint;
    QString network;
    QString format;
    bool needsPosition = false;
    QString authentication; // "none", "basic", "digest", or the table's field when it is none of them
    // From the fixed position to the stream's, in kilometres; none without a fixed position or
    // when the table gives the stream no position that can be read.
    std::optional<double> distanceKm;

    bool operator==(const ListedStream&) const = default;
};

// The table's streams: in the table's order without a position; with one, nearest first, the
// streams of equal distance and those without one (last) in the table's order.
QList<ListedStream> ListStreams(const CSourceTable& table, const std::optional<nmea::FixedPosition>& from);

// A header line, then a line per stream, the columns separated by tabs; the distance column, in
// km with one decimal, only when `withDistance`. A field's control characters, which would break
// its line or act on a terminal, are printed as spaces.
QByteArray FormatStreamListing(const QList<ListedStream>& streams, bool withDistance);

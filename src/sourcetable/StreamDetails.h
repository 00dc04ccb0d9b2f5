#pragma once

#include <QString>

#include <cstdint>

class CSourceTable;
class StreamRecord;

// The three lines about the caster that the details of every stream begin with.
struct BroadcasterLines
{
    QString caster; // its identifier, operator and country; else the number of CAS records
    QString nmea;   // whether it takes the rover's position
    QString misc;
};

// The lines of the CAS record whose "host:port" is `hostPort` up to its last '/' (the whole text
// when it holds none), the later of two; without one, the number of CAS records and two empty
// lines.
BroadcasterLines CasterLinesOf(const CSourceTable& table, const QString& hostPort);

// The 1-based entry of the last stream whose mount point is `mountPoint`; 1 when there is none.
int32_t CurrentEntryOf(const CSourceTable& table, const QString& mountPoint);

// Every detail of `stream`, entry `entry` of `count`, behind the caster's lines; the lines end
// with a carriage return and a line feed.
QString StreamDetailsText(const BroadcasterLines& caster, const StreamRecord& stream, int32_t entry,
                          int32_t count);

#pragma once

#include <QString>

// Status texts that more than one handler shows.
inline const QString kConnectionFailed = QStringLiteral("ERROR: Connection to Server failed.");
inline const QString kUnsendableMountPoint =
    QStringLiteral("ERROR: The mount point holds a blank or a control character; it is not sent.");
inline const QString kCorruptTable = QStringLiteral("ERROR: Corrupt or no source table.");
inline const QString kSettingsNotKept = QStringLiteral(
    "ERROR: Settings cannot be saved beside the program. Run Corvane from a folder of your own.");

// The source-table download's texts, on InThread and in the window.
inline const QString kNoSourceTable = QStringLiteral("NO SOURCETABLE AVAILABLE");
inline const QString kTableTooLarge =
    QStringLiteral("ERROR: The source table is too large; the one before is kept.");
inline const QString kTableTooSlow =
    QStringLiteral("ERROR: The source table took too long to arrive; the one before is kept.");
inline const QString kTableNotStored =
    QStringLiteral("ERROR: The source table could not be stored; the one before is kept.");
// A reply that ended without reading as a table: cut short, or with lines no table has.
inline const QString kBrokenTable = QStringLiteral("ERROR: Broken source table; old kept.");
// A stream was asked for and the caster answered with its table; %1 is the mount point.
inline const QString kStreamNotOnCaster = QStringLiteral("Stream %1 not on caster; table updated.");

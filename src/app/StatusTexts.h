#pragma once

#include <QString>

// Status texts that more than one handler shows.
inline const QString kConnectionFailed = QStringLiteral("ERROR: Connection to Server failed.");
inline const QString kUnsendableMountPoint =
    QStringLiteral("ERROR: The mount point holds a blank or a control character; it is not sent.");
inline const QString kCorruptTable = QStringLiteral("ERROR: Corrupt or no source table.");
inline const QString kSettingsNotKept = QStringLiteral(
    "ERROR: Settings cannot be saved beside the program. Run Corvane from a folder of your own.");

// Start's refusals of the stream that the pick lists show.
inline const QString kStreamNotInTable = QStringLiteral("ERROR: Stream not in the source table.");
inline const QString kPositionNeedsPort = QStringLiteral("ERROR: Position needs COM-Port output.");

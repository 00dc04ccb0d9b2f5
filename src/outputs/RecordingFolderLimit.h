#pragma once

#include "RecordingFileName.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace outputs {

// One recording found in the folder.
struct RecordingEntry
{
    QString name;
    RecordingPeriod period;
    qint64 size = 0;
};

// The names of the recordings to remove, oldest first by the time in their names, so that the
// rest hold no more than `limit` bytes together; `current`, the file being written, is never among
// them, even when it alone holds more. No limit (0) removes nothing.
QStringList RecordingsOverLimit(std::vector<RecordingEntry> recordings, qint64 limit, const QString& current);

} // namespace outputs

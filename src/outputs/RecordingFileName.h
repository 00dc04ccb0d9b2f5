#pragma once

#include "RecorderSettings.h"

#include <QString>

#include <chrono>
#include <optional>

namespace outputs {

// The hour or the day that one recording file holds, counted from the Unix epoch: two chunks go
// to the same file exactly when their periods are equal.
struct RecordingPeriod
{
    RecordingRotation rotation = RecordingRotation::Hourly;
    qint64 index = 0; // hours or days since 1970-01-01 00:00 UTC

    bool operator==(const RecordingPeriod&) const = default;
};

RecordingPeriod PeriodOf(RecordingRotation rotation, std::chrono::system_clock::time_point time);
std::chrono::sys_seconds StartOf(RecordingPeriod period);

// The mount point as it may stand in a file name of the folder: '/' and NUL, and a leading '.'
// (which would hide the file, or make "." and ".."), become '_'; an empty one becomes "_".
QString SafeMountName(const QString& mountPoint);

// MOUNT-YYYYMMDD-HH.rtcm3 for an hour, MOUNT-YYYYMMDD.rtcm3 for a day, in UTC; `safeMount` is
// SafeMountName's.
QString RecordingFileName(const QString& safeMount, RecordingPeriod period);

// The period of a file name that RecordingFileName gives for `safeMount`, of either rotation, so
// that a folder's recordings are known after the rotation was changed; none for any other name.
std::optional<RecordingPeriod> PeriodOfFileName(const QString& safeMount, const QString& name);

} // namespace outputs

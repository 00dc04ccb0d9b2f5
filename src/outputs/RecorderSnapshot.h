#pragma once

#include "RecordingFault.h"

#include <QString>

namespace outputs {

enum class RecorderState
{
    Closed,     // not opened yet, or closed
    NotStarted, // Open failed: `fault` says why
    Recording,
    Stopped, // a write or a rotation failed: `fault` says why, and nothing more is recorded
};

// What a recorder is doing, for another thread to show.
struct RecorderSnapshot
{
    RecorderState state = RecorderState::Closed;
    RecordingFault fault;
    QString path;        // the file being written, or the last one
    qint64 fileSize = 0; // its size, with what it held before this run
    qint64 written = 0;  // bytes written by this run, across its files
    qint64 lost = 0;     // bytes fed that were not written: beyond the buffer, or queued at a stop
};

} // namespace outputs

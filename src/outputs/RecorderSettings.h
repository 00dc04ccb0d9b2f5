#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace outputs {

enum class RecordingRotation
{
    Hourly, // a file per UTC hour
    Daily,  // a file per UTC day
};

// The UTC time at which a chunk arrives; system_clock counts from the Unix epoch, which is UTC.
using RecordingClock = std::function<std::chrono::system_clock::time_point()>;

// How the recorder's thread writes to a file, as write(2) does: the count written, or -1 with
// errno set. Tests put a failing or a slow disk here.
using RecordingWrite = std::function<ssize_t(int fd, const void* data, size_t size)>;

struct RecorderSettings
{
    QString folder;
    QString mountPoint; // the first part of each file's name
    RecordingRotation rotation = RecordingRotation::Hourly;
    // The most that this mount point's recordings in the folder may hold together; 0 for no limit.
    qint64 folderLimit = 0;
    // The bytes that may wait for a slow disk; what comes beyond is lost, and counted.
    qsizetype bufferLimit = 4 * 1024 * 1024;
    // How long the thread gathers the chunks that come after the first it wakes for, before it
    // writes them: a few writes a second rather than one a chunk, and bytes on disk well within a
    // second. It writes at once when half the buffer waits, when closing, and with 0.
    std::chrono::milliseconds gather{500};
    RecordingClock clock = [] { return std::chrono::system_clock::now(); };
};

} // namespace outputs

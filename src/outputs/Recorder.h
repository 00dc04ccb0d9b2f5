#pragma once

#include "RecorderSettings.h"
#include "RecorderSnapshot.h"
#include "RecordingFile.h"
#include "RecordingFolder.h"
#include "RecordingQueue.h"

#include <QByteArrayView>

#include <mutex>
#include <thread>
#include <unistd.h>

namespace outputs {

// Records the raw stream, byte for byte, into a file per UTC hour or day of the folder (names as
// RecordingFileName gives them). A file is only ever appended to, so a run that starts within an
// hour or a day already recorded goes on in its file. A thread of its own writes what the feeder
// queues, at once, so that a slow disk never holds back the feeder; a failed write stops the
// recording and leaves the feeder as it was.
//
// Open() and Close() come from the owner's thread; Feed() from one feeder thread (it calls the
// settings' clock there); Snapshot() from any thread.
class Recorder
{
public:
    explicit Recorder(RecorderSettings settings, RecordingWrite write = &::write);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Makes the folder when it is missing, opens the file of the clock's hour or day, removes the
    // oldest recordings beyond the folder's limit, and starts the thread. Once per recorder.
    [[nodiscard]] RecordingFault Open();
    // Queues `chunk` for the file of the hour or day that it arrives in; never waits for the disk.
    void Feed(QByteArrayView chunk);
    RecorderSnapshot Snapshot() const;
    // Its state alone, without the texts of the snapshot: for a look after every chunk.
    RecorderState State() const;
    // Writes what is queued, then ends the thread.
    void Close();

private:
    struct Written
    {
        qint64 bytes = 0;
        RecordingFault fault; // a problem when not all of the batch was written
    };

    void Run();
    Written Write(const RecordingBatch& batch);
    // Moves to the file of `period`, and removes what the folder holds beyond its limit.
    [[nodiscard]] RecordingFault Rotate(RecordingPeriod period);

    const RecorderSettings m_settings;
    const RecordingWrite m_write;
    const QString m_safeMount;
    RecordingQueue m_queue;
    RecordingFolder m_folder;
    // Only on the recorder's thread once it runs.
    RecordingFile m_file;
    RecordingPeriod m_period;

    mutable std::mutex m_mutex;
    RecorderSnapshot m_snapshot; // under m_mutex, but for `lost`, which the queue counts
    std::thread m_thread;
};

} // namespace outputs

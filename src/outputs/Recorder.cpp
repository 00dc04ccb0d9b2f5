/*
 * Feed stamps each chunk with its period and queues it, while Run, on the recorder's own thread,
 * takes batches and hands them to Write, which calls Rotate when the period changes and then
 * appends. The file and its period need no lock: Open touches them before the thread starts, and
 * Close only after joining it. What other threads read goes through m_snapshot under m_mutex.
 */
#include "Recorder.h"

#include "RecordingFileName.h"

#include <utility>

namespace outputs {

// The later members read m_settings, not the parameter, which has been moved from; this relies on
// m_settings being declared first.
Recorder::Recorder(RecorderSettings settings, RecordingWrite write)
    : m_settings(std::move(settings)), m_write(std::move(write)),
      m_safeMount(SafeMountName(m_settings.mountPoint)), m_queue(m_settings.bufferLimit, m_settings.gather)
{
}

Recorder::~Recorder()
{
    Close();
}

RecordingFault Recorder::Open()
{
    if (m_thread.joinable()) {
        return {};
    }
    RecordingFault fault = m_folder.Open(m_settings.folder);
    if (fault.problem == RecordingProblem::None) {
        // The first file is opened on the caller's thread, so its fault is Open's own answer.
        fault = Rotate(PeriodOf(m_settings.rotation, m_settings.clock()));
    }
    const std::lock_guard lock(m_mutex);
    if (fault.problem != RecordingProblem::None) {
        m_snapshot.state = RecorderState::NotStarted;
        m_snapshot.fault = fault;
        return fault;
    }
    m_snapshot.state = RecorderState::Recording;
    // This comes before the thread starts: Take on a queue that is not taking may return nothing,
    // which Run reads as the end.
    m_queue.Start();
    m_thread = std::thread([this] { Run(); });
    return fault;
}

void Recorder::Feed(QByteArrayView chunk)
{
    m_queue.Push(PeriodOf(m_settings.rotation, m_settings.clock()), chunk);
}

RecorderSnapshot Recorder::Snapshot() const
{
    const std::lock_guard lock(m_mutex);
    RecorderSnapshot snapshot = m_snapshot;
    snapshot.lost = m_queue.Lost();
    return snapshot;
}

RecorderState Recorder::State() const
{
    const std::lock_guard lock(m_mutex);
    return m_snapshot.state;
}

void Recorder::Close()
{
    // Finish must precede the join: it wakes a thread that may be waiting in Take without a time
    // limit.
    m_queue.Finish();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_file = RecordingFile();
    const std::lock_guard lock(m_mutex);
    // NotStarted and Stopped stay as they are, so the fault can still be explained after closing.
    if (m_snapshot.state == RecorderState::Recording) {
        m_snapshot.state = RecorderState::Closed;
    }
}

void Recorder::Run()
{
    for (;;) {
        const std::deque<RecordingBatch> batches = m_queue.Take();
        if (batches.empty()) {
            return;
        }
        for (auto batch = batches.begin(); batch != batches.end(); ++batch) {
            const Written written = Write(*batch);
            if (written.fault.problem == RecordingProblem::None) {
                continue;
            }
            // If 400 of a batch's 1000 bytes were written and a batch of 300 follows, 600 + 300 =
            // 900 are lost; Refuse adds what was queued since.
            qint64 unwritten = batch->bytes.size() - written.bytes;
            for (auto rest = std::next(batch); rest != batches.end(); ++rest) {
                unwritten += rest->bytes.size();
            }
            // Counted before the state says so, so that a reader who sees the stop sees every loss.
            m_queue.Refuse(unwritten);
            const std::lock_guard lock(m_mutex);
            m_snapshot.state = RecorderState::Stopped;
            m_snapshot.fault = written.fault;
            return;
        }
    }
}

Recorder::Written Recorder::Write(const RecordingBatch& batch)
{
    if (!(batch.period == m_period)) {
        if (RecordingFault fault = Rotate(batch.period); fault.problem != RecordingProblem::None) {
            return {0, fault};
        }
    }
    // Written without the lock, so a slow disk does not hold up Snapshot or State.
    const RecordingFile::Appended appended = m_file.Append(batch.bytes, m_write);
    {
        const std::lock_guard lock(m_mutex);
        m_snapshot.written += appended.written;
        m_snapshot.fileSize = m_file.Size();
    }
    if (appended.error != 0) {
        return {appended.written, {ProblemOfWriteError(appended.error), m_file.Path(), appended.error}};
    }
    return {appended.written, {}};
}

RecordingFault Recorder::Rotate(RecordingPeriod period)
{
    // The file that ends is closed first: a failed open leaves none open.
    m_file = RecordingFile();
    const QString name = RecordingFileName(m_safeMount, period);
    if (RecordingFault fault = m_folder.OpenFile(name, m_file); fault.problem != RecordingProblem::None) {
        return fault;
    }
    m_period = period;
    // Trimming follows the open, so the new file's size counts and its name is the one spared.
    m_folder.Trim(m_safeMount, m_settings.folderLimit, name);
    const std::lock_guard lock(m_mutex);
    m_snapshot.path = m_file.Path();
    m_snapshot.fileSize = m_file.Size();
    return {};
}

} // namespace outputs

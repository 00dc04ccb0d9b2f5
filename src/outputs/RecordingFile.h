#pragma once

#include "RecorderSettings.h"

#include <QByteArrayView>
#include <QString>

namespace outputs {

// One recording file open for appending: its descriptor, its path for the texts, and its size.
class RecordingFile
{
public:
    RecordingFile() = default;
    RecordingFile(int fd, QString path, qint64 size);
    ~RecordingFile();
    RecordingFile(RecordingFile&& other) noexcept;
    RecordingFile& operator=(RecordingFile&& other) noexcept;
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    const QString& Path() const { return m_path; }
    qint64 Size() const { return m_size; }

    struct Appended
    {
        qint64 written = 0;
        int error = 0; // errno of the write that failed; 0 once every byte is written
    };
    // Writes all of `bytes` through `write`, as many calls as it takes.
    Appended Append(QByteArrayView bytes, const RecordingWrite& write);

private:
    void CloseDescriptor();

    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
};

} // namespace outputs

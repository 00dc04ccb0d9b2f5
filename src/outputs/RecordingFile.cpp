/*
 * Owns the descriptor of one recording file and appends to it, keeping the size in step. Ownership
 * moves with the object, so exactly one holder closes the descriptor.
 */
#include "RecordingFile.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace outputs {

RecordingFile::RecordingFile(int fd, QString path, qint64 size)
    : m_fd(fd), m_path(std::move(path)), m_size(size)
{
}

RecordingFile::~RecordingFile()
{
    CloseDescriptor();
}

// The source is left with -1, so its destructor closes nothing.
RecordingFile::RecordingFile(RecordingFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_size(other.m_size)
{
}

RecordingFile& RecordingFile::operator=(RecordingFile&& other) noexcept
{
    // Without this test, a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        CloseDescriptor();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_size = other.m_size;
    }
    return *this;
}

RecordingFile::Appended RecordingFile::Append(QByteArrayView bytes, const RecordingWrite& write)
{
    Appended appended;
    while (appended.written < bytes.size()) {
        const qint64 left = bytes.size() - appended.written;
        const ssize_t count = write(m_fd, bytes.data() + appended.written, static_cast<size_t>(left));
        // A signal came before any byte was taken, so the same bytes are offered again.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // A write of a plain file that takes nothing and says nothing would be asked again for
            // ever.
            appended.error = count < 0 ? errno : EIO;
            break;
        }
        // A short write is normal: if 600 of 1000 bytes go, the next call offers 400 from offset
        // 600.
        appended.written += count;
    }
    m_size += appended.written;
    return appended;
}

void RecordingFile::CloseDescriptor()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace outputs

#include "SourceTableReader.h"

#include "platform/PlainFile.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

// The system's calls, not Qt's file classes: these would bring a large part of Qt's library into
// the memory of the service for this one read at its start.
SourceTableFileReader::SourceTableFileReader(const QString& path) : m_path(path) {}

SourceTableFileReader::~SourceTableFileReader()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool SourceTableFileReader::Open()
{
    if (m_fd >= 0) {
        return false;
    }
    // Only a plain file can hold a table: a pipe in its place would wait for a writer, with the
    // window, and a device would never end. This reader is the buffer.
    platform::PlainFileRead failure;
    m_fd = platform::OpenPlainFile(m_path, failure);
    return m_fd >= 0;
}

qint64 SourceTableFileReader::Read(char* buffer, qint64 size)
{
    qint64 copied = 0;
    while (copied < size) {
        if (m_taken == m_filled) {
            if (!m_block) {
                m_block = std::make_unique_for_overwrite<char[]>(kBlockSize);
            }
            const qint64 count = m_fd < 0 ? -1 : platform::ReadFully(m_fd, m_block.get(), kBlockSize);
            m_filled = std::max<qint64>(count, 0);
            m_taken = 0;
            if (count < 0) {
                return -1;
            }
            if (count == 0) {
                break;
            }
        }
        const qint64 count = std::min<qint64>(size - copied, m_filled - m_taken);
        std::memcpy(buffer + copied, m_block.get() + m_taken, static_cast<size_t>(count));
        m_taken += count;
        copied += count;
    }
    return copied;
}

bool SourceTableFileReader::Rewind()
{
    m_filled = 0;
    m_taken = 0;
    return m_fd >= 0 && ::lseek(m_fd, 0, SEEK_SET) == 0;
}

qint64 SourceTableBytesReader::Read(char* buffer, qint64 size)
{
    const qsizetype count = std::clamp<qsizetype>(size, 0, m_bytes.size() - m_position);
    if (count > 0) {
        std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(count));
    }
    m_position += count;
    return count;
}

bool SourceTableBytesReader::Rewind()
{
    m_position = 0;
    return true;
}

#include "SourceTableReader.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

SourceTableFileReader::SourceTableFileReader(const QString& path) : m_file(path) {}

bool SourceTableFileReader::Open()
{
    // Only a plain file can hold a table: the open of a pipe in its place would wait for a writer,
    // with the window, and a device would never end.
    if (!QFileInfo(m_file.fileName()).isFile()) {
        return false;
    }
    // This reader is the buffer: the file's own would copy every byte once more.
    return m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SourceTableFileReader::Read(char* buffer, qint64 size)
{
    qint64 copied = 0;
    while (copied < size) {
        if (m_taken == m_block.size()) {
            m_block.resize(kBlockSize);
            const qint64 count = m_file.read(m_block.data(), kBlockSize);
            if (count < 0) {
                m_block.clear();
                m_taken = 0;
                return -1;
            }
            m_block.resize(count);
            m_taken = 0;
            if (count == 0) {
                break;
            }
        }
        const qint64 count = std::min<qint64>(size - copied, m_block.size() - m_taken);
        std::memcpy(buffer + copied, m_block.constData() + m_taken, static_cast<size_t>(count));
        m_taken += count;
        copied += count;
    }
    return copied;
}

bool SourceTableFileReader::Rewind()
{
    m_block.clear();
    m_taken = 0;
    return m_file.seek(0);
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

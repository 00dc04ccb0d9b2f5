#include "SourceTableReader.h"

#include <algorithm>
#include <cstring>

SourceTableFileReader::SourceTableFileReader(const QString& path) : m_file(path) {}

bool SourceTableFileReader::Open()
{
    return m_file.open(QIODevice::ReadOnly);
}

qint64 SourceTableFileReader::Read(char* buffer, qint64 size)
{
    return m_file.read(buffer, size);
}

bool SourceTableFileReader::Rewind()
{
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

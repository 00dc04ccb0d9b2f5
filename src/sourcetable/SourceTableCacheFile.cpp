#include "SourceTableCacheFile.h"

SourceTableCacheFile::SourceTableCacheFile(const QString& path) : m_file(path)
{
    m_file.setDirectWriteFallback(true);
}

bool SourceTableCacheFile::Write(QByteArrayView text)
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // commit() renames even after a short write that a full disk or a size limit caused, so the
    // bytes must have reached the file before.
    if (m_file.write(text.data(), text.size()) != text.size() || !m_file.flush()) {
        m_file.cancelWriting();
        return false;
    }
    return true;
}

bool SourceTableCacheFile::Commit()
{
    return m_file.commit();
}

#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Replaces the source-table cache file with a new text. The text is written whole to a file
// beside it, which takes the old file's place only on Commit: a write that fails, or one that is
// never committed, leaves the old file whole. In a program directory where no new file can be
// made, an existing cache file that may be written is written in place instead; there a write
// that fails leaves it shorter.
class SourceTableCacheFile
{
public:
    explicit SourceTableCacheFile(const QString& path);

    // Writes all of `text` through to the system; false when the file cannot be opened or any of
    // the text did not reach it.
    [[nodiscard]] bool Write(QByteArrayView text);
    // Puts the written file in the old one's place.
    [[nodiscard]] bool Commit();

private:
    QSaveFile m_file;
};

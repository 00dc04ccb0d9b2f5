#pragma once

#include "RecordingFault.h"
#include "RecordingFile.h"
#include "RecordingFolderLimit.h"

#include <QString>

#include <vector>

namespace outputs {

// The folder of the recordings, held open: each file is made, measured and removed by a name of
// one part relative to the folder that was opened, so a link inside it is never followed.
class RecordingFolder
{
public:
    RecordingFolder() = default;
    ~RecordingFolder();
    RecordingFolder(const RecordingFolder&) = delete;
    RecordingFolder& operator=(const RecordingFolder&) = delete;

    // Makes the folder where it is missing, opens it and checks that files can be made in it.
    [[nodiscard]] RecordingFault Open(const QString& path);

    QString PathOf(const QString& name) const;

    // `name` opened for appending, made when missing and never truncated; only a plain file is
    // opened, so neither a link nor a FIFO or a device that stands there is written to.
    [[nodiscard]] RecordingFault OpenFile(const QString& name, RecordingFile& file) const;

    // The plain files of the folder that are recordings of `safeMount`, of either rotation.
    std::vector<RecordingEntry> Recordings(const QString& safeMount) const;
    // Removes the recordings of `safeMount` beyond `limit`, never `current`.
    void Trim(const QString& safeMount, qint64 limit, const QString& current) const;

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace outputs

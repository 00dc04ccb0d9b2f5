#include "RecordingFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace outputs {
namespace {

// Recordings are the user's files, as any file that the user makes.
constexpr mode_t kFileMode = 0666;

RecordingProblem ProblemOfType(mode_t mode)
{
    return S_ISLNK(mode) ? RecordingProblem::Link : RecordingProblem::NotPlainFile;
}

} // namespace

RecordingFolder::~RecordingFolder()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

RecordingFault RecordingFolder::Open(const QString& path)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path = path;
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), made);
    if (made) {
        return {RecordingProblem::FolderNotMade, path, made.value()};
    }
    // The folder itself may be a link: the user chose it so. O_PATH, for a folder that may be
    // written but not listed: it is still recorded in, only its limit cannot be kept.
    m_fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        return {RecordingProblem::FolderNotWritable, path, errno};
    }
    if (::faccessat(m_fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        return {RecordingProblem::FolderNotWritable, path, errno};
    }
    return {};
}

QString RecordingFolder::PathOf(const QString& name) const
{
    return QDir(m_path).filePath(name);
}

RecordingFault RecordingFolder::OpenFile(const QString& name, RecordingFile& file) const
{
    const QByteArray encoded = QFile::encodeName(name);
    struct stat standing = {};
    const bool exists = ::fstatat(m_fd, encoded.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(standing.st_mode)) {
        return {ProblemOfType(standing.st_mode), PathOf(name), 0};
    }
    // O_NONBLOCK and O_NOCTTY only for what replaces the file between the look and the open: a
    // FIFO's open would wait for a reader, a terminal's would become the process's.
    const int fd =
        ::openat(m_fd, encoded.constData(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, kFileMode);
    if (fd < 0) {
        const int error = errno;
        const RecordingProblem problem = ProblemOfOpenError(error);
        if (problem != RecordingProblem::FolderNotWritable) {
            return {problem, PathOf(name), error};
        }
        // A file that is there but may not be written says so itself: the folder may be writable.
        return exists ? RecordingFault{RecordingProblem::WriteFailed, PathOf(name), error}
                      : RecordingFault{problem, m_path, error};
    }
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return {RecordingProblem::NotPlainFile, PathOf(name), 0};
    }
    file = RecordingFile(fd, PathOf(name), opened.st_size);
    return {};
}

std::vector<RecordingEntry> RecordingFolder::Recordings(const QString& safeMount) const
{
    std::vector<RecordingEntry> recordings;
    // fdopendir takes the descriptor that it is given; the folder's own stays for the files.
    const int listed = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const folder = listed < 0 ? nullptr : ::fdopendir(listed);
    if (folder == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return recordings;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        const auto period = PeriodOfFileName(safeMount, name);
        struct stat file = {};
        if (period && ::fstatat(m_fd, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(file.st_mode)) {
            recordings.push_back({name, *period, file.st_size});
        }
    }
    ::closedir(folder);
    return recordings;
}

void RecordingFolder::Trim(const QString& safeMount, qint64 limit, const QString& current) const
{
    if (limit <= 0) {
        return;
    }
    for (const QString& name : RecordingsOverLimit(Recordings(safeMount), limit, current)) {
        // One that cannot go stays; the next rotation tries again.
        ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0);
    }
}

} // namespace outputs

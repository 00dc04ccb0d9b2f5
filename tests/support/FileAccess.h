#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

constexpr uid_t kNobody = 65534;

// Gives a directory another mode while it lives.
class DirectoryMode
{
public:
    DirectoryMode(const QString& path, mode_t mode) : m_path(QFile::encodeName(path))
    {
        struct stat info = {};
        EXPECT_EQ(::stat(m_path.constData(), &info), 0);
        m_before = info.st_mode & 07777;
        EXPECT_EQ(::chmod(m_path.constData(), mode), 0);
    }
    ~DirectoryMode() { ::chmod(m_path.constData(), m_before); }

    DirectoryMode(const DirectoryMode&) = delete;
    DirectoryMode& operator=(const DirectoryMode&) = delete;

private:
    QByteArray m_path;
    mode_t m_before = 0700;
};

// Root passes over file modes. While this lives, the file accesses of this thread are checked as
// those of user and group nobody: with a file-system user other than root, the kernel drops the
// capabilities that would pass over them. Does nothing for any other user.
class FileAccessAsNobody
{
public:
    FileAccessAsNobody()
    {
        if (m_root) {
            ::setfsgid(kNobody);
            ::setfsuid(kNobody);
        }
    }
    ~FileAccessAsNobody()
    {
        if (m_root) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }

    FileAccessAsNobody(const FileAccessAsNobody&) = delete;
    FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;

private:
    const bool m_root = ::geteuid() == 0;
};

// While this lives, no file of the process grows past `bytes`, even for root: a write beyond
// fails (SIGXFSZ is ignored meanwhile, so the write reports it instead of ending the process).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &m_before), 0);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &m_signalBefore), 0);
        const rlimit small{static_cast<rlim_t>(bytes), m_before.rlim_max};
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        ::sigaction(SIGXFSZ, &m_signalBefore, nullptr);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    struct sigaction m_signalBefore = {};
};

// Whether this thread can make a new file in `directory`.
inline bool CanCreateFileIn(const QString& directory)
{
    QFile probe(directory + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return false;
    }
    probe.remove();
    return true;
}

} // namespace test

#include "platform/WritableFile.h"

#include "CaseName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct WritableCase
{
    const char* name;
    // Sets up `directory` and gives the path to ask about.
    QString (*setUp)(const QString& directory);
    bool writable;
    // Root writes past the permission bits, so a read-only mode stops only other users.
    bool writableAsRoot;
};

void PrintTo(const WritableCase& c, std::ostream* os)
{
    *os << c.name;
}

bool MakeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QString NewFileInWritableDirectory(const QString& directory)
{
    return directory + QStringLiteral("/Corvane.ini");
}

QString ExistingFile(const QString& directory)
{
    const QString path = directory + QStringLiteral("/Corvane.ini");
    EXPECT_TRUE(MakeFile(path));
    return path;
}

QString DirectoryInItsPlace(const QString& directory)
{
    const QString path = directory + QStringLiteral("/Corvane.ini");
    EXPECT_TRUE(QDir().mkdir(path));
    return path;
}

QString FileInAMissingDirectory(const QString& directory)
{
    return directory + QStringLiteral("/missing/Corvane.ini");
}

QString NewFileInReadOnlyDirectory(const QString& directory)
{
    EXPECT_EQ(::chmod(QFile::encodeName(directory).constData(), 0555), 0);
    return directory + QStringLiteral("/Corvane.ini");
}

// An installation shared by several users: the folder takes no new file, but its settings file
// is the user's to write.
QString WritableFileInReadOnlyDirectory(const QString& directory)
{
    const QString path = ExistingFile(directory);
    EXPECT_EQ(::chmod(QFile::encodeName(directory).constData(), 0555), 0);
    return path;
}

QString ReadOnlyFileInReadOnlyDirectory(const QString& directory)
{
    const QString path = ExistingFile(directory);
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(directory).constData(), 0555), 0);
    return path;
}

class WritableFileTest : public ::testing::TestWithParam<WritableCase>
{
protected:
    void TearDown() override
    {
        // Writable again, so that the temporary directory can be removed.
        ::chmod(QFile::encodeName(m_directory.path()).constData(), 0755);
    }

    QTemporaryDir m_directory;
};

// The answer is checked against what a write then does, so that it holds as root as well.
TEST_P(WritableFileTest, AnswersAsTheWriteThenDoes)
{
    ASSERT_TRUE(m_directory.isValid());
    const QString path = GetParam().setUp(m_directory.path());
    const bool expected = ::geteuid() == 0 ? GetParam().writableAsRoot : GetParam().writable;

    EXPECT_EQ(platform::CanWriteFile(path), expected);
    QFile file(path);
    EXPECT_EQ(file.open(QIODevice::WriteOnly | QIODevice::Append), expected)
        << qPrintable(file.errorString());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WritableFileTest,
    ::testing::Values(
        WritableCase{"NewFileInWritableDirectory", NewFileInWritableDirectory, true, true},
        WritableCase{"ExistingFile", ExistingFile, true, true},
        WritableCase{"DirectoryInItsPlace", DirectoryInItsPlace, false, false},
        WritableCase{"FileInAMissingDirectory", FileInAMissingDirectory, false, false},
        WritableCase{"NewFileInReadOnlyDirectory", NewFileInReadOnlyDirectory, false, true},
        WritableCase{"WritableFileInReadOnlyDirectory", WritableFileInReadOnlyDirectory, true, true},
        WritableCase{"ReadOnlyFileInReadOnlyDirectory", ReadOnlyFileInReadOnlyDirectory, false, true}),
    test::CaseName());

} // namespace

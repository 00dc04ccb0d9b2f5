#include "sourcetable/SourceTableCacheFile.h"

#include "FileAccess.h"
#include "QtPrinters.h"
#include "TempProgramDir.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("sourcetable.dat");
const QByteArray kOld = "STR;OLD1;Old;RTCM 3.2;x;2;GPS;NETO;DEU;1;2;0;0;g;none;N;N;1;m\r\nENDSOURCETABLE\r\n";

// Larger than the write buffer of the file, so that its last part goes out on the flush.
QByteArray NewTable()
{
    return QByteArray("STR;NEW1;New;RTCM 3.2;x;2;GPS;NETN;DEU;1;2;0;0;g;none;N;N;1;m\r\n").repeated(2000) +
           "ENDSOURCETABLE\r\n";
}

class SourceTableCacheFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.IsValid());
        ASSERT_TRUE(m_directory.WriteFile(kName, kOld));
    }

    QStringList Files() const { return QDir(m_directory.Path()).entryList(QDir::Files | QDir::Hidden); }

    test::TempProgramDir m_directory;
};

TEST_F(SourceTableCacheFileTest, CommittedTextReplacesTheOldFile)
{
    SourceTableCacheFile file(m_directory.Path(kName));
    ASSERT_TRUE(file.Write(NewTable()));
    EXPECT_EQ(m_directory.ReadFile(kName), kOld) << "replaced before the commit";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(m_directory.ReadFile(kName), NewTable());
    EXPECT_EQ(Files(), QStringList{kName});
}

TEST_F(SourceTableCacheFileTest, TextNeverCommittedLeavesTheOldFile)
{
    {
        SourceTableCacheFile file(m_directory.Path(kName));
        ASSERT_TRUE(file.Write(NewTable()));
    }
    EXPECT_EQ(m_directory.ReadFile(kName), kOld);
    EXPECT_EQ(Files(), QStringList{kName});
}

// Each write may report success while the last bytes still wait in the file's buffer; a size limit
// that they reach fails the write, and the old file stays whole.
TEST_F(SourceTableCacheFileTest, WriteCutShortByTheFileSizeLimitLeavesTheOldFile)
{
    const QByteArray text = NewTable();
    SourceTableCacheFile file(m_directory.Path(kName));
    {
        const test::FileSizeLimit limit(text.size() - 10);
        EXPECT_FALSE(file.Write(text) && file.Commit());
    }
    EXPECT_EQ(m_directory.ReadFile(kName), kOld);
    EXPECT_EQ(Files(), QStringList{kName});
}

TEST_F(SourceTableCacheFileTest, FileThatCannotBeOpenedFailsTheWrite)
{
    SourceTableCacheFile file(m_directory.Path(QStringLiteral("missing/") + kName));
    EXPECT_FALSE(file.Write(NewTable()));
    EXPECT_EQ(m_directory.ReadFile(kName), kOld);
}

// A program directory where no new file can be made: the cache file that may be written is
// written in place.
TEST_F(SourceTableCacheFileTest, WritableFileIsWrittenInPlaceWhereNoFileCanBeMade)
{
    ASSERT_TRUE(
        QFile::setPermissions(m_directory.Path(kName), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ReadOther | QFileDevice::WriteOther));
    {
        const test::DirectoryMode readOnly(m_directory.Path(), 0555);
        const test::FileAccessAsNobody nobody;
        if (test::CanCreateFileIn(m_directory.Path())) {
            GTEST_SKIP() << "files are still made in a directory of mode 0555: the test runs as root, "
                            "and this system does not let it check file access as another user";
        }
        if (!QFile(m_directory.Path(kName)).open(QIODevice::Append)) {
            GTEST_SKIP() << "user nobody cannot reach the test's directory";
        }
        SourceTableCacheFile file(m_directory.Path(kName));
        ASSERT_TRUE(file.Write(NewTable()));
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(m_directory.ReadFile(kName), NewTable());
    EXPECT_EQ(Files(), QStringList{kName});
}

} // namespace

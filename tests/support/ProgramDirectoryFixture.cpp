/*
 * Sets up the COM links in the constructor, so they exist before any derived SetUp starts the
 * window.
 */
#include "ProgramDirectoryFixture.h"

namespace test {

ProgramDirectoryFixture::ProgramDirectoryFixture()
{
    EXPECT_TRUE(m_directory.LinkAllComPortsToNothing());
}

void ProgramDirectoryFixture::WriteFile(const QString& fileName, const QByteArray& contents) const
{
    ASSERT_TRUE(m_directory.WriteFile(fileName, contents));
}

} // namespace test

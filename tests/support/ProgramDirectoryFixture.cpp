#include "ProgramDirectoryFixture.h"

namespace test {

ProgramDirectoryFixture::ProgramDirectoryFixture()
{
    for (int n = 1; n <= 12; ++n) {
        EXPECT_TRUE(m_directory.LinkComPortToNothing(n));
    }
}

void ProgramDirectoryFixture::WriteFile(const QString& fileName, const QByteArray& contents) const
{
    ASSERT_TRUE(m_directory.WriteFile(fileName, contents));
}

} // namespace test

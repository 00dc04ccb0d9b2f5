#include "ProgramDirectoryFixture.h"

#include "platform/ProgramDirectory.h"

#include <QFile>

namespace test {

ProgramDirectoryFixture::ProgramDirectoryFixture()
{
    platform::OverrideProgramDirectory(m_directory.path() + QLatin1Char('/'));
}

ProgramDirectoryFixture::~ProgramDirectoryFixture()
{
    platform::OverrideProgramDirectory(QString());
}

QString ProgramDirectoryFixture::Path(const QString& fileName) const
{
    return m_directory.filePath(fileName);
}

void ProgramDirectoryFixture::WriteFile(const QString& fileName, const QByteArray& contents) const
{
    QFile file(Path(fileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

QByteArray ProgramDirectoryFixture::ReadFile(const QString& fileName) const
{
    QFile file(Path(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

} // namespace test

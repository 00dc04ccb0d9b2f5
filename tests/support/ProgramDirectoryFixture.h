#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test {

// Gives each test an empty directory that stands for the program's own: the settings file and the
// source-table cache are looked for there.
class ProgramDirectoryFixture : public ::testing::Test
{
protected:
    ProgramDirectoryFixture();
    ~ProgramDirectoryFixture() override;

    QString Path(const QString& fileName) const;
    void WriteFile(const QString& fileName, const QByteArray& contents) const;
    QByteArray ReadFile(const QString& fileName) const;

    QTemporaryDir m_directory;
};

} // namespace test

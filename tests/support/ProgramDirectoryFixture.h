#pragma once

#include "TempProgramDir.h"

#include <QString>

#include <gtest/gtest.h>

namespace test {

// Gives each test an empty directory that stands for the program's own: the settings file, the
// source-table cache and the COMn links are looked for there. COM1 to COM12 are links to nothing,
// so that the start-up probe touches no real device of the machine; a test links the ones it uses.
class ProgramDirectoryFixture : public ::testing::Test
{
protected:
    ProgramDirectoryFixture();

    QString Path(const QString& fileName = QString()) const { return m_directory.Path(fileName); }
    void WriteFile(const QString& fileName, const QByteArray& contents) const;
    QByteArray ReadFile(const QString& fileName) const { return m_directory.ReadFile(fileName); }

    TempProgramDir m_directory;
};

} // namespace test

#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace test {

// Makes `COMn` in `directory` a link to `device`, replacing what was there.
bool LinkComPort(const QString& directory, int n, const QString& device);
// Makes `COMn` in `directory` a link to nothing: the port exists by name, but no device is behind it.
bool LinkComPortToNothing(const QString& directory, int n);

// A temporary directory that stands for the program's own while it lives: the settings file, the
// source-table cache and the COMn links are looked for there, and the credential key is kept there.
class TempProgramDir
{
public:
    TempProgramDir();
    ~TempProgramDir();

    TempProgramDir(const TempProgramDir&) = delete;
    TempProgramDir& operator=(const TempProgramDir&) = delete;

    bool IsValid() const { return m_directory.isValid(); }
    // `fileName` in the directory; the directory itself, with its '/', for an empty name.
    QString Path(const QString& fileName = QString()) const;

    bool WriteFile(const QString& fileName, const QByteArray& contents) const;
    QByteArray ReadFile(const QString& fileName) const;

    bool LinkComPort(int n, const QString& device) const;
    bool LinkComPortToNothing(int n) const;
    // COM1 to COM12 as links to nothing, so that the start-up probe touches no real device.
    bool LinkAllComPortsToNothing() const;

    // Puts a copy of the built program and its modules (the window's, TLS's) into the directory, so
    // that it runs from there; returns the program's path, or an empty text when one could not be
    // copied.
    QString CopyProgram() const;

private:
    QTemporaryDir m_directory;
};

} // namespace test

/*
 * Points the settings folder and the credential key directory at a temporary directory, and fills
 * that directory with files, COMn links and a copy of the built program. Both overrides are set on
 * construction and handed an empty path on destruction, in reverse order and before the directory
 * itself is deleted.
 */
#include "TempProgramDir.h"

#include "platform/CredentialStore.h"
#include "platform/SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace test {
namespace {

QString ComLinkPath(const QString& directory, int n)
{
    return QDir(directory).filePath(QStringLiteral("COM%1").arg(n));
}

} // namespace

bool LinkComPort(const QString& directory, int n, const QString& device)
{
    const QString link = ComLinkPath(directory, n);
    // QFile::link does not replace an existing name, so the old link goes first; a failed removal
    // is ignored because there may be none.
    QFile::remove(link);
    return QFile::link(device, link);
}

bool LinkComPortToNothing(const QString& directory, int n)
{
    // A symbolic link may name a target that does not exist, and nothing here creates
    // `no-device-3` and the like.
    return LinkComPort(directory, n, QDir(directory).filePath(QStringLiteral("no-device-%1").arg(n)));
}

TempProgramDir::TempProgramDir()
{
    platform::OverrideSettingsFolder(Path());
    // Keys made while it lives stay out of the user's own configuration.
    platform::CredentialStore::OverrideKeyDirectory(Path(QStringLiteral("keys")));
}

TempProgramDir::~TempProgramDir()
{
    platform::CredentialStore::OverrideKeyDirectory(QString());
    platform::OverrideSettingsFolder(QString());
}

QString TempProgramDir::Path(const QString& fileName) const
{
    return m_directory.path() + QLatin1Char('/') + fileName;
}

bool TempProgramDir::WriteFile(const QString& fileName, const QByteArray& contents) const
{
    QFile file(Path(fileName));
    // WriteOnly truncates, so shorter contents leave no tail of the old ones.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray TempProgramDir::ReadFile(const QString& fileName) const
{
    QFile file(Path(fileName));
    // A file that cannot be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TempProgramDir::LinkComPort(int n, const QString& device) const
{
    return test::LinkComPort(m_directory.path(), n, device);
}

bool TempProgramDir::LinkComPortToNothing(int n) const
{
    return test::LinkComPortToNothing(m_directory.path(), n);
}

bool TempProgramDir::LinkAllComPortsToNothing() const
{
    bool linked = true;
    for (int n = 1; n <= 12; ++n) {
        // The call stands left of `&&`, so the remaining ports are still linked after one fails.
        linked = LinkComPortToNothing(n) && linked;
    }
    return linked;
}

QString TempProgramDir::CopyProgram() const
{
    // The modules go beside the copy, where the program looks for them first.
    const QString copy = Path(QFileInfo(QStringLiteral(CORVANE_PROGRAM_PATH)).fileName());
    for (const QString& file :
         {QStringLiteral(CORVANE_PROGRAM_PATH), QStringLiteral(CORVANE_WINDOW_MODULE_PATH),
          QStringLiteral(CORVANE_TLS_MODULE_PATH)}) {
        const QString target = Path(QFileInfo(file).fileName());
        // QFile::copy refuses an existing target; removing it lets the program be copied again.
        QFile::remove(target);
        if (!QFile::copy(file, target)) {
            return QString();
        }
    }
    return copy;
}

} // namespace test

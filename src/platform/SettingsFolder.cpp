/*
 * Decides which folder holds the program's settings, and makes it on request. ChooseSettingsFolder
 * is the one place that answers: an override wins, else the result of Decide, worked out at the
 * first need and kept in `chosen`. SettingsFolder and MakeSettingsFolder go through it.
 * `folderMutex` guards both the override and the kept choice, so callers on different threads get
 * one answer.
 */
#include "SettingsFolder.h"

#include "platform/ModuleLoader.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

QMutex folderMutex;
QString overrideDirectory;
std::optional<SettingsFolderChoice> chosen;

bool Exists(const QString& path)
{
    // lstat does not follow links, so a link counts as existing even when its target is gone.
    struct stat entry = {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0;
}

// The install puts the program's modules at this path from its folder; the build tree and a copied
// program keep them beside the program.
bool IsInstalledLayout(const QString& programFolder)
{
    // A window module beside the program settles it as not installed, even when the module
    // directory exists as well.
    if (Exists(programFolder + QStringLiteral(CORVANE_WINDOW_MODULE))) {
        return false;
    }
    const QString modules = programFolder + QStringLiteral(CORVANE_MODULE_DIR);
    struct stat entry = {};
    // stat follows links here, so a link to a directory passes as the module directory.
    return ::stat(QFile::encodeName(modules).constData(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

QString UserConfigurationFolder()
{
    // XDG_CONFIG_HOME when it is absolute, else ~/.config; no application name is added.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Qt gives an empty text when it cannot determine the location.
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/corvane/");
}

// The order matters: an existing Corvane.ini wins before the folder is tested for writing or for
// the installed layout.
SettingsFolderChoice Decide()
{
    const QString program = QFile::decodeName(QByteArray::fromStdString(ExecutableFolder()));
    if (program.isEmpty()) {
        return {UserConfigurationFolder(), SettingsFolderKind::UserConfiguration};
    }
    // Settings an earlier version kept beside an installed program stay where they are.
    if (Exists(program + QStringLiteral("Corvane.ini"))) {
        return {program, SettingsFolderKind::BesideProgram};
    }
    const bool writable = ::access(QFile::encodeName(program).constData(), W_OK) == 0;
    if (!writable || IsInstalledLayout(program)) {
        return {UserConfigurationFolder(), SettingsFolderKind::UserConfiguration};
    }
    return {program, SettingsFolderKind::BesideProgram};
}

} // namespace

SettingsFolderChoice ChooseSettingsFolder()
{
    // Held while Decide runs, so two first callers cannot both decide. QMutex is not recursive:
    // nothing that Decide calls may come back to this method.
    QMutexLocker lock(&folderMutex);
    // `chosen` is left alone here, so lifting the override brings back a decision made earlier.
    if (!overrideDirectory.isEmpty()) {
        return {overrideDirectory, SettingsFolderKind::Given};
    }
    if (!chosen) {
        chosen = Decide();
    }
    return *chosen;
}

QString SettingsFolder()
{
    return ChooseSettingsFolder().path;
}

QString SettingsFolderText(const SettingsFolderChoice& choice)
{
    switch (choice.kind) {
    case SettingsFolderKind::Given:
        return QStringLiteral("Settings folder: ") + choice.path;
    case SettingsFolderKind::BesideProgram:
        return QStringLiteral("Settings folder: %1 (the program's own)").arg(choice.path);
    case SettingsFolderKind::UserConfiguration:
        return QStringLiteral("Settings folder: %1 (the user's configuration, as the program is installed)")
            .arg(choice.path);
    }
    // Reached only with a value outside the enumeration, as each kind returns above.
    return {};
}

QString MakeSettingsFolder()
{
    const QString chosen = SettingsFolder();
    const std::filesystem::path folder(QFile::encodeName(chosen).toStdString());
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return {};
    }
    // create_directories also returns false when it had nothing to create, so a failure needs the
    // error set as well.
    if (!std::filesystem::create_directories(folder, error) && error) {
        return QStringLiteral("%1 cannot be made: %2").arg(chosen, QString::fromLocal8Bit(error.message()));
    }
    // Only its user reads the folder that holds the login and the receiver's links.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return {};
}

void OverrideSettingsFolder(const QString& directory)
{
    QMutexLocker lock(&folderMutex);
    overrideDirectory = directory;
}

} // namespace platform

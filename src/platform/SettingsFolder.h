#pragma once

#include <QString>

namespace platform {

// Why the folder of Corvane.ini, sourcetable.dat and the COMn links is the one it is.
enum class SettingsFolderKind
{
    // --dir, or a test's folder.
    Given,
    // The program runs from a folder of its own (the build tree, a copied program), or an older
    // installed program kept its settings there: the files stand beside it.
    BesideProgram,
    // An installed program, whose folder holds programs rather than settings (the prefix's bin, or
    // a folder the user cannot write): the user's configuration folder, $XDG_CONFIG_HOME/corvane.
    UserConfiguration,
};

struct SettingsFolderChoice
{
    // Absolute, ending with '/'.
    QString path;
    SettingsFolderKind kind = SettingsFolderKind::BesideProgram;
};

// The folder of Corvane.ini, sourcetable.dat and the COMn links, ending with '/'. Decided once for
// the run; it needs no application object.
SettingsFolderChoice ChooseSettingsFolder();
QString SettingsFolder();

// "Settings folder: PATH", with why when it is not beside the program, for --help and the status.
QString SettingsFolderText(const SettingsFolderChoice& choice);

// Makes the chosen folder where it is missing (an installed program's first start), so that the
// settings and the table can be written there; empty on success, else why not.
QString MakeSettingsFolder();

// Makes SettingsFolder() answer `directory` (which must end with '/') instead; an empty text
// goes back to the rule. For --dir, and for tests that run the program's parts from a directory of
// their own.
void OverrideSettingsFolder(const QString& directory);

} // namespace platform

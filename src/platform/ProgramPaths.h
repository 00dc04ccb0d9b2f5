#pragma once

#include <QString>

// The folder of the program's files, ending with its separator: the settings folder, which is the
// program's own folder unless it is installed or told otherwise (platform/SettingsFolder.h).
QString GetProgramDirectory();
// `fileName` placed in that folder.
QString GetPathBesideProgram(const QString& fileName);

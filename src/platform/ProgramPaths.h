#pragma once

#include <QString>

// The directory of the running program, ending with its separator.
QString GetProgramDirectory();
// `fileName` placed in the program's directory.
QString GetPathBesideProgram(const QString& fileName);

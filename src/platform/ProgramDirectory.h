#pragma once

#include <QString>

namespace platform {

// The directory of the running program, ending with '/'.
QString ProgramDirectory();

// Makes ProgramDirectory() answer `directory` (which must end with '/') instead; an empty text
// goes back to the real one. For tests that run the program's parts from a directory of their own.
void OverrideProgramDirectory(const QString& directory);

} // namespace platform

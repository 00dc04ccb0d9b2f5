/*
 * Joins by plain concatenation, relying on the separator that ends the directory.
 */
#include "ProgramPaths.h"

#include "platform/ProgramDirectory.h"

QString GetProgramDirectory()
{
    return platform::ProgramDirectory();
}

QString GetPathBesideProgram(const QString& fileName)
{
    return GetProgramDirectory() + fileName;
}

/*
 * Forwards to SettingsFolder(), so an override set there moves these paths too.
 */
#include "ProgramPaths.h"

#include "platform/SettingsFolder.h"

QString GetProgramDirectory()
{
    return platform::SettingsFolder();
}

QString GetPathBesideProgram(const QString& fileName)
{
    return GetProgramDirectory() + fileName;
}

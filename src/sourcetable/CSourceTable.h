#pragma once

#include <QString>

// The parsed source table of the caster, read from the cache file beside the program.
class CSourceTable
{
public:
    CSourceTable();
    virtual ~CSourceTable() = default;

    bool Parse();
    QString LookupMountpoint(const QString& key, bool& needsNmea) const;

    QString m_strPath;
};

#include "CSourceTable.h"

#include "platform/ProgramPaths.h"
#include "sourcetable/StreamLabels.h"

CSourceTable::CSourceTable() : m_strPath(GetPathBesideProgram(QStringLiteral("sourcetable.dat"))) {}

// The records and their parser are still to come: until then no table is ever read.
bool CSourceTable::Parse()
{
    return false;
}

QString CSourceTable::LookupMountpoint(const QString&, bool& needsNmea) const
{
    needsNmea = false;
    return kUpdateSourceTable;
}

#pragma once

#include "sourcetable/CSourceTable.h"

#include <QString>

#include <cstdint>

// The details view of the streams, and the owner of the parsed source table.
// Its window comes with the dialogs; until then DoModal() ends at once with cancel.
class CSourceTableDlg
{
public:
    int DoModal() { return 0; }

    QString m_strDetails;
    QString m_strHostPort;
    QString m_strMountPoint;
    int32_t m_nEntry = 0;
    CSourceTable m_table;
};

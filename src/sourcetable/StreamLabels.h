#pragma once

#include <QString>

// The stream pick list's first entry; as a mount point it means that no stream is chosen.
inline const QString kUpdateSourceTable = QStringLiteral("Update source table");
// The network pick list's two fixed entries.
inline const QString kAllNetworks = QStringLiteral("All");
inline const QString kAllUnprotected = QStringLiteral("All Unprotected");

#pragma once

#include <QString>

#include <cstdint>

// The caster, the credential and the reconnection settings.
// Its window comes with the dialogs; until then DoModal() ends at once with cancel.
class CBroadcasterDlg
{
public:
    int DoModal() { return 0; }

    QString m_strUserPassword;
    QString m_strHostPort;
    int32_t m_nAttempts = 0;
    uint32_t m_nSeconds = 0;
    QString m_strCachePath;
    bool m_bChanged = false;
};

#pragma once

#include "ui/CComPortDlg.h"

#include <cstdint>

// The output settings: where the stream goes, and the serial settings behind them.
// Its window comes with the dialogs; until then DoModal() ends at once with cancel.
class CSettingsDlg
{
public:
    int DoModal() { return 0; }

    int32_t m_nOutput = -1; // 0 serial port, 1 none, -1 no choice yet
    CComPortDlg m_dlgComPort;
};

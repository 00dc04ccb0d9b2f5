#pragma once

#include "serial/ComSettings.h"

// The serial settings of the port towards the receiver.
// Its window comes with the dialogs; until then DoModal() ends at once with cancel.
class CComPortDlg
{
public:
    int DoModal() { return 0; }

    ComSettings m_settings;
};

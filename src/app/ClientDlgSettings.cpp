#include "app/CClientDlg.h"

// The settings file is still to come: nothing is read or written yet.
void CClientDlg::ReadSettings() {}

void CClientDlg::WriteSettings() {}

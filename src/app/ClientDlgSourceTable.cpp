#include "app/CClientDlg.h"

// The pick lists are filled from the source table, and the table downloaded, in steps still to
// come; until then the lists keep the template's entries.
bool CClientDlg::FillNetworkList(const QString&)
{
    return false;
}

void CClientDlg::FillStreamList(const QString&, const QString&) {}

void CClientDlg::OnStreamSelChange() {}

void CClientDlg::OnNetworkSelChange() {}

// Ends the run until the download itself is there.
void CClientDlg::OnLoadSourceTable()
{
    OnStopAll();
}

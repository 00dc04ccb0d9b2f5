#include "app/CClientDlg.h"
#include "control/Messages.h"
#include "platform/PostedMessage.h"
#include "sourcetable/StreamLabels.h"

#include <QComboBox>

// InThread has replaced the cache file with a table that reads (OnReceiveSourceTable): the window
// reads it into its table, refills both lists and ends the run, as the controller does without lists.
void CClientDlg::OnLoadSourceTable()
{
    // The template's list stands on no entry: a first download keeps "All" then, not an empty
    // filter that would list no stream at all.
    const QString keptNetwork = CurrentEntry(m_cbNetwork, kAllNetworks);
    // The stream that Start asked for, when the caster answered with its table instead.
    QString asked;
    if (!ReadLoadedTable(asked)) {
        return;
    }
    FillNetworkList(keptNetwork);
    FillStreamList(keptNetwork, asked);
    ApplyStreamKey();
    // A stream that the new table no longer lists is not chosen in its place by another.
    if (!asked.isEmpty() && m_strMountPoint != asked) {
        m_cbStream->setCurrentIndex(0);
        ApplyStreamKey();
    }
    SetStatus(TableLoadedStatus(asked));
    platform::Post(this, WM_STOP_ALL, m_runControl.Current());
}

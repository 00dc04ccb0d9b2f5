#include "CClientDlg.h"
#include "sourcetable/StreamLabels.h"

#include <QComboBox>

// InThread has replaced the cache file with a table that reads (OnReceiveSourceTable) and the
// engine has read it: the window refills both lists from it before the run ends.
void CClientDlg::TableRead(const QString& asked)
{
    // The template's list stands on no entry: a first download keeps "All" then, not an empty
    // filter that would list no stream at all.
    const QString keptNetwork = CurrentEntry(m_cbNetwork, kAllNetworks);
    FillNetworkList(keptNetwork);
    // `asked` is the stream that Start asked for, when the caster answered with its table instead.
    FillStreamList(keptNetwork, asked);
    ApplyStreamKey();
    // A stream that the new table no longer lists is not chosen in its place by another.
    if (!asked.isEmpty() && m_engine.Settings().mountPoint != asked) {
        m_cbStream->setCurrentIndex(0);
        ApplyStreamKey();
    }
}

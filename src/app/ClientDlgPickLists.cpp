#include "app/CClientDlg.h"
#include "sourcetable/PickListEntries.h"
#include "sourcetable/StreamKey.h"
#include "sourcetable/StreamLabels.h"

#include <QComboBox>

namespace {

// All entries in one insertion, so that a table of thousands of streams fills the list at once.
void Fill(QComboBox* list, const PickListEntries& entries)
{
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(entries.entries);
    list->setCurrentIndex(entries.selected);
    list->setUpdatesEnabled(true);
}

bool IsFixedNetwork(const QString& network)
{
    return network == kAllNetworks || network == kAllUnprotected;
}

} // namespace

bool CClientDlg::FillNetworkList(const QString& keep)
{
    const PickListEntries entries = NetworkEntries(m_dlgSourceTable.m_table, keep);
    Fill(m_cbNetwork, entries);
    return entries.found;
}

void CClientDlg::FillStreamList(const QString& filter, const QString& previousMountPoint)
{
    Fill(m_cbStream, StreamEntries(m_dlgSourceTable.m_table, filter, previousMountPoint));
}

QString CClientDlg::CurrentEntry(const QComboBox* list, const QString& none)
{
    return list->currentIndex() >= 0 ? list->itemText(list->currentIndex()) : none;
}

void CClientDlg::ApplyStreamKey()
{
    bool needsNmea = false;
    const QString mountPoint = m_dlgSourceTable.m_table.LookupMountpoint(
        StreamKey(CurrentEntry(m_cbStream), CurrentEntry(m_cbNetwork, kAllNetworks)), needsNmea);
    SetMountPoint(mountPoint, needsNmea);
}

// Picking a stream moves the network list to the stream's own network and narrows the stream
// list to it, with the stream kept selected through its mount point.
void CClientDlg::OnStreamSelChange()
{
    QString stream = CurrentEntry(m_cbStream);
    if (stream == kUpdateSourceTable) {
        return;
    }
    const CSourceTable& table = m_dlgSourceTable.m_table;
    const QString network = CurrentEntry(m_cbNetwork);
    if (!IsFixedNetwork(network)) {
        // A full label (the list was filled under "All") names its network; a cut one needs it back.
        if (!FillNetworkList(table.LookupStreamNetwork(stream))) {
            stream += QLatin1Char('/') + network;
        }
    }
    bool needsNmea = false;
    const QString mountPoint = table.LookupMountpoint(stream, needsNmea);
    SetMountPoint(mountPoint, needsNmea);
    const QString streamNetwork = table.LookupStreamNetwork(stream);
    if (FillNetworkList(streamNetwork)) {
        FillStreamList(streamNetwork, m_strMountPoint);
    } else {
        FillStreamList(kAllNetworks, m_strMountPoint);
    }
}

void CClientDlg::OnNetworkSelChange()
{
    m_strNetwork = CurrentEntry(m_cbNetwork);
    FillStreamList(m_strNetwork, QString());
    ApplyStreamKey();
}

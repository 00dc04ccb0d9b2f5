#include "app/CClientDlg.h"
#include "sourcetable/PickListEntries.h"
#include "sourcetable/StreamKey.h"
#include "sourcetable/StreamLabels.h"
#include "ui/StreamListModel.h"

#include <QComboBox>
#include <QStringListModel>

#include <utility>

namespace {

// All entries at once into the lists' models (ui::BuildMainWindow), without an item and a repaint
// for each entry.
void Fill(QComboBox* list, const PickListEntries& entries)
{
    static_cast<QStringListModel*>(list->model())->setStringList(entries.entries);
    list->setCurrentIndex(entries.selected);
}

void Fill(QComboBox* list, StreamListEntries entries)
{
    const int selected = entries.selected;
    static_cast<ui::StreamListModel*>(list->model())->SetEntries(std::move(entries));
    list->setCurrentIndex(selected);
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

void CClientDlg::ResetPickLists()
{
    Fill(m_cbNetwork, PickListEntries{.entries = {kAllNetworks}});
    Fill(m_cbStream, StreamListEntries());
}

int CClientDlg::CurrentEntryIndex(const QComboBox* list)
{
    const QString shown = list->currentText();
    const int current = list->currentIndex();
    if (current >= 0 && list->itemText(current) == shown) {
        return current;
    }
    // Typed: compared with every entry, exactly, as the table's labels and mount points are.
    return list->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QString CClientDlg::CurrentEntry(const QComboBox* list, const QString& none)
{
    const int entry = CurrentEntryIndex(list);
    return entry >= 0 ? list->itemText(entry) : none;
}

bool CClientDlg::ApplyStreamKey()
{
    const StreamRecord* stream = m_dlgSourceTable.m_table.FindStream(
        StreamKey(CurrentEntry(m_cbStream), CurrentEntry(m_cbNetwork, kAllNetworks)));
    m_engine.SetMountPoint(stream);
    return stream != nullptr;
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
    const QString network = CurrentEntry(m_cbNetwork, kAllNetworks);
    if (!IsFixedNetwork(network)) {
        // A full label (the list was filled under "All") names its network; a cut one needs it back.
        if (!FillNetworkList(table.LookupStreamNetwork(stream))) {
            stream += QLatin1Char('/') + network;
        }
    }
    m_engine.SetMountPoint(table.FindStream(stream));
    const QString streamNetwork = table.LookupStreamNetwork(stream);
    if (FillNetworkList(streamNetwork)) {
        FillStreamList(streamNetwork, m_engine.Settings().mountPoint);
    } else {
        FillStreamList(kAllNetworks, m_engine.Settings().mountPoint);
    }
}

void CClientDlg::OnNetworkSelChange()
{
    m_engine.SetNetwork(CurrentEntry(m_cbNetwork, kAllNetworks));
    FillStreamList(m_engine.Settings().network, QString());
    ApplyStreamKey();
}

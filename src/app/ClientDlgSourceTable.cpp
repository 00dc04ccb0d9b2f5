#include "app/CClientDlg.h"
#include "app/Messages.h"
#include "app/StatusTexts.h"
#include "platform/PostedMessage.h"
#include "sourcetable/SourceTableDownload.h"
#include "sourcetable/StreamLabels.h"

#include <QSaveFile>

#include <chrono>

namespace {

const QString kNoTable = QStringLiteral("NO SOURCETABLE AVAILABLE");

// Why a download ended before the caster's reply did, as the status line says it.
enum class Cut
{
    None,
    TooLarge,
    TooSlow,
};

} // namespace

// Runs on the window thread, which answers nothing meanwhile: the caster's reply is stored beside
// the cache file, and only a reply that ended, within the limits, replaces it and is read back.
void CClientDlg::OnLoadSourceTable()
{
    // The template's list stands on no entry: a first download keeps "All" then, not an empty
    // filter that would list no stream at all.
    const QString keptNetwork = CurrentEntry(m_cbNetwork, kAllNetworks);
    TCPSocket& socket = m_tcpSocket;
    SourceTableDownload download;
    QSaveFile file(m_strCachePath);
    if (!file.open(QIODevice::WriteOnly)) {
        platform::Post(this, WM_STOP_ALL, m_runControl.Current());
        return;
    }
    bool written = file.write(download.TakeFirstBlock(socket.Received())) >= 0;

    const auto started = std::chrono::steady_clock::now();
    Cut cut = Cut::None;
    for (;;) {
        const bool received = socket.recvMsg();
        if (!received && download.EndSeen()) {
            break;
        }
        written =
            file.write(download.TakeBlock(received ? socket.Received() : QByteArrayView())) >= 0 && written;
        if (download.TooLarge()) {
            cut = Cut::TooLarge;
            break;
        }
        if (std::chrono::steady_clock::now() - started > m_downloadTimeLimit) {
            cut = Cut::TooSlow;
            break;
        }
    }

    if (cut != Cut::None || !written || !file.commit()) {
        // The previous table stays, in the file and in the lists.
        file.cancelWriting();
        SetStatus(cut == Cut::TooLarge  ? kTableTooLarge
                  : cut == Cut::TooSlow ? kTableTooSlow
                                        : kTableNotStored);
    } else if (m_dlgSourceTable.m_table.Parse()) {
        FillNetworkList(keptNetwork);
        FillStreamList(keptNetwork, QString());
        ApplyStreamKey();
        SetStatus(download.NoTable() ? kNoTable : QStringLiteral("Updated source table."));
    } else {
        SetStatus(kCorruptTable);
        OnStopAll();
        // The stop has ended the run, so the stop-all below is dropped: show the text here.
        if (download.NoTable()) {
            SetStatus(kNoTable);
            UpdateData(false);
        }
    }
    platform::Post(this, WM_STOP_ALL, m_runControl.Current());
}

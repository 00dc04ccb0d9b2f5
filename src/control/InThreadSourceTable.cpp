#include "control/CClientState.h"
#include "control/InThread.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "ntrip/NtripReply.h"
#include "sourcetable/SourceTableCacheFile.h"
#include "sourcetable/SourceTableDownload.h"

#include <chrono>
#include <mutex>
#include <optional>

bool InThread::TakeReceived(SourceTableDownload& download, bool first, std::optional<ChunkedDecoder>& chunks)
{
    TCPSocket& socket = m_pOwner->m_tcpSocket;
    std::lock_guard lock(socket.m_lock);
    const QByteArrayView block = socket.Received();
    qsizetype bodyStart = 0;
    if (first && block.startsWith("HTTP/1.")) {
        // OnSendRequest has received the whole header.
        bodyStart = StreamStart(block);
        bodyStart = bodyStart < 0 ? block.size() : bodyStart;
        if (ReadReplyBody(block.first(bodyStart)).chunked) {
            chunks.emplace();
        }
    }
    QByteArray decoded;
    QByteArrayView taken = block;
    if (chunks) {
        // The header as it came, the body without its framing: the bytes a plain reply of the
        // same table leaves in the cache.
        decoded = block.first(bodyStart).toByteArray();
        chunks->Decode(block.sliced(bodyStart), decoded);
        taken = decoded;
    }
    if (first) {
        download.TakeFirstBlock(taken);
    } else {
        download.TakeBlock(taken);
    }
    return ReportIfCurrent([&] { CountReceived(socket.m_length); });
}

// The rest of the caster's table, behind the first block that OnSendRequest left in the buffer,
// is received here while the window goes on answering; the counter shows what came. Only a reply
// that reads as a table replaces the cache file, and only while the run is open: a stop closes
// the socket, which ends the receive at once, and the old file stays. The window then reads the
// new file into its table (WM_LOAD_SOURCETABLE).
void InThread::OnReceiveSourceTable()
{
    TCPSocket& socket = m_pOwner->m_tcpSocket;
    SourceTableDownload download;
    std::optional<ChunkedDecoder> chunks;
    if (!TakeReceived(download, true, chunks)) {
        return;
    }
    const auto bodyGoesOn = [&] { return !chunks || chunks->Status() == ChunkedDecoder::State::Body; };
    const auto started = std::chrono::steady_clock::now();
    // A receive that brings nothing ends the reply: the caster closed, failed or stayed silent;
    // a chunked body ends with its last chunk.
    while (!download.HasNul() && bodyGoesOn() && socket.recvMsg()) {
        if (!TakeReceived(download, false, chunks)) {
            return;
        }
        if (download.TooLarge()) {
            Fail(RunFailure::TableFailed, kTableTooLarge);
            return;
        }
        if (std::chrono::steady_clock::now() - started > m_pOwner->m_timeouts.download) {
            Fail(RunFailure::TableFailed, kTableTooSlow);
            return;
        }
    }
    if (!IsCurrent()) {
        return;
    }
    if (chunks && chunks->Status() == ChunkedDecoder::State::Broken) {
        Fail(RunFailure::TableFailed, kBrokenChunkedStream);
        return;
    }
    if (!download.IsTable()) {
        Fail(RunFailure::TableFailed, download.NoTable() ? kNoSourceTable : kBrokenTable);
        return;
    }
    SourceTableCacheFile file(m_pOwner->m_strCachePath);
    if (!file.Write(download.Stored())) {
        Fail(RunFailure::TableFailed, kTableNotStored);
        return;
    }
    // Under the run lock: a stop that came first leaves the old file in place.
    ReportIfCurrent([&] {
        if (file.Commit()) {
            m_pOwner->m_bNoTable = download.NoTable();
            PostToWindow(WM_LOAD_SOURCETABLE);
        } else {
            m_pOwner->SetStatusLocked(kTableNotStored, QString());
            m_pOwner->m_lastFailure = RunFailure::TableFailed;
            PostToWindow(WM_REFRESH_VIEW);
            PostToWindow(WM_STOP_ALL);
        }
    });
}

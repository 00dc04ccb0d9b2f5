#include "app/CClientDlg.h"
#include "app/InThread.h"
#include "app/Messages.h"
#include "ntrip/NtripReply.h"
#include "ntrip/NtripRequest.h"

#include <cstring>
#include <mutex>

namespace {

// Another attempt is made only inside a reconnect cycle (the attempts left differ from the
// setting) and while attempts are left; the first attempt of a run that fails ends the run.
bool MayRetry(const CClientDlg& owner)
{
    const int32_t left = owner.m_nAttemptsLeft;
    return left != owner.m_dlgBroadcaster.m_nAttempts && left >= 1;
}

} // namespace

void InThread::OnConnectServer()
{
    CClientDlg& owner = *m_pOwner;
    ReportIfCurrent([&] {
        owner.m_strStatus = QStringLiteral("Connect to Server");
        PostToWindow(WM_REFRESH_VIEW);
    });
    {
        std::lock_guard lock(owner.m_tcpSocket.m_lock);
        // A stop that came first would only wait for a connection it then closes.
        if (!owner.m_runControl.IsCurrent(m_run)) {
            return;
        }
        owner.m_tcpSocket.ConnectSocket(owner.m_szAddress, owner.m_nPort);
    }
    const bool current = ReportIfCurrent([&] {
        if (owner.m_tcpSocket.m_connected) {
            owner.m_strStatus = QStringLiteral("Connected to Server");
            PostToWindow(WM_REFRESH_VIEW);
            PostToSelf(WM_SEND_REQUEST);
            return;
        }
        owner.m_strStatus = QStringLiteral("ERROR: Connection to Server failed.");
        PostToWindow(WM_REFRESH_VIEW);
        if (MayRetry(owner)) {
            --owner.m_nAttemptsLeft;
            PostToWindow(WM_START_RECONNECT_TIMER);
        } else {
            PostToWindow(WM_STOP_ALL);
        }
    });
    // A stop that came during the wait found nothing to close yet: nothing of it stays open.
    if (!current) {
        std::lock_guard lock(owner.m_tcpSocket.m_lock);
        owner.m_tcpSocket.CloseSocket();
    }
}

void InThread::OnSendRequest()
{
    CClientDlg& owner = *m_pOwner;
    TCPSocket& socket = owner.m_tcpSocket;

    // The mount point may come from a downloaded source table: one too long for the buffer is
    // refused instead of being cut.
    const std::optional<QByteArray> request = BuildNtripRequest(
        owner.m_strMountPoint, owner.m_dlgBroadcaster.m_strUserPassword, TCPSocket::kBufferSize);
    if (!request) {
        ReportIfCurrent([&] {
            owner.m_strStatus = QStringLiteral("ERROR: Mount point too long.");
            PostToWindow(WM_REFRESH_VIEW);
            PostToWindow(WM_STOP_ALL);
        });
        return;
    }
    {
        std::lock_guard lock(socket.m_lock);
        std::memcpy(socket.m_buffer, request->constData(), static_cast<size_t>(request->size()));
        socket.m_buffer[request->size()] = '\0';
        socket.m_length = static_cast<int32_t>(request->size());
        // A failed send shows as a reply that does not come.
        static_cast<void>(socket.sendMsg());
    }

    // Only the first chunk of the reply is examined, up to its first NUL byte.
    const QByteArray reply = socket.recvMsg() ? QByteArray(socket.m_buffer) : QByteArray();
    const NtripReply kind = ClassifyReply(reply);

    ReportIfCurrent([&] {
        switch (kind) {
        case NtripReply::SourceTable:
            // The connection stays open with the reply in the buffer, where the download begins.
            if (MayRetry(owner)) {
                --owner.m_nAttemptsLeft;
                PostToWindow(WM_START_RECONNECT_TIMER);
            } else {
                PostToWindow(WM_LOAD_SOURCETABLE);
            }
            break;
        case NtripReply::Unauthorized:
            owner.m_strStatus = QStringLiteral("Adjust User-ID and Password");
            PostToWindow(WM_REFRESH_VIEW);
            PostToWindow(WM_STOP_ALL);
            break;
        case NtripReply::Stream:
            // Input that the receiver sent before the stream began is stale; in output mode
            // none the port is closed and the purge simply fails.
            static_cast<void>(owner.m_serialPort.PurgeReceive());
            if (owner.m_bNeedsNmea) {
                PostToSelf(WM_SEND_NMEA);
            } else {
                PostToOutThread(WM_RECEIVE_DATA);
            }
            owner.m_nAttemptsLeft = owner.m_dlgBroadcaster.m_nAttempts;
            break;
        case NtripReply::Other:
            owner.m_strStatus = QString::fromUtf8(reply);
            PostToWindow(WM_REFRESH_VIEW);
            PostToWindow(WM_STOP_ALL);
            break;
        }
    });
}

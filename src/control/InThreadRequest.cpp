#include "control/CClientState.h"
#include "control/InThread.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "ntrip/CasterText.h"
#include "ntrip/NtripReply.h"
#include "ntrip/NtripRequest.h"
#include "ntrip/ReplyReceiver.h"

#include <chrono>
#include <cstring>
#include <mutex>

using namespace std::chrono_literals;

namespace {

constexpr auto kReplyWait = 20s;

QString RefusalStatus(TlsRefusal refusal)
{
    switch (refusal) {
    case TlsRefusal::Expired:
        return kTlsCertificateExpired;
    case TlsRefusal::WrongHost:
        return kTlsWrongHost;
    case TlsRefusal::UnknownIssuer:
        return kTlsUnknownIssuer;
    case TlsRefusal::Untrusted:
        return kTlsUntrusted;
    case TlsRefusal::Unavailable:
        return kTlsUnavailable;
    case TlsRefusal::None:
    case TlsRefusal::Failed:
        break;
    }
    return kTlsHandshakeFailed;
}

// Why a stream's or a table's header was not taken, for the tooltip.
QString BrokenReplyReason(ReplyReception reception)
{
    switch (reception) {
    case ReplyReception::HeaderTooLong:
        return HeaderTooLongReason(TCPSocket::kBufferSize);
    case ReplyReception::HeaderTooSlow:
        return kHeaderTooSlowReason;
    case ReplyReception::HeaderCut:
        return kHeaderCutReason;
    case ReplyReception::HeaderFolded:
        return kHeaderFoldedReason;
    case ReplyReception::Whole:
    case ReplyReception::NoReply:
    case ReplyReception::Closed:
        break;
    }
    return {};
}

} // namespace

// Another attempt is made only inside a reconnect cycle (the attempts left differ from the
// setting) and while attempts are left; the first attempt of a run that fails ends the run.
bool InThread::MayRetry() const
{
    const int32_t left = m_pOwner->m_nAttemptsLeft;
    return left != Run().attempts && left >= 1;
}

// Call under the run lock: lowers the attempts left and starts the countdown when another
// attempt may be made; returns whether it did.
bool InThread::Retry()
{
    if (!MayRetry()) {
        return false;
    }
    --m_pOwner->m_nAttemptsLeft;
    PostToWindow(WM_START_RECONNECT_TIMER);
    return true;
}

void InThread::OnConnectServer()
{
    TCPSocket& socket = m_pOwner->m_tcpSocket;
    Report(QStringLiteral("Connect to Server"));
    TlsHandshake handshake;
    {
        std::lock_guard lock(socket.m_lock);
        // A stop that came first would only wait for a connection it then closes.
        if (!IsCurrent()) {
            return;
        }
        socket.ConnectSocket(Run().address.constData(), Run().port);
        if (socket.m_connected && UsesTls(Run().protocol)) {
            handshake = socket.StartTls(Run().host);
        }
    }
    // A caster that TLS refuses is refused again on the next attempt, and plain TCP would send the
    // login in the clear: the run ends. The refusal has closed the socket.
    if (handshake.refusal != TlsRefusal::None) {
        Report(RefusalStatus(handshake.refusal), {WM_STOP_ALL},
               QStringLiteral("%1: %2").arg(Run().host, QString::fromStdString(handshake.detail)));
        return;
    }
    const bool connected = socket.m_connected;
    const bool current = connected ? Report(QStringLiteral("Connected to Server")) : ReportIfCurrent([&] {
        m_pOwner->SetStatusLocked(kConnectionFailed, QString());
        PostToWindow(WM_REFRESH_VIEW);
        if (!Retry()) {
            PostToWindow(WM_STOP_ALL);
        }
    });
    if (current && connected) {
        PostToSelf(WM_SEND_REQUEST);
    }
    // A stop that came during the wait found nothing to close yet: nothing of it stays open.
    if (!current) {
        std::lock_guard lock(socket.m_lock);
        socket.CloseSocket();
    }
}

void InThread::OnSendRequest()
{
    TCPSocket& socket = m_pOwner->m_tcpSocket;

    // The mount point may come from a downloaded source table: one that would break the request
    // line, or too long for the buffer, is refused instead of being sent or cut.
    if (!IsSendableMountPoint(Run().mountPoint)) {
        Report(kUnsendableMountPoint, {WM_STOP_ALL});
        return;
    }
    if (IsNtrip2(Run().protocol) && !IsSendableMountPoint(Run().host.toUtf8())) {
        Report(kUnsendableHost, {WM_STOP_ALL});
        return;
    }
    const std::optional<QByteArray> request =
        BuildNtripRequest(Run().protocol, CasterHost{Run().host, Run().port}, Run().mountPoint,
                          Run().userPassword, TCPSocket::kBufferSize);
    if (!request) {
        Report(kMountPointTooLong, {WM_STOP_ALL});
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

    const ReceivedReply reply = ReceiveReply(socket, std::chrono::steady_clock::now() + kReplyWait);
    const QByteArrayView received = socket.Received();
    switch (reply.reception) {
    case ReplyReception::Whole:
        break;
    case ReplyReception::NoReply:
        Report(kNoReply, {WM_STOP_ALL});
        return;
    case ReplyReception::Closed:
        Report(kCasterClosed, {WM_STOP_ALL});
        return;
    case ReplyReception::HeaderTooLong:
    case ReplyReception::HeaderTooSlow:
    case ReplyReception::HeaderCut:
    case ReplyReception::HeaderFolded:
        Report(kBrokenReply, {WM_STOP_ALL},
               BrokenReplyDetail(CasterText(received), BrokenReplyReason(reply.reception)));
        return;
    }
    if (reply.type == ReplyType::Stream) {
        KeepStreamStart(socket, reply.bodyStart);
        // The framing belongs to this connection's reply: a fresh decoder, or none.
        std::lock_guard lock(socket.m_lock);
        m_pOwner->m_streamChunks.reset();
        if (reply.body.chunked) {
            m_pOwner->m_streamChunks.emplace();
        }
    }

    switch (reply.type) {
    case ReplyType::SourceTable:
        // The connection stays open with the reply in the buffer, where the download begins.
        ReportIfCurrent([&] {
            if (!Retry()) {
                PostToSelf(WM_RECEIVE_SOURCETABLE);
            }
        });
        break;
    case ReplyType::Unauthorized:
        Report(QStringLiteral("Adjust User-ID and Password"), {WM_STOP_ALL});
        break;
    case ReplyType::Stream:
        ReportIfCurrent([&] {
            // Input that the receiver sent before the stream began is stale; in output mode
            // none the port is closed and the purge simply fails.
            static_cast<void>(m_pOwner->m_serialPort.PurgeReceive());
            if (Run().needsNmea) {
                PostToSelf(WM_SEND_NMEA);
            } else {
                PostToOutThread(WM_RECEIVE_DATA);
                FollowReceiver();
            }
            m_pOwner->m_nAttemptsLeft = Run().attempts;
        });
        break;
    case ReplyType::Forbidden:
    case ReplyType::NotFound:
    case ReplyType::ServerError:
    case ReplyType::Other:
        // The caster's first line, and the rest of its header for the tooltip: never its body,
        // which may be a page of markup or lines made to look like Corvane's.
        Report(kCasterAnswered + CasterText(received), {WM_STOP_ALL},
               CasterHeaderText(reply.bodyStart < 0 ? received : received.first(reply.bodyStart)));
        break;
    }
}

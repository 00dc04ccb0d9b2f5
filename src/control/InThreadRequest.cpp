#include "control/CClientState.h"
#include "control/InThread.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "ntrip/CasterText.h"
#include "ntrip/HostPort.h"
#include "ntrip/NtripReply.h"
#include "ntrip/NtripRequest.h"
#include "ntrip/ReplyReceiver.h"
#include "platform/HostLookup.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;

namespace {

RunFailure RefusalFailure(TlsRefusal refusal)
{
    switch (refusal) {
    case TlsRefusal::Expired:
    case TlsRefusal::WrongHost:
    case TlsRefusal::UnknownIssuer:
    case TlsRefusal::Untrusted:
        return RunFailure::CertificateRefused;
    case TlsRefusal::Unavailable:
        return RunFailure::TlsUnavailable;
    case TlsRefusal::None:
    case TlsRefusal::Failed:
        break;
    }
    return RunFailure::TlsHandshakeFailed;
}

// A caster that forbids the stream refuses the login too (casters answer 403 to a user who may not
// have that stream); an error of its own may pass; anything else is an unexpected reply.
RunFailure RefusalFailure(ReplyType type)
{
    switch (type) {
    case ReplyType::Forbidden:
        return RunFailure::LoginRefused;
    case ReplyType::ServerError:
        return RunFailure::CasterError;
    default:
        break;
    }
    return RunFailure::UnexpectedReply;
}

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

// Call under the run lock. A table in the place of the stream is another attempt inside the
// window's reconnect cycle, by the window's rule; the service stores the table first and tries
// again by its own rule once the table is read. Starts the countdown, and returns whether it did.
bool InThread::RetryInsteadOfTable()
{
    if (m_pOwner->m_retry.GetMode() != RetryRule::Mode::Attempts ||
        !m_pOwner->RetryAfterLocked(RunFailure::NotOnCaster, Run().attempts)) {
        return false;
    }
    PostToWindow(WM_START_RECONNECT_TIMER);
    return true;
}

void InThread::OnConnectServer()
{
    TCPSocket& socket = m_pOwner->m_tcpSocket;
    Enter(RunState::Connecting);
    Report(kConnecting);
    TlsHandshake handshake;
    std::optional<platform::HostLookupResult> lookupFailed;
    {
        std::lock_guard lock(socket.m_lock);
        // A stop that came first would only wait for a connection it then closes.
        if (!IsCurrent()) {
            return;
        }
        socket.m_connectLimit = m_pOwner->m_timeouts.connect;
        socket.m_receiveLimit = m_pOwner->m_timeouts.receive;
        socket.m_handshakeLimit = m_pOwner->m_timeouts.handshake;
        // A name is looked up at every attempt: a caster that moves is found at its new address.
        // An address is used as it stands, as is a dotted text that reads as none (it then fails
        // to connect).
        if (IsNumericHost(Run().host)) {
            socket.ConnectSocket(Run().host.toUtf8().constData(), Run().port);
        } else {
            Enter(RunState::LookingUp);
            // Nothing when a stop ended the look-up.
            const std::optional<platform::HostLookupResult> found =
                socket.LookUp(m_pOwner->m_lookupHost, Run().host.toUtf8());
            Enter(RunState::Connecting);
            if (found && found->outcome == platform::HostLookupResult::Outcome::Found) {
                socket.ConnectSocket(found->addresses, Run().port);
            } else {
                // Nothing of an earlier connection stays open, as after a failed connection.
                socket.CloseSocket();
                lookupFailed = found;
            }
        }
        if (socket.m_connected && UsesTls(Run().protocol)) {
            handshake = socket.StartTls(Run().host);
        }
    }
    // A caster that TLS refuses is refused again on the next attempt, and plain TCP would send the
    // login in the clear: the run ends. The refusal has closed the socket.
    if (handshake.refusal != TlsRefusal::None) {
        Fail(RefusalFailure(handshake.refusal), RefusalStatus(handshake.refusal),
             QStringLiteral("%1: %2").arg(Run().host, QString::fromStdString(handshake.detail)));
        return;
    }
    const bool connected = socket.m_connected;
    // A name not found may be found on the next attempt (a network still coming up): it takes the
    // failed connection's way, with the resolver's words in the detail.
    const QString failure = lookupFailed ? kCasterNameNotFound : kConnectionFailed;
    const QString detail =
        lookupFailed ? QStringLiteral("%1: %2").arg(Run().host, lookupFailed->reason) : QString();
    const bool current =
        connected
            ? Report(kConnected)
            : Fail(lookupFailed ? RunFailure::NameNotFound : RunFailure::ConnectionFailed, failure, detail);
    if (current && connected) {
        Enter(RunState::Asking);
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
        Fail(RunFailure::BadRequest, kUnsendableMountPoint);
        return;
    }
    if (IsNtrip2(Run().protocol) && !IsSendableMountPoint(Run().host.toUtf8())) {
        Fail(RunFailure::BadRequest, kUnsendableHost);
        return;
    }
    const std::optional<QByteArray> request =
        BuildNtripRequest(Run().protocol, CasterHost{Run().host, Run().port}, Run().mountPoint,
                          Run().userPassword, TCPSocket::kBufferSize);
    if (!request) {
        Fail(RunFailure::BadRequest, kMountPointTooLong);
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

    const ReceivedReply reply =
        ReceiveReply(socket, std::chrono::steady_clock::now() + m_pOwner->m_timeouts.reply);
    const QByteArrayView received = socket.Received();
    switch (reply.reception) {
    case ReplyReception::Whole:
        break;
    case ReplyReception::NoReply:
        Fail(RunFailure::NoReply, kNoReply);
        return;
    case ReplyReception::Closed:
        Fail(RunFailure::ClosedBeforeReply, kCasterClosed);
        return;
    case ReplyReception::HeaderTooLong:
    case ReplyReception::HeaderTooSlow:
    case ReplyReception::HeaderCut:
    case ReplyReception::HeaderFolded:
        Fail(RunFailure::UnexpectedReply, kBrokenReply,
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
            if (!RetryInsteadOfTable()) {
                m_pOwner->m_state = RunState::DownloadingTable;
                PostToSelf(WM_RECEIVE_SOURCETABLE);
            }
        });
        break;
    case ReplyType::Unauthorized:
        Fail(RunFailure::LoginRefused, kLoginRefused);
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
            m_pOwner->m_retry.NoteStreamStarted(std::chrono::steady_clock::now());
            m_pOwner->m_state = RunState::Streaming;
        });
        break;
    case ReplyType::Forbidden:
    case ReplyType::NotFound:
    case ReplyType::ServerError:
    case ReplyType::Other:
        // The caster's first line, and the rest of its header for the tooltip: never its body,
        // which may be a page of markup or lines made to look like Corvane's.
        Fail(RefusalFailure(reply.type), kCasterAnswered + CasterText(received),
             CasterHeaderText(reply.bodyStart < 0 ? received : received.first(reply.bodyStart)));
        break;
    }
}

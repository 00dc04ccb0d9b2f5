/*
 * Relays the stream in rounds, each step a message that the thread posts to itself. OnReceiveData
 * fetches and counts a chunk, OnDispatchData picks the output, and the port write or OnNoOutput
 * asks for the next chunk. The rounds end when a handler returns without posting the next step.
 */
#include "app/CClientDlg.h"
#include "app/Messages.h"
#include "app/OutThread.h"
#include "platform/Pause.h"
#include "serial/CounterText.h"

#include <chrono>
#include <mutex>

using namespace std::chrono_literals;

namespace {

constexpr auto kReceivePause = 250ms;
// The counter starts again from 0 above this total.
constexpr int32_t kTotalWrap = 999999999;

} // namespace

void OutThread::OnReceiveData()
{
    CClientDlg& owner = *m_pOwner;
    TCPSocket& socket = owner.m_tcpSocket;

    if (owner.m_dlgSettings.m_nOutput == 0 && !owner.m_serialPort.m_isOpen) {
        return;
    }
    if (!socket.m_connected) {
        ReportIfCurrent([&] { PostToWindow(WM_STOP_ALL); });
        return;
    }

    if (!socket.recvMsg()) {
        // Under the run lock, so that this close and the one of a stop never overlap, and a
        // receive that failed because of the stop does nothing at all.
        ReportIfCurrent([&] {
            socket.CloseSocket();
            owner.m_strStatus = QStringLiteral("ERROR: Connection to Server failed.");
            PostToWindow(WM_REFRESH_VIEW);
            --owner.m_nAttemptsLeft;
            PostToWindow(WM_START_RECONNECT_TIMER);
        });
        return;
    }

    bool counted = false;
    {
        // Keeps m_length steady while it is counted; the block releases the lock before the pause.
        std::lock_guard lock(socket.m_lock);
        counted = ReportIfCurrent([&] {
            int32_t total = owner.m_nTotalBytes += socket.m_length;
            // The remainder makes the position start over at each multiple of the range: 2500
            // bytes with a range of 1000 stand at 500. The range must not be 0.
            owner.m_nProgressPos = total % owner.m_nProgressRange;
            PostToWindow(WM_UPDATE_PROGRESS);
            if (total > kTotalWrap) {
                total = 0;
                owner.m_nTotalBytes = 0;
            }
            owner.m_strBytes = CounterText(total);
            PostToWindow(WM_REFRESH_VIEW);
        });
    }
    if (!counted) {
        return;
    }
    platform::Pause(kReceivePause);
    PostToSelf(WM_DISPATCH_DATA);
}

void OutThread::OnDispatchData()
{
    switch (m_pOwner->m_dlgSettings.m_nOutput) {
    case 0:
        PostToSelf(WM_WRITE_PORT);
        break;
    case 1:
        PostToSelf(WM_NO_OUTPUT);
        break;
    // For another output value nothing is posted, so the relay stops here.
    default:
        break;
    }
}

void OutThread::OnNoOutput()
{
    ReportIfCurrent([&] {
        m_pOwner->m_strStatus = QStringLiteral("Reading data stream...");
        PostToWindow(WM_REFRESH_VIEW);
    });
    // Needs no pause of its own, since OnReceiveData waits in each round.
    PostToSelf(WM_RECEIVE_DATA);
}

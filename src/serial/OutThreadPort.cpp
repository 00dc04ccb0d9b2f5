#include "app/CClientDlg.h"
#include "app/Messages.h"
#include "app/OutThread.h"
#include "platform/Pause.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

constexpr auto kWritePause = 250ms;
// A chunk that took longer than this to go out means the port cannot keep up with the stream.
constexpr qint64 kTooSlowSeconds = 20;

} // namespace

void OutThread::OnOpenPort()
{
    // The selection is mirrored for this thread: it must not wait for the window, which may be
    // waiting for the port's lock at Stop.
    const int selection = m_pOwner->m_nStreamSelection;
    CSerialPort& port = m_pOwner->m_serialPort;

    std::lock_guard portLock(port.m_lock);
    const bool opened = port.Open();
    const bool current = ReportIfCurrent([&] {
        if (!opened) {
            m_pOwner->m_strStatus = QStringLiteral("ERROR#5: Failed to set up %1").arg(port.m_name);
            PostToWindow(WM_REFRESH_VIEW);
            PostToWindow(WM_STOP_ALL);
        } else if (m_pOwner->m_bNeedsNmea && selection != 0) {
            PostToInThread(WM_READ_NMEA);
        } else {
            PostToInThread(WM_CONNECT_SERVER);
        }
    });
    // Stop may have closed the port just before this open: nothing of a stopped run stays open.
    if (!current) {
        port.Close();
    }
}

void OutThread::OnWritePort()
{
    CSerialPort& port = m_pOwner->m_serialPort;
    if (!port.m_isOpen) {
        return;
    }
    TCPSocket& socket = m_pOwner->m_tcpSocket;

    std::unique_lock portLock(port.m_lock);
    std::unique_lock socketLock(socket.m_lock);
    const int32_t length = std::clamp(socket.m_length, 0, CSerialPort::kBufferSize);
    std::memcpy(port.m_buffer, socket.m_buffer, static_cast<size_t>(length));
    port.m_length = length;
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    const int32_t written = port.WriteBuffer();
    socketLock.unlock();
    portLock.unlock();

    const qint64 end = QDateTime::currentSecsSinceEpoch();
    bool goOn = false;
    const bool current = ReportIfCurrent([&] {
        if (written == 0) {
            m_pOwner->m_strStatus = QStringLiteral("ERROR: Failed send data to %1").arg(port.m_name);
        } else if (end - start > kTooSlowSeconds) {
            m_pOwner->m_strStatus = QStringLiteral("COM-Port too slow. Adjust Settings");
        } else {
            m_pOwner->m_strStatus = QStringLiteral("Writing data to %1...").arg(port.m_name);
            goOn = true;
        }
        PostToWindow(WM_REFRESH_VIEW);
        if (!goOn) {
            PostToWindow(WM_STOP_ALL);
        }
    });
    if (!current || !goOn) {
        return;
    }
    platform::Pause(kWritePause);
    PostToSelf(WM_RECEIVE_DATA);
}

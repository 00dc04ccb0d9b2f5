#pragma once

#include "serial/PortParameters.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <unistd.h>

// The one serial port towards the receiver. The class never locks by itself: callers take m_lock.
// m_name and m_parameters are set by SetParameters on the window thread before a run's first
// message is posted, and only read by the workers.
class CSerialPort
{
public:
    static constexpr int32_t kBufferSize = 10000;

    CSerialPort();
    ~CSerialPort();

    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    bool Open();
    bool Close();
    // Hands one byte to the driver, waiting up to 5 s for room; true only when the driver took it.
    [[nodiscard]] bool WriteByte(char byte);
    // Hands the first m_length bytes of m_buffer to the driver in order, each call with all the
    // bytes still left, and returns how many the driver took. That is m_length unless the chunk
    // ended early: on a hard error of the device, when the device took nothing for 5 s, on
    // Interrupt(), or once the steady clock reaches `giveUpAt`, which no wait for room outlasts.
    // 0 when the port is not open or m_length is not positive.
    // A short count means the chunk did not go out. The caller tells why by the clock: at or
    // after `giveUpAt` the port was too slow; before it the send failed.
    [[nodiscard]] int32_t WriteBuffer(std::chrono::steady_clock::time_point giveUpAt);
    // As above without a deadline: only the device ends the chunk early.
    [[nodiscard]] int32_t WriteBuffer();
    int32_t Read(char* destination, int32_t maximum);
    int32_t BytesInQueue();
    // Waits until the receiver has sent something, `until` comes, Interrupt() or Nudge(), then reads what
    // is queued, up to `maximum` bytes, and returns how many. Without m_lock: a write under way
    // goes on beside it. 0 when nothing came, the port is closed or the device reports an error.
    int32_t ReadWhenArrived(char* destination, int32_t maximum, std::chrono::steady_clock::time_point until);
    bool PurgeReceive();
    // True when the device is there and no other holder has it. It is opened and closed again
    // without a change: a program that uses it without a lock keeps its queued bytes and settings.
    bool ProbePort(const QString& deviceName);
    bool FindFirstPort();
    // Takes effect at the next Open after a Close; an open port keeps its line.
    void SetParameters(const QString& name, const PortParameters& parameters);

    // Makes a write under way stop after the call to the driver it is in, at once if it waits for
    // room; later writes do nothing until the next Open. Any thread, without m_lock: Stop calls
    // it so that it need not wait for a whole chunk to go out to a receiver that takes nothing.
    void Interrupt();
    // Ends a ReadWhenArrived under way (or the next one) with nothing read, once; unlike Interrupt
    // it leaves the port as it is. Any thread: the relay tells the receiver's reader that the
    // stream has gone, so that the reader need not wake on its own to find out.
    void Nudge();

    // A device that takes no byte for this long fails the chunk. Tests shorten it.
    std::atomic<std::chrono::milliseconds> m_roomLimit{std::chrono::seconds(5)};

    // The descriptor, -1 when closed. Atomic because BytesInQueue and PurgeReceive run without m_lock.
    std::atomic<int> m_hPort{-1};
    std::mutex m_lock;
    char m_buffer[kBufferSize] = {};
    int32_t m_length = 0;
    QString m_name; // for status texts only
    PortParameters m_parameters;
    // Tested by the workers without m_lock.
    std::atomic<bool> m_isOpen{false};
    // The errno of the last Open or ProbePort that failed, for diagnostics.
    int m_lastError = 0;
    // Why the last Open failed, naming the device and the reason for the user, such as
    // "COM2 is /dev/ttyS1: No such file or directory" or "/dev/ttyACM0: in use by another
    // program"; empty after an Open that succeeded.
    QString m_openFailure;
    // The call that hands bytes to the device, write(2); tests stand in for a driver with it.
    std::function<ssize_t(int fd, const void* bytes, size_t count)> m_deviceWrite = ::write;

private:
    // The device's path for a port named by it, else "COMn:" for m_parameters.portNumber.
    QString DeviceName() const;
    int QueuedBytes(int fd) const;
    // Records why Open failed: m_lastError, and m_openFailure with `reason` after the device.
    void FailOpen(int error, const QString& reason);
    int32_t WriteBytes(const char* bytes, int32_t count, std::chrono::steady_clock::time_point giveUpAt);
    bool WaitForRoom(int fd, std::chrono::steady_clock::time_point until);
    // Pauses until `until` or an Interrupt(); false when interrupted.
    bool PauseUnlessInterrupted(std::chrono::steady_clock::time_point until);

    // Keeps Close from closing the descriptor under a call made without m_lock.
    std::mutex m_handleGuard;
    std::atomic<bool> m_interrupted{false};
    // Readable while an interrupt is pending, so that a write waiting for room wakes up.
    int m_wakeUp = -1;
    int m_nudge = -1;
};

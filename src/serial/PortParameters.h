#pragma once

#include <QString>

#include <cstdint>

// The ports COM1: to COM12:, which start-up probes and the COM-Port Settings dialog offers.
constexpr int32_t kComPortCount = 12;

// The numbers that configure the serial port, as the settings derive them from their texts:
// parity 0 none, 1 odd, 2 even; stop bits 0 one, 1 one and a half, 2 two. A port is either the
// device "COMn:" or a device named by its path.
struct PortParameters
{
    int32_t portNumber = 0; // n of the device "COMn:"; 0 for a port named by its path
    int32_t baudRate = 0;
    int32_t dataBits = 0;
    int32_t parity = 0;
    int32_t stopBits = 0;
    QString path{}; // the device's absolute path; empty for "COMn:"

    bool operator==(const PortParameters&) const = default;
};

#pragma once

#include <chrono>
#include <optional>

// The application: starts the sockets and runs the main window until it closes.
class CClientApp
{
public:
    // Always false: the program ends once the main window has closed.
    bool InitInstance();

    // The relay's pause that the command line gave; the window's own without one.
    std::optional<std::chrono::milliseconds> m_relayPause;
};

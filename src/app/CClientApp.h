#pragma once

// The application: starts the sockets and runs the main window until it closes.
class CClientApp
{
public:
    // Always false: the program ends once the main window has closed.
    bool InitInstance();
};

#pragma once

// The messages that drive a run, posted between the window and the two workers. Each value is the
// event type that carries it, so all lie in Qt's user range; 1077 and 1086 are kept free.
enum Message : int
{
    WM_STOP_ALL = 1075,              // window: end the run, keep the status text
    WM_CONNECT_SERVER = 1076,        // InThread
    WM_SEND_REQUEST = 1078,          // InThread
    WM_RECEIVE_DATA = 1079,          // OutThread
    WM_DISPATCH_DATA = 1080,         // OutThread
    WM_OPEN_PORT = 1081,             // OutThread
    WM_REFRESH_VIEW = 1082,          // window: push the status and counter texts
    WM_LOAD_SOURCETABLE = 1083,      // window
    WM_UPDATE_PROGRESS = 1084,       // window
    WM_START_RECONNECT_TIMER = 1085, // window
    WM_READ_NMEA = 1087,             // InThread
    WM_SEND_NMEA = 1088,             // InThread
    WM_WRITE_PORT = 1089,            // OutThread
    WM_NO_OUTPUT = 1090,             // OutThread
    WM_RECEIVE_SOURCETABLE = 1091,   // InThread: receive and store the rest of the caster's table
    WM_FOLLOW_RECEIVER = 1092,       // InThread: read the receiver, send the position again when due
    WM_OPEN_OUTPUTS = 1093,          // OutThread: open the outputs beside the port
};

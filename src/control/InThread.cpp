/*
 * Runs one step of the connection per message; a step that succeeds usually posts the next, from
 * connecting through the request to the table or stream.
 */
#include "InThread.h"

#include "control/Messages.h"

InThread::InThread() : CWorkerThread(QStringLiteral("InThread")) {}

void InThread::Dispatch(int message)
{
    switch (message) {
    case WM_CONNECT_SERVER:
        OnConnectServer();
        break;
    case WM_SEND_REQUEST:
        OnSendRequest();
        break;
    case WM_RECEIVE_SOURCETABLE:
        OnReceiveSourceTable();
        break;
    case WM_READ_NMEA:
        OnReadNmea();
        break;
    case WM_SEND_NMEA:
        OnSendNmea();
        break;
    // One bounded pass per message, so that a reconnection's messages get their turn between
    // passes.
    case WM_FOLLOW_RECEIVER:
        OnFollowReceiver();
        break;
    default:
        break;
    }
}

/*
 * Maps each message posted to this worker to its handler, which runs to its end before Dispatch
 * returns; a value without a case here is dropped without effect.
 */
#include "OutThread.h"

#include "control/Messages.h"

OutThread::OutThread() : CWorkerThread(QStringLiteral("OutThread")) {}

void OutThread::Dispatch(int message)
{
    switch (message) {
    case WM_OPEN_PORT:
        OnOpenPort();
        break;
    case WM_OPEN_OUTPUTS:
        OnOpenOutputs();
        break;
    case WM_RECEIVE_DATA:
        OnReceiveData();
        break;
    case WM_DISPATCH_DATA:
        OnDispatchData();
        break;
    case WM_WRITE_PORT:
        OnWritePort();
        break;
    case WM_NO_OUTPUT:
        OnNoOutput();
        break;
    default:
        break;
    }
}

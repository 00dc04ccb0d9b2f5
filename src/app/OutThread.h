#pragma once

#include "app/CWorkerThread.h"

// The output worker: opens the serial port, receives the stream chunk by chunk and writes each
// chunk to the port or only counts it.
class OutThread : public CWorkerThread
{
public:
    OutThread();

    void OnOpenPort();
    void OnReceiveData();
    void OnDispatchData();
    void OnWritePort();
    void OnNoOutput();

private:
    void Dispatch(int message) override;
};

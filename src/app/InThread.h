#pragma once

#include "app/CWorkerThread.h"

class SourceTableDownload;

// The network worker: connects to the caster, sends the request and reads the reply, receives
// and stores the source table, and reads and uploads the rover position.
class InThread : public CWorkerThread
{
public:
    InThread();

    void OnConnectServer();
    void OnSendRequest();
    void OnReceiveSourceTable();
    void OnReadNmea();
    void OnSendNmea();

private:
    void Dispatch(int message) override;

    bool MayRetry() const;
    bool Retry();
    // Adds the block that the last receive left in the socket's buffer to `download` and counts
    // it; false once the run has ended.
    bool TakeReceived(SourceTableDownload& download, bool first);
};

#pragma once

#include "app/CWorkerThread.h"

// The network worker: connects to the caster, sends the request and reads the reply, and reads
// and uploads the rover position.
class InThread : public CWorkerThread
{
public:
    InThread();

    void OnConnectServer();
    void OnSendRequest();
    void OnReadNmea();
    void OnSendNmea();

private:
    void Dispatch(int message) override;

    bool MayRetry() const;
    void RetryOr(int otherwise);
};

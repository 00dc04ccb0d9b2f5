#include "app/OutThread.h"

// Receiving, counting and dispatching the stream are still to come.
void OutThread::OnReceiveData()
{
}

void OutThread::OnDispatchData()
{
}

void OutThread::OnNoOutput()
{
}

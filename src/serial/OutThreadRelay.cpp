#include "app/OutThread.h"

// The relay's handlers are still to come.
void OutThread::OnOpenPort() {}

void OutThread::OnReceiveData() {}

void OutThread::OnDispatchData() {}

void OutThread::OnWritePort() {}

void OutThread::OnNoOutput() {}

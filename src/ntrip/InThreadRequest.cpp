#include "app/InThread.h"

// Connecting to the caster and the request with its reply are still to come.
void InThread::OnConnectServer() {}

void InThread::OnSendRequest() {}

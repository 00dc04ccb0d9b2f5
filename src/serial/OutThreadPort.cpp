#include "app/OutThread.h"

// Opening the serial port and writing the stream to it are still to come.
void OutThread::OnOpenPort()
{
}

void OutThread::OnWritePort()
{
}

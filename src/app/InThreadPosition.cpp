#include "app/InThread.h"

// Reading and uploading the rover position are still to come.
void InThread::OnReadNmea() {}

void InThread::OnSendNmea() {}

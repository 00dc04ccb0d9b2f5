#include "CounterText.h"

QString CounterText(int32_t totalBytes)
{
    if (totalBytes < 1000) {
        return QString::asprintf("%d", totalBytes);
    }
    if (totalBytes < 1000000) {
        return QString::asprintf("%1.3fk", static_cast<double>(static_cast<float>(totalBytes) * 0.001F));
    }
    return QString::asprintf("%1.3fM", static_cast<double>(static_cast<float>(totalBytes) * 0.000001F));
}

#include "CounterText.h"

#include "platform/FixedText.h"

// The same text as printf's "%d" and "%1.3f", without Qt's printf, which the service would touch for
// this counter alone.
QString CounterText(int32_t totalBytes)
{
    if (totalBytes < 1000) {
        return QString::number(totalBytes);
    }
    if (totalBytes < 1000000) {
        return platform::FixedText(static_cast<double>(static_cast<float>(totalBytes) * 0.001F), 3) + u'k';
    }
    return platform::FixedText(static_cast<double>(static_cast<float>(totalBytes) * 0.000001F), 3) + u'M';
}

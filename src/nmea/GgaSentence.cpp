#include "nmea/GgaSentence.h"

namespace nmea {

GgaResult ParseGga(QByteArrayView)
{
    return {};
}

uint8_t NmeaChecksum(QByteArrayView body)
{
    uint8_t sum = 0;
    for (const char c : body) {
        sum ^= static_cast<uint8_t>(c);
    }
    return sum;
}

QString FixQualityText(int quality)
{
    return QStringLiteral("fix quality %1").arg(quality);
}

} // namespace nmea

#include "nmea/ReceiverSentences.h"

namespace nmea {

bool ReceiverSentences::Feed(QByteArrayView, Clock::time_point)
{
    return false;
}

void ReceiverSentences::Reset()
{
    *this = ReceiverSentences();
}

} // namespace nmea

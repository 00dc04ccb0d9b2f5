#include "health/HealthLine.h"

namespace health {

QString HealthLineText(const HealthSnapshot&)
{
    return {};
}

QString ReceiverText(const HealthSnapshot&)
{
    return {};
}

} // namespace health

#pragma once

#include "health/HealthSnapshot.h"

#include <QString>

namespace health {

// The one line below the status line, parts joined by " · ", for example
// "RTK fixed · 14 sats · age 1.0 s · 1.2 kB/s · base 2345 at 12.3 km" or
// "no position from the receiver · 1.2 kB/s · RTCM 3 · 0 bad frames". Empty while no stream runs.
QString HealthLineText(const HealthSnapshot& snapshot);

// The receiver's part alone ("RTK fixed", "no position from the receiver", "fixed position", ...),
// whose change the line announces.
QString ReceiverText(const HealthSnapshot& snapshot);

} // namespace health

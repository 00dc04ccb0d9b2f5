#pragma once

#include "health/HealthSnapshot.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace health {

// The one line below the status line, parts joined by " · ", for example
// "RTK fixed · 14 sats · age 1.0 s · 1.2 kB/s · base 2345 at 12.3 km" or
// "no position from the receiver · 1.2 kB/s · RTCM 3 · 0 bad frames". An RTCM 3 stream adds its
// warnings: "no good frame for N s" while bytes come and no frame of them is good, and the bytes
// outside frames in the last ten seconds ("40 bytes outside frames"). The outputs beside the port
// that are on come last: "TCP 3 clients (1 dropped) · recording 1.2 MB · UDP 45 kB", or
// "TCP failed", "recording stopped". Empty while no stream runs.
QString HealthLineText(const HealthSnapshot& snapshot);

// Whether a line has room where it is shown.
using LineFits = std::function<bool(const QString& line)>;

// The line as it has room by `fits`: where the whole line does not fit, the parts of the outputs
// that run well go first, from the last, since the Stream dialog holds them; a failed output and
// the rest of the line stay, whatever their length.
QString HealthLineText(const HealthSnapshot& snapshot, const LineFits& fits);

// The receiver's state alone, with which the line begins: "fixed position", the fix quality
// ("RTK fixed", "RTK float", ...), "receiver quiet" (its fix is older than five seconds; the line
// adds for how long), "no position from the receiver", or empty (no receiver on the output). The
// line announces its change, so it holds nothing that changes every second.
QString ReceiverText(const HealthSnapshot& snapshot);

// "1 sat", "14 sats": the count and the word for one or for more (or none).
QString CountText(int64_t count, const char* one, const char* many);

// "850 B/s", "1.2 kB/s".
QString RateText(double bytesPerSecond);
// "850 m" below a kilometre, else "12.3 km".
QString DistanceText(double metres);

} // namespace health

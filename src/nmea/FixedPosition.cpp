/*
 * Reads a position typed as three texts and writes a position as a GGA sentence with its checksum.
 * The two directions treat bad values differently: ParseFixedPosition refuses what is out of
 * range, while MakeGga holds it inside the range so that a sentence can still be formed. MakeGga
 * rounds to whole units before it formats, so the digits are cut from integers and no field is
 * rounded by itself.
 */
#include "nmea/FixedPosition.h"

#include "nmea/GgaSentence.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nmea {

namespace {

std::optional<double> NumberIn(const QString& text, double lowest, double highest)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // The test is written as a negated range so that a NaN, which fails every comparison, is
    // refused too. Both ends of the range are allowed.
    if (!ok || !(value >= lowest && value <= highest)) {
        return std::nullopt;
    }
    return value;
}

// |degrees| as whole degrees, whole minutes and ten-millionths of a minute, rounded as a whole, so
// that minutes that round up to 60 carry into the degrees.
struct DegreesMinutes
{
    long long degrees;
    long long minutes;
    // Runs from 0 to 9999999 and is printed with seven digits, leading zeros included.
    long long fraction;
};

// 48.1173 degrees are 28,870,380,000 units: 48 whole degrees, then 7 whole minutes, then 380,000,
// which prints as 4807.0380000. The sign is dropped, so the caller has to keep the hemisphere.
DegreesMinutes Split(double degrees)
{
    constexpr long long kPerMinute = 10'000'000;
    constexpr long long kPerDegree = 60 * kPerMinute;
    const long long units = std::llround(std::fabs(degrees) * kPerDegree);
    return {units / kPerDegree, units % kPerDegree / kPerMinute, units % kPerMinute};
}

// A NaN becomes 0 and anything else is held inside [lowest, highest], so that every field keeps its
// width.
double Within(double value, double lowest, double highest)
{
    // std::clamp would hand a NaN back unchanged, and rounding that to an integer gives no defined
    // value.
    return std::isnan(value) ? 0 : std::clamp(value, lowest, highest);
}

} // namespace

FixedPositionText ParseFixedPosition(const QString& latitude, const QString& longitude, const QString& height)
{
    if (latitude.trimmed().isEmpty() && longitude.trimmed().isEmpty() && height.trimmed().isEmpty()) {
        return {};
    }
    const std::optional<double> lat = NumberIn(latitude, -90, 90);
    const std::optional<double> lon = NumberIn(longitude, -180, 180);
    const std::optional<double> h = NumberIn(height, -1000, 100000);
    // One blank text among filled ones fails in NumberIn, so a half-typed position is refused as a
    // whole.
    if (!lat || !lon || !h) {
        return {std::nullopt, false};
    }
    return {FixedPosition{*lat, *lon, *h}, true};
}

QByteArray MakeGga(const FixedPosition& position, double secondsOfDay)
{
    // Seconds made of milliseconds are not exact in binary (0.29 is 0.28999...); the small addition
    // keeps their floor on the centisecond they name.
    constexpr long long kLastCentisecond = 24 * 3600 * 100 - 1;
    // Within lets 86400 through, and the outer clamp then turns it into 23:59:59.99, so the hour
    // never prints as 24.
    const long long centiseconds =
        std::clamp(static_cast<long long>(std::floor(Within(secondsOfDay, 0, 86400) * 100 + 1e-6)), 0LL,
                   kLastCentisecond);
    const double latitude = Within(position.latitude, -90, 90);
    const double longitude = Within(position.longitude, -180, 180);
    const DegreesMinutes lat = Split(latitude);
    const DegreesMinutes lon = Split(longitude);
    // The sign is printed apart from the digits, because -500 / 1000 is 0 in integers and would
    // lose it: -0.5 m has to come out as "-0.500".
    const long long millimetres = std::llround(Within(position.height, -1e6, 1e6) * 1000);
    // A negative angle so small that it rounds to zero takes N, and likewise E for the longitude,
    // so zero has one spelling.
    const bool south = latitude < 0 && (lat.degrees | lat.minutes | lat.fraction) != 0;
    const bool west = longitude < 0 && (lon.degrees | lon.minutes | lon.fraction) != 0;

    char body[128];
    const int length =
        std::snprintf(body, sizeof body,
                      "GPGGA,%02lld%02lld%02lld.%02lld,"
                      "%02lld%02lld.%07lld,%c,%03lld%02lld.%07lld,%c,"
                      "1,12,1.0,%s%lld.%03lld,M,0.000,M,,",
                      centiseconds / 360000, centiseconds / 6000 % 60, centiseconds / 100 % 60,
                      centiseconds % 100, lat.degrees, lat.minutes, lat.fraction, south ? 'S' : 'N',
                      lon.degrees, lon.minutes, lon.fraction, west ? 'W' : 'E', millimetres < 0 ? "-" : "",
                      std::llabs(millimetres) / 1000, std::llabs(millimetres) % 1000);
    // snprintf returns the length it needed, so a value of the buffer's size or more means the
    // text was cut short. The caller then gets an empty array.
    if (length <= 0 || length >= static_cast<int>(sizeof body)) {
        return {};
    }
    const QByteArrayView text(body, length);
    // Two hex digits and the terminating zero, which the append below leaves out.
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", NmeaChecksum(text));
    QByteArray sentence;
    // The six extra bytes are '$', '*', two checksum digits, CR and LF. The checksum covers what
    // stands between '$' and '*', as ParseGga expects.
    sentence.reserve(length + 6);
    sentence.append('$').append(text).append('*').append(checksum, 2).append("\r\n");
    return sentence;
}

double UtcSecondsOfDayNow()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.time().msecsSinceStartOfDay() / 1000.0;
}

} // namespace nmea

#include "nmea/FixedPosition.h"

#include <QDateTime>
#include <QLocale>

namespace nmea {

namespace {

std::optional<double> NumberIn(const QString& text, double lowest, double highest)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !(value >= lowest && value <= highest)) {
        return std::nullopt;
    }
    return value;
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
    if (!lat || !lon || !h) {
        return {std::nullopt, false};
    }
    return {FixedPosition{*lat, *lon, *h}, true};
}

QByteArray MakeGga(const FixedPosition&, double)
{
    return {};
}

double UtcSecondsOfDayNow()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.time().msecsSinceStartOfDay() / 1000.0;
}

} // namespace nmea

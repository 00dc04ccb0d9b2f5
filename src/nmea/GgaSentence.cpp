#include "nmea/GgaSentence.h"

#include "platform/TextNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace nmea {

namespace {

// Where each field stands after the address: time, latitude, N/S, longitude, E/W, quality,
// satellites, HDOP, altitude, M, separation, M, age of the corrections, reference station.
enum Field : qsizetype
{
    Time = 1,
    Latitude,
    NorthSouth,
    Longitude,
    EastWest,
    Quality,
    Satellites,
    Hdop,
    Altitude,
    Separation = Altitude + 2,
    CorrectionAge = Separation + 2,
    StationId,
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits only, and few enough of them for an int.
std::optional<int> Count(QByteArrayView text)
{
    if (text.size() > 9) {
        return std::nullopt;
    }
    return platform::ReadInteger(text, platform::IntegerForm::Digits);
}

// A plain decimal as receivers write it: an optional minus sign when `signedValue`, digits, and an
// optional point with more digits. No exponent, no "nan" or "inf", which from_chars would take.
std::optional<double> Decimal(QByteArrayView text, bool signedValue)
{
    QByteArrayView digits = text;
    if (signedValue && digits.startsWith('-')) {
        digits = digits.sliced(1);
    }
    qsizetype before = 0;
    while (before < digits.size() && IsDigit(digits[before])) {
        ++before;
    }
    qsizetype after = before;
    if (after < digits.size() && digits[after] == '.') {
        ++after;
        while (after < digits.size() && IsDigit(digits[after])) {
            ++after;
        }
    }
    if (before == 0 || after != digits.size()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// An angle written as degrees and minutes ("4807.038" is 48 degrees 7.038 minutes) with its
// hemisphere letter. Nullopt with `ok` true when both fields are empty; a receiver without a fix
// sends them so.
struct Angle
{
    std::optional<double> degrees;
    bool ok = true;
};

Angle DegreesAndMinutes(QByteArrayView number, QByteArrayView hemisphere, int highestDegrees, char positive,
                        char negative)
{
    if (number.isEmpty()) {
        const bool letter =
            hemisphere.size() == 1 && (hemisphere[0] == positive || hemisphere[0] == negative);
        return {std::nullopt, hemisphere.isEmpty() || letter};
    }
    if (hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative)) {
        return {std::nullopt, false};
    }
    const std::optional<double> value = Decimal(number, false);
    if (!value) {
        return {std::nullopt, false};
    }
    qsizetype whole = 0;
    while (whole < number.size() && IsDigit(number[whole])) {
        ++whole;
    }
    // The two digits before the point are the whole minutes; what stands before them the degrees.
    const std::optional<int> minutes = Count(number.first(whole).last(std::min<qsizetype>(whole, 2)));
    const double degrees = std::floor(*value / 100);
    const double angle = degrees + (*value - degrees * 100) / 60;
    if (!minutes || *minutes >= 60 || !(angle <= highestDegrees)) {
        return {std::nullopt, false};
    }
    return {hemisphere[0] == negative ? -angle : angle, true};
}

} // namespace

GgaResult ParseGga(QByteArrayView sentence)
{
    const std::optional<NmeaSentence> read = NmeaSentence::Read(sentence);
    if (!read) {
        return GgaResult{GgaParse::BadChecksum, {}, {}};
    }
    return ParseGga(*read);
}

GgaResult ParseGga(const NmeaSentence& sentence)
{
    GgaResult result;
    if (sentence.Type() != "GGA") {
        result.kind = GgaParse::NotGga;
        return result;
    }
    const auto field = [&sentence](Field index) { return sentence.Field(index); };

    const std::optional<int> quality = Count(field(Quality));
    const Angle latitude = DegreesAndMinutes(field(Latitude), field(NorthSouth), 90, 'N', 'S');
    const Angle longitude = DegreesAndMinutes(field(Longitude), field(EastWest), 180, 'E', 'W');
    if (!quality || !latitude.ok || !longitude.ok) {
        result.kind = GgaParse::Malformed;
        return result;
    }

    // The other fields say less about the fix: one that is garbled stays unset like an empty one.
    GgaFix& fix = result.fix;
    fix.quality = *quality;
    fix.latitude = latitude.degrees;
    fix.longitude = longitude.degrees;
    fix.satellites = Count(field(Satellites));
    fix.hdop = Decimal(field(Hdop), false);
    fix.correctionAge = Decimal(field(CorrectionAge), false);
    fix.stationId = Count(field(StationId));
    if (fix.stationId > 4095) {
        fix.stationId.reset();
    }
    const std::optional<double> altitude = Decimal(field(Altitude), true);
    if (altitude) {
        fix.height = *altitude + Decimal(field(Separation), true).value_or(0);
    }
    result.time = ReadUtcTime(field(Time));
    result.kind = GgaParse::Fix;
    return result;
}

bool IsSendableGga(QByteArrayView sentence)
{
    const bool printable =
        std::all_of(sentence.begin(), sentence.end(), [](char c) { return c >= ' ' && c <= '~'; });
    if (!printable) {
        return false;
    }
    const GgaResult result = ParseGga(sentence);
    return result.kind == GgaParse::Fix && result.fix.quality > 0 && result.fix.latitude &&
           result.fix.longitude;
}

QString FixQualityText(int quality)
{
    switch (quality) {
    case 0:
        return QStringLiteral("no fix");
    case 1:
        return QStringLiteral("single");
    case 2:
        return QStringLiteral("DGPS");
    case 3:
        return QStringLiteral("PPS");
    case 4:
        return QStringLiteral("RTK fixed");
    case 5:
        return QStringLiteral("RTK float");
    case 6:
        return QStringLiteral("dead reckoning");
    case 7:
        return QStringLiteral("manual");
    case 8:
        return QStringLiteral("simulated");
    default:
        return QStringLiteral("fix quality %1").arg(quality);
    }
}

} // namespace nmea

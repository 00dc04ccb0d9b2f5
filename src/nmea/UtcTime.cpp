/*
 * Reads times of day into milliseconds since midnight and compares them on a 24-hour circle.
 * SentenceTime looks up which field holds the time for a sentence type and passes it to
 * ReadUtcTime, whose result IsLater can order across midnight.
 */
#include "nmea/UtcTime.h"

#include "platform/TextNumbers.h"

#include <array>

namespace nmea {

namespace {

constexpr int32_t kDay = 24 * 3600 * 1000;

// Two digits from `at`, below `limit`.
std::optional<int32_t> Pair(QByteArrayView field, qsizetype at, int32_t limit)
{
    const std::optional<int> value =
        platform::ReadInteger(field.sliced(at, 2), platform::IntegerForm::Digits);
    if (!value || *value >= limit) {
        return std::nullopt;
    }
    return *value;
}

struct TimedSentence
{
    // Matched against the type without its talker; timeField counts the address as 0, so GLL's
    // time comes after its four position fields.
    const char* type;
    qsizetype timeField;
};

constexpr std::array kTimedSentences = {
    TimedSentence{"RMC", 1}, TimedSentence{"GNS", 1}, TimedSentence{"GLL", 5}, TimedSentence{"ZDA", 1},
    TimedSentence{"GST", 1}, TimedSentence{"GBS", 1}, TimedSentence{"GRS", 1},
};

} // namespace

std::optional<UtcTime> ReadUtcTime(QByteArrayView field)
{
    // The length is checked first because Pair slices at fixed offsets up to the sixth byte.
    if (field.size() < 6 || (field.size() > 6 && field[6] != '.')) {
        return std::nullopt;
    }
    const std::optional<int32_t> hours = Pair(field, 0, 24);
    const std::optional<int32_t> minutes = Pair(field, 2, 60);
    const std::optional<int32_t> seconds = Pair(field, 4, 61); // 60 in a leap second
    if (!hours || !minutes || !seconds) {
        return std::nullopt;
    }
    int32_t milliseconds = 0;
    int32_t scale = 100;
    for (const char c : field.sliced(std::min<qsizetype>(field.size(), 7))) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        milliseconds += (c - '0') * scale;
        // Reaches 0 after three digits, so further ones add nothing but must still be digits.
        scale /= 10;
    }
    // "123519.25" gives 45319 seconds and 250 milliseconds, so 45319250.
    return UtcTime{((*hours * 60 + *minutes) * 60 + *seconds) * 1000 + milliseconds};
}

std::optional<UtcTime> SentenceTime(const NmeaSentence& sentence)
{
    const QByteArrayView type = sentence.Type();
    for (const TimedSentence& timed : kTimedSentences) {
        if (type == timed.type) {
            return ReadUtcTime(sentence.Field(timed.timeField));
        }
    }
    return std::nullopt;
}

bool IsLater(UtcTime time, UtcTime than)
{
    // The remainder can be negative, hence the added day. From 23:59:59 to 00:00:01 it is
    // -86398000, which becomes 2000 and counts as later; the reverse gives 86398000, beyond half a
    // day.
    const int32_t ahead = ((time.milliseconds - than.milliseconds) % kDay + kDay) % kDay;
    return ahead > 0 && ahead < kDay / 2;
}

} // namespace nmea

/*
 * Maps a time to the period whose file holds it, and a period to its file name and back.
 * PeriodOfFileName must stay the inverse of RecordingFileName, because the folder's limit
 * recognises and orders recordings by their names alone. Everything is computed in UTC.
 */
#include "RecordingFileName.h"

#include <QLatin1StringView>

namespace outputs {
namespace {

using namespace std::chrono;

constexpr QLatin1StringView kSuffix(".rtcm3");

// The digits of `text` from `from` on, `count` of them, as a number; -1 when one is no digit.
int Digits(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar digit = text.at(i);
        if (digit < u'0' || digit > u'9') {
            return -1;
        }
        value = value * 10 + (digit.unicode() - u'0');
    }
    return value;
}

} // namespace

RecordingPeriod PeriodOf(RecordingRotation rotation, system_clock::time_point time)
{
    if (rotation == RecordingRotation::Daily) {
        return {rotation, floor<days>(time).time_since_epoch().count()};
    }
    // 2027-01-04 22:30 UTC gives hour 499750, and so does every other moment until 23:00.
    return {rotation, floor<hours>(time).time_since_epoch().count()};
}

sys_seconds StartOf(RecordingPeriod period)
{
    if (period.rotation == RecordingRotation::Daily) {
        return sys_seconds(days(period.index));
    }
    return sys_seconds(hours(period.index));
}

QString SafeMountName(const QString& mountPoint)
{
    if (mountPoint.isEmpty()) {
        return QStringLiteral("_");
    }
    QString safe = mountPoint;
    safe.replace(u'/', u'_').replace(QChar(u'\0'), u'_');
    if (safe.startsWith(u'.')) {
        safe[0] = u'_';
    }
    return safe;
}

QString RecordingFileName(const QString& safeMount, RecordingPeriod period)
{
    const sys_seconds start = StartOf(period);
    const sys_days day = floor<days>(start);
    const year_month_day date(day);
    QString name = QStringLiteral("%1-%2%3%4")
                       .arg(safeMount)
                       .arg(static_cast<int>(date.year()), 4, 10, QChar(u'0'))
                       .arg(static_cast<unsigned>(date.month()), 2, 10, QChar(u'0'))
                       .arg(static_cast<unsigned>(date.day()), 2, 10, QChar(u'0'));
    if (period.rotation == RecordingRotation::Hourly) {
        // For hour 499750 the day starts at hour 20822 * 24 = 499728, which leaves "-22".
        name += QStringLiteral("-%1").arg(duration_cast<hours>(start - day).count(), 2, 10, QChar(u'0'));
    }
    return name + kSuffix;
}

std::optional<RecordingPeriod> PeriodOfFileName(const QString& safeMount, const QString& name)
{
    // The mount, '-', YYYYMMDD, then "-HH" for an hour, then the suffix.
    const qsizetype dateAt = safeMount.size() + 1;
    // For the mount MPA1 the date starts at 5, a daily name has 5 + 8 + 6 = 19 characters and an
    // hourly one 22.
    const qsizetype dailySize = dateAt + 8 + kSuffix.size();
    const qsizetype hourlySize = dailySize + 3;
    // The size is tested first, which keeps every later access by position within the name. The
    // '-' test turns away a longer mount, such as MPA10 when MPA1 is sought.
    if ((name.size() != dailySize && name.size() != hourlySize) || !name.startsWith(safeMount) ||
        name.at(dateAt - 1) != u'-' || !name.endsWith(kSuffix)) {
        return std::nullopt;
    }
    const int y = Digits(name, dateAt, 4);
    const int m = Digits(name, dateAt + 4, 2);
    const int d = Digits(name, dateAt + 6, 2);
    const year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
    // The signs are tested too, because a -1 cast to unsigned leaves the month or day with an
    // unspecified value; ok() then turns away dates such as 30 February.
    if (y < 0 || m < 0 || d < 0 || !date.ok()) {
        return std::nullopt;
    }
    const qint64 dayIndex = sys_days(date).time_since_epoch().count();
    if (name.size() == dailySize) {
        return RecordingPeriod{RecordingRotation::Daily, dayIndex};
    }
    const int hour = name.at(dateAt + 8) == u'-' ? Digits(name, dateAt + 9, 2) : -1;
    if (hour < 0 || hour > 23) {
        return std::nullopt;
    }
    // The same count that PeriodOf gives: 20822 * 24 + 22 = 499750.
    return RecordingPeriod{RecordingRotation::Hourly, dayIndex * 24 + hour};
}

} // namespace outputs

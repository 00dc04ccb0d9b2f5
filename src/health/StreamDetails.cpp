/*
 * Turns a health snapshot into the field and value rows of the details view. StreamDetails passes
 * one row list through four helpers, and their call order is the order of the rows; the rows of
 * the outputs are appended last. The helpers branch on which optional values the snapshot holds,
 * so that missing data shows as words and not as a zero. The text functions at the end keep no
 * state and format rates and ages for these rows and for the cells of the message types' table.
 */
#include "health/StreamDetails.h"

#include "health/HealthLine.h"
#include "health/OutputsText.h"
#include "nmea/GgaSentence.h"
#include "rtcm/MessageTypes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace health {

namespace {

// A stream that has run this long without a station message does not send one.
constexpr double kStationDueSeconds = 60;

// The sign becomes the letter, so the number is printed without it: -33.5 with 'N' and 'S' gives
// "33.5000000° S". Zero takes the positive letter. Seven decimals of a degree of latitude come to
// about a centimetre.
QString Degrees(double degrees, char positive, char negative)
{
    return QStringLiteral("%1° %2")
        .arg(std::abs(degrees), 0, 'f', 7)
        .arg(QLatin1Char(degrees < 0 ? negative : positive));
}

// Three decimals show millimetres. The sign stays, as a height can lie below the ellipsoid.
QString Metres(double metres)
{
    return QStringLiteral("%1 m").arg(metres, 0, 'f', 3);
}

QString FormatText(rtcm::StreamFormat format)
{
    // With no default label, a compiler that checks switches can point out a format added later.
    // Unknown shares the last return with any value outside the list.
    switch (format) {
    case rtcm::StreamFormat::Rtcm3:
        return QStringLiteral("RTCM 3");
    case rtcm::StreamFormat::NotRtcm3:
        return QStringLiteral("not RTCM 3");
    case rtcm::StreamFormat::Unknown:
        break;
    }
    return QStringLiteral("not known yet");
}

void AddStream(const HealthSnapshot& s, std::vector<DetailRow>& rows)
{
    rows.push_back({QStringLiteral("Stream format"), FormatText(s.format)});
    rows.push_back({QStringLiteral("Rate"), QStringLiteral("%1 (%2 in all)")
                                                .arg(RateText(s.bytesPerSecond))
                                                .arg(CountText(s.bytes, "byte", "bytes"))});
    rows.push_back({QStringLiteral("Last byte"),
                    s.lastByteAgoSeconds ? AgoText(*s.lastByteAgoSeconds) : QStringLiteral("none yet")});
    // Frame counts mean nothing for a stream that is not RTCM 3, so these four rows go. While the
    // format is still unknown they stay, with what was counted so far.
    if (s.format != rtcm::StreamFormat::NotRtcm3) {
        rows.push_back({QStringLiteral("Good frames"), QString::number(s.goodFrames)});
        rows.push_back({QStringLiteral("Last good frame"), s.lastGoodFrameAgoSeconds
                                                               ? AgoText(*s.lastGoodFrameAgoSeconds)
                                                               : QStringLiteral("none yet")});
        rows.push_back({QStringLiteral("Bad frames"), QString::number(s.badFrames)});
        rows.push_back({QStringLiteral("Bytes outside frames"), QString::number(s.bytesOutsideFrames)});
    }
}

void AddStation(const HealthSnapshot& s, std::vector<DetailRow>& rows)
{
    if (!s.station) {
        // Before the first byte the wait has not begun, so the station still counts as due. With
        // the first byte 59.9 s ago the row says "none in the stream yet", from 60 s on "not sent
        // by this stream".
        const bool due = !s.firstByteAgoSeconds || *s.firstByteAgoSeconds < kStationDueSeconds;
        rows.push_back(
            {QStringLiteral("Reference station"),
             due ? QStringLiteral("none in the stream yet") : QStringLiteral("not sent by this stream")});
        // No baseline row follows, as without a station there is nothing to measure to.
        return;
    }
    rows.push_back({QStringLiteral("Reference station"),
                    QStringLiteral("%1 (message %2)").arg(s.station->id).arg(s.station->messageType)});
    // A position that is known but not converted adds no row here: a snapshot taken with
    // Detail::HealthLine leaves stationGeodetic empty.
    if (!s.station->PositionKnown()) {
        rows.push_back({QStringLiteral("Station position"), QStringLiteral("not given by the station")});
    } else if (s.stationGeodetic) {
        rows.push_back({QStringLiteral("Station latitude"), Degrees(s.stationGeodetic->latitude, 'N', 'S')});
        rows.push_back(
            {QStringLiteral("Station longitude"), Degrees(s.stationGeodetic->longitude, 'E', 'W')});
        rows.push_back({QStringLiteral("Station height"), Metres(s.stationGeodetic->height)});
    }
    if (s.station->antennaHeight) {
        rows.push_back({QStringLiteral("Antenna height"), Metres(*s.station->antennaHeight)});
    }
    // This starting text remains when the station's position is known and the receiver's is not. A
    // measured distance replaces it, and a station without a position gets its own text, so the
    // reader sees which end is missing.
    QString baseline = QStringLiteral("no position to measure from");
    if (s.baselineMetres) {
        baseline = DistanceText(*s.baselineMetres);
    } else if (!s.station->PositionKnown()) {
        baseline = QStringLiteral("not known: the station gives no position");
    }
    rows.push_back({QStringLiteral("Baseline"), baseline});
}

void AddReceiver(const HealthSnapshot& s, std::vector<DetailRow>& rows)
{
    // A typed position wins over any fix, as it does for the baseline in StreamHealth::Snapshot.
    // The early return also leaves out the sentence counts.
    if (s.fixedPosition) {
        rows.push_back({QStringLiteral("Receiver"), QStringLiteral("fixed position")});
        rows.push_back({QStringLiteral("Latitude"), Degrees(s.fixedPosition->latitude, 'N', 'S')});
        rows.push_back({QStringLiteral("Longitude"), Degrees(s.fixedPosition->longitude, 'E', 'W')});
        rows.push_back({QStringLiteral("Height"), Metres(s.fixedPosition->height)});
        return;
    }
    if (!s.fix) {
        rows.push_back({QStringLiteral("Receiver"), s.receiverExpected
                                                        ? QStringLiteral("no position from the receiver")
                                                        : QStringLiteral("none on the output")});
    } else {
        const nmea::GgaFix& fix = *s.fix;
        // The optionals are tested for presence, not for their value: a receiver that reports 0
        // satellites shows "0", while a field it left empty shows "not given".
        const QString unknown = QStringLiteral("not given");
        rows.push_back({QStringLiteral("Receiver"), nmea::FixQualityText(fix.quality)});
        rows.push_back(
            {QStringLiteral("Satellites"), fix.satellites ? QString::number(*fix.satellites) : unknown});
        if (!s.constellations.isEmpty()) {
            rows.push_back({QStringLiteral("Systems"), s.constellations});
        }
        rows.push_back({QStringLiteral("HDOP"), fix.hdop ? QString::number(*fix.hdop, 'f', 1) : unknown});
        rows.push_back(
            {QStringLiteral("Correction age"),
             fix.correctionAge ? QStringLiteral("%1 s").arg(*fix.correctionAge, 0, 'f', 1) : unknown});
        rows.push_back({QStringLiteral("Correction station"),
                        fix.stationId ? QString::number(*fix.stationId) : unknown});
        rows.push_back(
            {QStringLiteral("Latitude"), fix.latitude ? Degrees(*fix.latitude, 'N', 'S') : unknown});
        rows.push_back(
            {QStringLiteral("Longitude"), fix.longitude ? Degrees(*fix.longitude, 'E', 'W') : unknown});
        rows.push_back({QStringLiteral("Height"), fix.height ? Metres(*fix.height) : unknown});
        if (s.fixAgeSeconds) {
            rows.push_back({QStringLiteral("Fix received"), AgoText(*s.fixAgeSeconds)});
        }
    }
    // Stands outside the branches above so that it also shows while there is no fix: the counts
    // then help to tell a silent receiver from one whose sentences arrive damaged.
    if (s.receiverExpected) {
        rows.push_back({QStringLiteral("Sentences"),
                        QStringLiteral("%1, %2 with a bad checksum").arg(s.sentences).arg(s.badSentences)});
    }
}

// Adds exactly one row, chosen by the first condition that holds, so their order matters: a
// withheld position is reported ahead of the time of the last send, which StreamHealth keeps while
// withholding.
void AddPositionSent(const HealthSnapshot& s, std::vector<DetailRow>& rows)
{
    const QString field = QStringLiteral("Position sent to the caster");
    if (!s.needsPosition) {
        rows.push_back({field, QStringLiteral("not needed by this stream")});
    } else if (s.positionWithheld) {
        rows.push_back({field, QStringLiteral("not sent again: the receiver's position is old")});
    } else if (!s.positionSentAgoSeconds) {
        rows.push_back({field, QStringLiteral("not yet")});
    } else if (s.resendSeconds > 0) {
        // An interval of 10 gives "3.2 s ago, again every 10 s". Zero falls to the last branch, as
        // the position is then sent a single time.
        rows.push_back({field, QStringLiteral("%1, again every %2 s")
                                   .arg(AgoText(*s.positionSentAgoSeconds))
                                   .arg(s.resendSeconds)});
    } else {
        rows.push_back({field, QStringLiteral("%1, once").arg(AgoText(*s.positionSentAgoSeconds))});
    }
}

} // namespace

std::vector<DetailRow> StreamDetails(const HealthSnapshot& snapshot)
{
    std::vector<DetailRow> rows;
    AddStream(snapshot, rows);
    AddStation(snapshot, rows);
    AddReceiver(snapshot, rows);
    AddPositionSent(snapshot, rows);
    // The returned list lives until the loop ends and belongs to nobody else, so its strings can
    // be moved out.
    for (DetailRow& row : OutputsDetails(snapshot.outputs)) {
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<QString> MessageTypeCells(const MessageTypeRow& row)
{
    return {QString::number(row.type), rtcm::MessageTypeText(row.type), QString::number(row.count),
            RecentRateText(row.perSecond), AgoText(row.lastSeenAgoSeconds)};
}

QString RecentRateText(std::optional<double> perSecond)
{
    if (!perSecond) {
        return QStringLiteral("once");
    }
    // The unit is chosen by the rounded count, so "60/min" cannot appear: 0.992 a second is 59.52
    // a minute, rounds to 60 and shows as "0.99/s", while 0.1 a second shows as "6/min".
    const long perMinute = std::lround(*perSecond * 60);
    if (perMinute >= 60) {
        return QStringLiteral("%1/s").arg(*perSecond, 0, 'f', 2);
    }
    return QStringLiteral("%1/min").arg(perMinute);
}

// A negative age shows as "0.0 s ago". One can arise when the caller reads its clock just before
// another thread records a newer event.
QString AgoText(double seconds)
{
    return QStringLiteral("%1 s ago").arg(std::max(0.0, seconds), 0, 'f', 1);
}

} // namespace health

/*
 * Builds the health line from one snapshot: the receiver's parts first, then the stream's, then
 * those of the outputs, joined by a separator. Nothing is kept between calls, so the same snapshot
 * gives the same text. ReceiverText supplies the line's first part as well as the text shown
 * alone, which keeps the two in step. Where room is short, HealthLineText takes away output parts
 * by their state and joins the line again. The count, rate and distance helpers choose the wording
 * and the unit from the rounded value.
 */
#include "health/HealthLine.h"

#include "health/OutputsText.h"
#include "nmea/GgaSentence.h"
#include "platform/FixedText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace health {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// A fix or a byte older than this is no longer news: the line says how long it has been quiet.
constexpr double kQuietAfterSeconds = 5;

// Rounds down, so an age of 5.9 s reads "5 s": a full second is named only once it has passed.
int WholeSeconds(double seconds)
{
    return static_cast<int>(std::floor(seconds));
}

// Good frames stopped while bytes still come: the bytes came after the last good frame. When no
// bytes come at all, "no bytes for N s" says it.
bool GoodFramesStopped(const HealthSnapshot& snapshot)
{
    return snapshot.lastGoodFrameAgoSeconds && *snapshot.lastGoodFrameAgoSeconds > kQuietAfterSeconds &&
           snapshot.lastByteAgoSeconds && *snapshot.lastByteAgoSeconds < *snapshot.lastGoodFrameAgoSeconds;
}

// A fix without an age does not count as quiet, and neither does one of exactly five seconds.
bool ReceiverQuiet(const HealthSnapshot& snapshot)
{
    return snapshot.fixAgeSeconds && *snapshot.fixAgeSeconds > kQuietAfterSeconds;
}

QStringList ReceiverParts(const HealthSnapshot& snapshot)
{
    const QString state = ReceiverText(snapshot);
    if (state.isEmpty()) {
        // No receiver to speak of: the line then begins with the stream's rate.
        return {};
    }
    // The details below belong to a fix of the receiver, so a typed position or a missing fix
    // leaves the state alone. Past this point the fix can be dereferenced.
    if (snapshot.fixedPosition || !snapshot.fix) {
        return {state};
    }
    if (ReceiverQuiet(snapshot)) {
        // A quiet receiver's satellites and correction age are out of date, so the time of silence
        // replaces them: a fix 8.7 s old gives "receiver quiet for 8 s".
        return {QStringLiteral("%1 for %2 s").arg(state).arg(WholeSeconds(*snapshot.fixAgeSeconds))};
    }
    QStringList parts{state};
    if (snapshot.fix->satellites) {
        parts.append(CountText(*snapshot.fix->satellites, "sat", "sats"));
    }
    if (!snapshot.constellations.isEmpty()) {
        parts.append(snapshot.constellations);
    }
    if (snapshot.fix->correctionAge) {
        parts.append(QStringLiteral("age ") + platform::FixedText(*snapshot.fix->correctionAge, 1) +
                     QStringLiteral(" s"));
    }
    return parts;
}

QStringList StreamParts(const HealthSnapshot& snapshot)
{
    // The rate is added without a condition, so the line of a running stream is never empty, even
    // at "0 B/s".
    QStringList parts{RateText(snapshot.bytesPerSecond)};
    switch (snapshot.format) {
    case rtcm::StreamFormat::Rtcm3:
        if (snapshot.station) {
            // A station that gives no position of its own has no distance.
            QString base = QStringLiteral("base %1").arg(snapshot.station->id);
            if (snapshot.baselineMetres) {
                base += QStringLiteral(" at ") + DistanceText(*snapshot.baselineMetres);
            }
            parts.append(base);
        } else {
            parts.append(QStringLiteral("RTCM 3"));
        }
        // Without a station there is little else to judge the stream by, so even none are named.
        if (!snapshot.station || snapshot.badFrames > 0) {
            parts.append(CountText(snapshot.badFrames, "bad frame", "bad frames"));
        }
        if (GoodFramesStopped(snapshot)) {
            parts.append(QStringLiteral("no good frame for %1 s")
                             .arg(WholeSeconds(*snapshot.lastGoodFrameAgoSeconds)));
        }
        if (snapshot.recentBytesOutsideFrames > 0) {
            parts.append(
                CountText(snapshot.recentBytesOutsideFrames, "byte outside frames", "bytes outside frames"));
        }
        break;
    case rtcm::StreamFormat::NotRtcm3:
        parts.append(QStringLiteral("not RTCM 3"));
        break;
    case rtcm::StreamFormat::Unknown:
        // Nothing is said of the format until it is known; the warnings below apply whatever the
        // format is.
        break;
    }
    if (snapshot.outpaced) {
        parts.append(QStringLiteral("the stream outpaces the relay"));
    }
    // Before the first byte there is no age to tell, and the rate alone shows that nothing came.
    if (snapshot.lastByteAgoSeconds && *snapshot.lastByteAgoSeconds > kQuietAfterSeconds) {
        parts.append(QStringLiteral("no bytes for %1 s").arg(WholeSeconds(*snapshot.lastByteAgoSeconds)));
    }
    if (snapshot.needsPosition && snapshot.positionWithheld) {
        parts.append(QStringLiteral("old position not resent"));
    }
    return parts;
}

QString JoinedLine(const QStringList& parts, const std::vector<OutputLinePart>& outputParts)
{
    QStringList line = parts;
    for (const OutputLinePart& part : outputParts) {
        line.append(part.text);
    }
    return line.join(kSeparator);
}

} // namespace

QString HealthLineText(const HealthSnapshot& snapshot)
{
    // A test that accepts every line ends the shortening loop before its first pass, so all parts
    // stay.
    return HealthLineText(snapshot, [](const QString&) { return true; });
}

QString HealthLineText(const HealthSnapshot& snapshot, const LineFits& fits)
{
    if (!snapshot.running) {
        return {};
    }
    const QStringList parts = ReceiverParts(snapshot) + StreamParts(snapshot);
    std::vector<OutputLinePart> outputParts = OutputsLineParts(snapshot.outputs);
    QString line = JoinedLine(parts, outputParts);
    // Each pass removes one part or leaves the loop, so it ends even if `fits` never accepts. With
    // TCP running, the recording failed and UDP running, UDP goes first, then TCP, and the failed
    // recording stays.
    while (!fits(line)) {
        const auto running =
            std::find_if(outputParts.rbegin(), outputParts.rend(), [](const OutputLinePart& part) {
                return part.state == outputs::OutputState::Running;
            });
        if (running == outputParts.rend()) {
            // Only failed outputs are left, or none: the line is returned although it does not
            // fit.
            break;
        }
        // The base of a reverse iterator points one element behind the one it refers to; stepping
        // on by one before taking the base gives the found element itself.
        outputParts.erase(std::next(running).base());
        line = JoinedLine(parts, outputParts);
    }
    return line;
}

QString ReceiverText(const HealthSnapshot& snapshot)
{
    if (!snapshot.running) {
        return {};
    }
    // The order of these tests is the order of precedence: a typed position hides the receiver's
    // fix, and a fix hides the text for a missing one.
    if (snapshot.fixedPosition) {
        return QStringLiteral("fixed position");
    }
    if (snapshot.fix) {
        return ReceiverQuiet(snapshot) ? QStringLiteral("receiver quiet")
                                       : nmea::FixQualityText(snapshot.fix->quality);
    }
    if (snapshot.receiverExpected) {
        return QStringLiteral("no position from the receiver");
    }
    return {};
}

QString RateText(double bytesPerSecond)
{
    // The unit is chosen after rounding: 999.6 B/s rounds to 1000 and so becomes "1.0 kB/s", not
    // "1000 B/s". Negative input shows as 0.
    const double rounded = std::round(bytesPerSecond);
    if (rounded < 1000) {
        return QStringLiteral("%1 B/s").arg(static_cast<int64_t>(std::max(0.0, rounded)));
    }
    return platform::FixedText(bytesPerSecond / 1000, 1) + QStringLiteral(" kB/s");
}

QString CountText(int64_t count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1StringView(count == 1 ? one : many));
}

QString DistanceText(double metres)
{
    // Chosen after rounding as in RateText: 999.4 m stays "999 m", while 999.6 m becomes "1.0 km".
    const double rounded = std::round(metres);
    if (rounded < 1000) {
        return QStringLiteral("%1 m").arg(static_cast<int64_t>(std::max(0.0, rounded)));
    }
    return platform::FixedText(metres / 1000, 1) + QStringLiteral(" km");
}

} // namespace health

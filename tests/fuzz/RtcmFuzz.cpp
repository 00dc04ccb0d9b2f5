/*
 * Scans the bytes in one go and again in five chunks, requires equal summaries, then checks the
 * whole scan's counts against the input's length and each other. The first check that fails gives
 * the text returned.
 */
#include "RtcmFuzz.h"

#include "ScanSummary.h"
#include "rtcm/FrameScanner.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The bytes in front of each cut, read from the input's first bytes, so that the fuzzer that
// changes them also moves the cuts.
std::array<qsizetype, 4> Cuts(QByteArrayView bytes)
{
    std::array<qsizetype, 4> cuts{};
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const qsizetype size = std::max<qsizetype>(bytes.size(), 1);
        const auto seed = i < static_cast<std::size_t>(bytes.size()) ? static_cast<uint8_t>(bytes[i]) : 0;
        // A size of at least 1 keeps the remainder defined for empty input, where each cut is 0.
        // In 100 bytes, a second byte of 2 gives (262 + 1031) % 100 = 93.
        cuts[i] = (seed * 131 + static_cast<qsizetype>(i) * 1031) % size;
    }
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

} // namespace

QString FuzzFrameScanner(QByteArrayView bytes)
{
    const test::ScanSummary whole = test::ScanWhole(bytes);

    rtcm::FrameScanner cut;
    qsizetype from = 0;
    for (const qsizetype to : Cuts(bytes)) {
        cut.Feed(bytes.sliced(from, to - from), rtcm::FrameScanner::Clock::time_point());
        from = to;
    }
    cut.Feed(bytes.sliced(from), rtcm::FrameScanner::Clock::time_point());

    if (test::Summarise(cut) != whole) {
        return QStringLiteral("the scan in chunks counts otherwise than the whole");
    }
    const int64_t accounted = whole.inFrames + whole.outside;
    if (accounted > whole.bytes || whole.bytes != bytes.size()) {
        return QStringLiteral("the scanner counts more bytes than it was fed");
    }
    // Bytes not yet accounted for must be fewer than the longest frame: 100 fed, 60 in frames and
    // 30 outside leave 10.
    if (whole.bytes - accounted >= rtcm::FrameScanner::kLongestFrame) {
        return QStringLiteral("the scanner holds more than one frame's bytes");
    }
    int64_t typed = 0;
    for (const auto& [type, count] : whole.types) {
        typed += count;
    }
    // Fewer types than good frames is accepted; only a surplus is a problem.
    if (typed > whole.goodFrames) {
        return QStringLiteral("the scanner counts more types than good frames");
    }
    return QString();
}

/*
 * Reduces a scanner to a plain value that tests can compare and print. ScanWhole feeds its bytes
 * to a new scanner in one chunk and hands it to Summarise; a test that feeds in pieces calls
 * Summarise itself and compares the two results.
 */
#pragma once

#include "rtcm/FrameScanner.h"

#include <QByteArrayView>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>

namespace test {

// What a scanner counted, without the times, so that two scans of the same bytes compare.
struct ScanSummary
{
    int64_t bytes = 0;
    int64_t goodFrames = 0;
    int64_t badFrames = 0;
    int64_t outside = 0;
    int64_t inFrames = 0;
    rtcm::StreamFormat format = rtcm::StreamFormat::Unknown;
    std::map<int, int64_t> types;
    std::optional<rtcm::ReferenceStation> station;

    bool operator==(const ScanSummary&) const = default;
};

inline ScanSummary Summarise(const rtcm::FrameScanner& scanner)
{
    // Filled by position, so the order must follow the members' declarations; the leading counts
    // share one type, and a swap would compile.
    ScanSummary summary{scanner.Bytes(),
                        scanner.GoodFrames(),
                        scanner.BadFrames(),
                        scanner.BytesOutsideFrames(),
                        scanner.BytesInFrames(),
                        scanner.Format(),
                        {},
                        scanner.Station()};
    for (const auto& [type, counted] : scanner.Types()) {
        // Takes the count alone, which leaves out the first and last times.
        summary.types[type] = counted.count;
    }
    return summary;
}

// The bytes fed as one chunk.
inline ScanSummary ScanWhole(QByteArrayView bytes)
{
    rtcm::FrameScanner scanner;
    scanner.Feed(bytes, rtcm::FrameScanner::Clock::time_point());
    return Summarise(scanner);
}

// Lets a failed comparison print both summaries in words; the format appears as its enum number.
inline std::ostream& operator<<(std::ostream& os, const ScanSummary& s)
{
    os << "{bytes " << s.bytes << ", good " << s.goodFrames << ", bad " << s.badFrames << ", outside "
       << s.outside << ", in frames " << s.inFrames << ", format " << static_cast<int>(s.format) << ", types";
    for (const auto& [type, count] : s.types) {
        os << ' ' << type << ':' << count;
    }
    if (s.station) {
        os << ", station " << s.station->id;
    }
    return os << '}';
}

} // namespace test

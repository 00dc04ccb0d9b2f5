// Placeholders until the scanner's sources land; each moves to the file of its header.
#include "rtcm/Crc24q.h"
#include "rtcm/DataRate.h"
#include "rtcm/FrameScanner.h"
#include "rtcm/Geodesy.h"
#include "rtcm/MessageTypes.h"
#include "rtcm/ReferenceStation.h"

namespace rtcm {

// Gives the functions and methods of several rtcm headers definitions that link and return neutral
// results: a checksum equal to its seed, default coordinates, no station, an unknown format and a
// rate of 0.
uint32_t Crc24q(QByteArrayView, uint32_t crc) { return crc; }
Geodetic ToGeodetic(const Ecef&) { return {}; }
Ecef ToEcef(const Geodetic&) { return {}; }
double Distance(const Ecef&, const Ecef&) { return 0; }
std::optional<ReferenceStation> DecodeReferenceStation(QByteArrayView) { return std::nullopt; }
QString MessageTypeText(int) { return {}; }
void FrameScanner::Feed(QByteArrayView bytes, Clock::time_point) { m_bytes += bytes.size(); }
// Assigning a fresh object takes the members back to their initial values, the byte count of Feed
// included.
void FrameScanner::Reset() { *this = FrameScanner(); }
StreamFormat FrameScanner::Format() const { return StreamFormat::Unknown; }
void DataRate::Add(int64_t, Clock::time_point at) { m_last = at; }
void DataRate::Reset() { *this = DataRate(); }
double DataRate::BytesPerSecond(Clock::time_point) const { return 0; }

} // namespace rtcm

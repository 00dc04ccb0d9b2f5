#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace rtcm {

// The CRC-24Q of RTCM 3 frames (polynomial 0x1864CFB, initial value 0) over `bytes`, continuing
// from `crc`.
uint32_t Crc24q(QByteArrayView bytes, uint32_t crc = 0);

} // namespace rtcm

#include "rtcm/Crc24q.h"

#include <array>

namespace rtcm {

namespace {

// The register runs in the upper 24 bits of 32, so that eight bytes at a time take eight
// independent look-ups (slicing by eight) instead of a chain of eight that each waits for the
// last: the scanner reads every byte of the stream. The polynomial 0x1864CFB without its x^24
// term, which is the bit that the shift pushes out of the register.
constexpr uint32_t kPolynomial = uint32_t{0x864CFB} << 8;

using Table = std::array<std::array<uint32_t, 256>, 8>;

// tables[0][b]: the register after the byte b alone; tables[k][b]: the same after k zero bytes
// more.
constexpr Table MakeTables()
{
    Table tables{};
    for (uint32_t value = 0; value < 256; ++value) {
        uint32_t crc = value << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000) ? (crc << 1) ^ kPolynomial : crc << 1;
        }
        tables[0][value] = crc;
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (uint32_t value = 0; value < 256; ++value) {
            const uint32_t previous = tables[k - 1][value];
            tables[k][value] = (previous << 8) ^ tables[0][previous >> 24];
        }
    }
    return tables;
}

constexpr Table kTables = MakeTables();

uint32_t Byte(const char* bytes, int i)
{
    return static_cast<uint8_t>(bytes[i]);
}

} // namespace

uint32_t Crc24q(QByteArrayView bytes, uint32_t crc)
{
    uint32_t state = crc << 8;
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; left -= 8, data += 8) {
        state ^= (Byte(data, 0) << 24) | (Byte(data, 1) << 16) | (Byte(data, 2) << 8) | Byte(data, 3);
        state = kTables[7][state >> 24] ^ kTables[6][(state >> 16) & 0xFF] ^ kTables[5][(state >> 8) & 0xFF] ^
                kTables[4][state & 0xFF] ^ kTables[3][Byte(data, 4)] ^ kTables[2][Byte(data, 5)] ^
                kTables[1][Byte(data, 6)] ^ kTables[0][Byte(data, 7)];
    }
    for (; left > 0; --left, ++data) {
        state = (state << 8) ^ kTables[0][(state >> 24) ^ Byte(data, 0)];
    }
    return state >> 8;
}

} // namespace rtcm

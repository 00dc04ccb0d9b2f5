#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace rtcm {

// Reads the big-endian bit fields of an RTCM 3 payload one after the other. A read past the end
// gives 0 and marks the reader, so that a decoder reads all its fields and asks once at the end.
class BitReader
{
public:
    explicit BitReader(QByteArrayView bytes) : m_bytes(bytes) {}

    // The next `width` bits (1 to 64) as an unsigned number.
    uint64_t Unsigned(int width)
    {
        if (m_position + width > m_bytes.size() * 8) {
            m_overrun = true;
            m_position += width;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < width; ++i, ++m_position) {
            const auto byte = static_cast<uint8_t>(m_bytes[m_position / 8]);
            value = (value << 1) | ((byte >> (7 - m_position % 8)) & 1);
        }
        return value;
    }

    // The next `width` bits (1 to 64) as a two's complement number.
    int64_t Signed(int width)
    {
        const uint64_t value = Unsigned(width);
        if (width < 64 && (value >> (width - 1)) & 1) {
            return static_cast<int64_t>(value | (~uint64_t{0} << width));
        }
        return static_cast<int64_t>(value);
    }

    void Skip(int width) { Unsigned(width); }
    bool Overrun() const { return m_overrun; }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    bool m_overrun = false;
};

} // namespace rtcm

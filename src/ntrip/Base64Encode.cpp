/*
 * Packs three bytes at a time into a 24-bit group and writes it as four characters of six bits;
 * one or two bytes left over are filled up with '='.
 */
#include "Base64Encode.h"

#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

char Sextet(uint32_t group, int shift)
{
    return kAlphabet[(group >> shift) & 0x3F];
}

} // namespace

QByteArray Base64Encode(QByteArrayView text)
{
    const qsizetype n = text.size();
    if (n == 0) {
        return {};
    }
    QByteArray encoded;
    encoded.reserve(4 * ((n + 2) / 3));
    // Without the step through unsigned char, a byte from 0x80 up could sign-extend over its
    // neighbours in the group.
    const auto byte = [&](qsizetype i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[i])); };

    qsizetype i = 0;
    for (; n - i >= 3; i += 3) {
        const uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        encoded.append(Sextet(group, 18))
            .append(Sextet(group, 12))
            .append(Sextet(group, 6))
            .append(Sextet(group, 0));
    }
    // Sixteen bits fill three characters, the last with two zero bits added: "Ma" gives "TWE=".
    if (n - i == 2) {
        const uint32_t group = byte(i) << 16 | byte(i + 1) << 8;
        encoded.append(Sextet(group, 18)).append(Sextet(group, 12)).append(Sextet(group, 6)).append(kPad);
    } else if (n - i == 1) {
        const uint32_t group = byte(i) << 16;
        encoded.append(Sextet(group, 18)).append(Sextet(group, 12)).append(kPad).append(kPad);
    }
    return encoded;
}

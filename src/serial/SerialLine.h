#pragma once

#include <cstdint>
#include <optional>
#include <termios.h>

namespace serial {

// What the user chose for the line, in the codes of the settings: parity 0 none, 1 odd, 2 even;
// stop bits 0 one, 1 one and a half, 2 two.
struct LineSettings
{
    int32_t baudRate = 0;
    int dataBits = 0;
    int parity = 0;
    int stopBits = 0;
};

// `reported`, the line as the driver has it, in raw mode with the chosen speed, data bits, parity
// and stop bits; everything else stays. None for a setting Linux has no form for.
std::optional<termios> RawLine(const termios& reported, const LineSettings& settings);

// Sets the terminal `fd` to RawLine() of its settings. False, with errno set, when the line
// cannot take them: EINVAL for a setting Linux has no form for, or one that the driver did not keep.
bool ConfigureLine(int fd, const LineSettings& settings);

} // namespace serial

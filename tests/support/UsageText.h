#pragma once

namespace test {

// What the program prints after the reason of a command line that it refuses, as a user reads it.
inline constexpr char kUsageLine[] =
    "Usage: corvane [--help] [--version] [--dir DIR] [--pause MS]\n"
    "       corvane --list [--dir DIR] [SETTING...]\n"
    "       corvane --headless [--dir DIR] [--pause MS] [SETTING...]\n"
    "       corvane --write-settings [--dir DIR] [SETTING...]\n"
    "SETTING: --caster HOST:PORT, --mount MOUNT, --protocol 1|2|2tls, --port DEVICE,\n"
    "         --speed BAUD, --output port|none, --position LAT,LON,HEIGHT,\n"
    "         --gga-interval SECONDS, --tcp-server [ADDR:]PORT, --record DIR,\n"
    "         --udp HOST:PORT, --login-file FILE\n";

} // namespace test

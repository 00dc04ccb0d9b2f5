#pragma once

#include <chrono>
#include <string>

// `time` as the service's lines begin with it: "2026-12-25T05:40:01Z", the whole second, in UTC.
std::string UtcStamp(std::chrono::system_clock::time_point time);

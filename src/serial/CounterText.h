#pragma once

#include <QString>

#include <cstdint>

// The received-bytes counter as the window shows it: the plain number below 1000, then
// thousands ("1.500k") and millions ("2.500M") with three decimals, worked out in single
// precision.
QString CounterText(int32_t totalBytes);

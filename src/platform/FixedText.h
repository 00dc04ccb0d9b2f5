#pragma once

#include <QString>

namespace platform {

// `value` with `decimals` digits after the point, as QString::number(value, 'f', decimals) and
// QString::arg write it: the exact value rounded, a half away from zero. The values that the
// program shows most (not negative, below 2^53, up to three decimals) are written here; Qt's own
// formatting is a part of its library that the service would touch for them alone. Qt writes
// the rest.
QString FixedText(double value, int decimals);

} // namespace platform

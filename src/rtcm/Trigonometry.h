#pragma once

namespace rtcm {

struct SineCosine
{
    double sine = 0;
    double cosine = 1;
};

// The sine and the cosine of `radians`, the value nearest to the exact one in all but about one
// case in a thousand (then the next double), as the C library gives them. They are computed here
// with a few multiplications: the library's own routines and their tables, which the service
// would touch for its first health line alone, take up a noticeable part of its memory. Beyond a
// million radians, and for infinities and NaN, the library answers.
SineCosine SinCos(double radians);

} // namespace rtcm

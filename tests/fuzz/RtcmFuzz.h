#pragma once

#include <QByteArrayView>
#include <QString>

// The one entry point of the RTCM 3 frame scanner for the replay test and the coverage-guided
// fuzzer: scans `bytes` whole and again cut into chunks at a few places taken from the bytes
// themselves. Whatever the bytes, both scans must count the same frames, types, bad frames and
// bytes outside, and the good frames' bytes and those outside must never be more than were fed,
// nor fewer by more than one frame that the end may have cut. Returns what went wrong, or an
// empty text.
[[nodiscard]] QString FuzzFrameScanner(QByteArrayView bytes);

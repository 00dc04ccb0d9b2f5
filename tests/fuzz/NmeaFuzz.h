#pragma once

#include <QByteArrayView>
#include <QString>

// The one entry point of the receiver's sentence reader for the replay test and the coverage-guided
// fuzzer: feeds `bytes` whole, in pieces cut at a few places that the bytes choose, and one byte at a
// time. Whatever the bytes, the reader must neither crash nor read out of bounds (the sanitizer
// builds check that), must count and keep the same whichever way the bytes came, the GGA it keeps
// must be a valid one that says what it keeps of it, and the one it keeps for a caster, like the one
// that the first upload takes from the bytes, one that may be sent. Returns what went wrong, or an
// empty text.
[[nodiscard]] QString FuzzReceiverSentences(QByteArrayView bytes);

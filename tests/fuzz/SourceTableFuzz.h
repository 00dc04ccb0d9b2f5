#pragma once

#include <QByteArrayView>
#include <QString>

// The one entry point of the source-table parser for the replay test and the coverage-guided
// fuzzer: reads `bytes` as the cache file, twice, each time in buffers between guard bytes. Whatever
// the bytes, the parser must neither crash nor read or write out of bounds (the sanitizer builds
// check that), must leave the guards as they were, and must give the same result and records both
// times, although its buffers start filled with other bytes the second time: it reads nothing of
// them that it did not write; and every stream must be found by its own label. The Broadcaster
// dialog's caster list reads the same bytes under the same rules. Returns what went wrong, or an
// empty text.
[[nodiscard]] QString FuzzSourceTable(QByteArrayView bytes);

#include "NmeaFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry: an input that the reader takes otherwise when it comes in other pieces, or for
// which it keeps something that is no valid GGA, is a finding, like a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString problem = FuzzReceiverSentences(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}

#include "RtcmFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry: an input that the scanner counts differently in chunks, or for which its
// counts of bytes do not add up, is a finding, like a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString problem = FuzzFrameScanner(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}

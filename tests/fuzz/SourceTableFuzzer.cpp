#include "SourceTableFuzz.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The table finds its cache path through the application object, as in the program.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

// libFuzzer's entry: an input that the parser reads differently in differently filled buffers, or
// for which it writes past them, is a finding, like a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString problem = FuzzSourceTable(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}

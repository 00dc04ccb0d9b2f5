#include "SettingsReaderFuzz.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry: an input whose values do not read back the same is a finding, like a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One key for the whole run, in a directory of its own: never the user's configuration.
    static const QTemporaryDir keys;
    if (!keys.isValid()) {
        std::fputs("no temporary directory for the credential key\n", stderr);
        std::abort();
    }
    static const platform::CredentialStore credentials(keys.path());

    const SettingsRoundTrip trip =
        FuzzSettingsReader(QByteArrayView(data, static_cast<qsizetype>(size)), credentials);
    if (trip.readBack != trip.kept || !trip.problems.isEmpty()) {
        std::fprintf(stderr, "the values did not read back as they were read; said: %s\n",
                     qPrintable(trip.problems.join(u'|')));
        std::abort();
    }
    return 0;
}

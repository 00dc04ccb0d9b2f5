#include "SettingsReaderFuzz.h"

#include <algorithm>

SettingsRoundTrip FuzzSettingsReader(QByteArrayView bytes, const platform::CredentialStore& credentials)
{
    SettingsRoundTrip trip;
    // A sealed value that no key here opens is the input's fault, not the reader's.
    static_cast<void>(
        ParseSettings(bytes.first(std::min(bytes.size(), kSettingsReadLimit)), trip.read, credentials));
    const FormattedSettings written = FormatSettings(trip.read, credentials);
    const QString reread = ParseSettings(written.text, trip.readBack, credentials);
    for (const QString& problem : {written.problem, reread}) {
        if (!problem.isEmpty()) {
            trip.problems << problem;
        }
    }
    return trip;
}

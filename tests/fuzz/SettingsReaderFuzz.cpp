#include "SettingsReaderFuzz.h"

#include "nmea/FixedPosition.h"
#include "nmea/GgaIntervals.h"

#include <algorithm>

SettingsRoundTrip FuzzSettingsReader(QByteArrayView bytes, const platform::CredentialStore& credentials)
{
    SettingsRoundTrip trip;
    // A sealed value that no key here opens is the input's fault, not the reader's.
    static_cast<void>(
        ParseSettings(bytes.first(std::min(bytes.size(), kSettingsSizeLimit)), trip.read, credentials));
    // Whatever the file says, the run is given an interval that the dialog offers and a fixed
    // position that is none or valid.
    if (nmea::GgaIntervalIndex(trip.read.ggaInterval) < 0) {
        trip.problems << QStringLiteral("an interval that is not offered was read");
    }
    if (!nmea::ParseFixedPosition(trip.read.fixedLatitude, trip.read.fixedLongitude, trip.read.fixedHeight)
             .valid) {
        trip.problems << QStringLiteral("a fixed position that is not one was read");
    }
    // A carriage return is the only line end that a value read can hold (one that does not stand
    // right before a line feed, which ends the line with it); the writer drops it from the texts it
    // writes in the clear.
    trip.kept = trip.read;
    for (QString* text : {&trip.kept.hostPort, &trip.kept.portText, &trip.kept.baudText,
                          &trip.kept.dataBitsText, &trip.kept.parityText, &trip.kept.stopBitsText,
                          &trip.kept.mountPoint, &trip.kept.network, &trip.kept.lastPosition}) {
        text->remove(QLatin1Char('\r'));
    }
    trip.kept.unreadCredential.replace('\r', "");
    const FormattedSettings written = FormatSettings(trip.read, credentials);
    // A credential that could not be read is written back, and cannot be read the second time either.
    QString reread = ParseSettings(written.text, trip.readBack, credentials);
    if (!trip.read.unreadCredential.isEmpty()) {
        reread.clear();
    }
    for (const QString& problem : {written.problem, reread}) {
        if (!problem.isEmpty()) {
            trip.problems << problem;
        }
    }
    return trip;
}

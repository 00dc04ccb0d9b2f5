#include "ListCommand.h"

#include "control/StatusTexts.h"
#include "nmea/FixedPosition.h"
#include "platform/CredentialStore.h"
#include "platform/PlainFile.h"
#include "platform/SettingsFolder.h"
#include "service/StoredSettingsCheck.h"
#include "service/StreamListing.h"
#include "settings/LastPosition.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "sourcetable/CSourceTable.h"

#include <QByteArrayList>
#include <QList>

#include <variant>

namespace {

// The numbers of the lines that give a fixed position's value, as an editor numbers them,
// whatever the reader made of them.
QList<int> FixedPositionLines(const QByteArray& text)
{
    QList<int> numbers;
    const QByteArrayList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const Setting setting : kFixedPositionSettings) {
            const QByteArrayView key = SettingsKeyOf(setting).key;
            if (lines[i].startsWith(key) && !lines[i].sliced(key.size()).trimmed().isEmpty()) {
                numbers.append(static_cast<int>(i + 1));
            }
        }
    }
    return numbers;
}

// What the settings file gives the listing: a position (the fixed one, else the last that the
// window saw the receiver at), none, or why its fixed position is refused.
using ListingPosition = std::variant<std::optional<nmea::FixedPosition>, QString>;

// A file that is missing or not plain gives no position, and the streams are listed without
// distances. A fixed position that the reader does not take is refused as the service refuses a
// line, in its words: listed in the table's order, the streams would seem to have no distance. The listing
// needs no other setting, so a fault elsewhere (a password that only another user's key opens) does not stop
// it.
// A position that the options give takes the file's place, whatever the file holds.
ListingPosition FixedPositionIn(const QString& settingsPath, const SettingsOverrides& overrides)
{
    SettingsValues values;
    if (overrides.Gives(Setting::Latitude)) {
        overrides.ApplyTo(values);
        return nmea::ParseFixedPosition(values.fixedLatitude, values.fixedLongitude, values.fixedHeight)
            .position;
    }
    const platform::PlainFileRead file = platform::ReadPlainFile(settingsPath, kSettingsSizeLimit);
    if (file.result != platform::PlainFileRead::Result::Read) {
        return std::nullopt;
    }
    const platform::CredentialStore credentials;
    static_cast<void>(ParseSettings(file.bytes, values, credentials));
    const std::optional<nmea::FixedPosition> position =
        nmea::ParseFixedPosition(values.fixedLatitude, values.fixedLongitude, values.fixedHeight).position;
    const QList<int> positionLines = FixedPositionLines(file.bytes);
    if (position) {
        return position;
    }
    if (positionLines.isEmpty()) {
        return ReadLastPosition(values.lastPosition);
    }
    if (const std::optional<SettingsFault> fault = FindSettingsFault(file.bytes, credentials);
        fault && positionLines.contains(fault->line)) {
        return QStringLiteral("%1 line %2: %3%4")
            .arg(settingsPath)
            .arg(fault->line)
            .arg(fault->reason, QLatin1StringView(kSettingsManual));
    }
    // The first fault lies on a line that the listing does not need (a file may hold the section
    // [Position] alone): the position's own line is named instead.
    return QStringLiteral("%1 line %2: the fixed position does not read; under [Position], Latitude= and "
                          "Longitude= are decimal degrees (-90 to 90, -180 to 180) and Height= metres "
                          "(-1000 to 100000), with . as the decimal point%3")
        .arg(settingsPath)
        .arg(positionLines.front())
        .arg(QLatin1StringView(kSettingsManual));
}

} // namespace

int ListCachedStreams(const QString& directory, const SettingsOverrides& overrides, std::FILE* out,
                      std::FILE* err)
{
    const QString folder = directory.isEmpty() ? platform::SettingsFolder() : directory;
    const ListingPosition position = FixedPositionIn(folder + QStringLiteral("Corvane.ini"), overrides);
    if (const QString* refusal = std::get_if<QString>(&position)) {
        std::fprintf(err, "corvane: %s\n", refusal->toUtf8().constData());
        return 2;
    }
    CSourceTable table(folder + QStringLiteral("sourcetable.dat"));
    if (!table.Parse()) {
        std::fprintf(err, "%s\n", qPrintable(kCorruptTable));
        return 2;
    }
    const std::optional<nmea::FixedPosition>& from = std::get<std::optional<nmea::FixedPosition>>(position);
    const QByteArray text = FormatStreamListing(ListStreams(table, from), from.has_value());
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), out);
    std::fflush(out);
    return 0;
}

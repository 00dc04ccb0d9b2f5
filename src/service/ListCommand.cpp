#include "ListCommand.h"

#include "control/SettingsCheck.h"
#include "control/SettingsFile.h"
#include "control/StatusTexts.h"
#include "nmea/FixedPosition.h"
#include "platform/CredentialStore.h"
#include "platform/PlainFile.h"
#include "platform/ProgramDirectory.h"
#include "service/StreamListing.h"
#include "sourcetable/CSourceTable.h"

#include <variant>

namespace {

// Whether a line of the file gives a fixed position's value, whatever the reader made of it.
bool GivesFixedPosition(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        for (const QByteArrayView key :
             {QByteArrayView("Latitude="), QByteArrayView("Longitude="), QByteArrayView("Height=")}) {
            if (line.startsWith(key) && !line.sliced(key.size()).trimmed().isEmpty()) {
                return true;
            }
        }
    }
    return false;
}

// What the settings file gives the listing: a position, none, or why its position is refused.
using ListingPosition = std::variant<std::optional<nmea::FixedPosition>, QString>;

// A file that is missing or not plain gives no position, and the streams are listed without
// distances. A fixed position that the reader does not take is refused as the service refuses the
// file, with the first line that it would not take: listed in the table's order, the streams
// would seem to have no distance. The listing needs no other setting, so a fault elsewhere (a
// password that only another user's key opens) does not stop it.
ListingPosition FixedPositionIn(const QString& settingsPath)
{
    const platform::PlainFileRead file = platform::ReadPlainFile(settingsPath, kSettingsSizeLimit);
    if (file.result != platform::PlainFileRead::Result::Read) {
        return std::nullopt;
    }
    const platform::CredentialStore credentials;
    SettingsValues values;
    static_cast<void>(ParseSettings(file.bytes, values, credentials));
    const std::optional<nmea::FixedPosition> position =
        nmea::ParseFixedPosition(values.fixedLatitude, values.fixedLongitude, values.fixedHeight).position;
    if (position || !GivesFixedPosition(file.bytes)) {
        return position;
    }
    const std::optional<SettingsFault> fault = FindSettingsFault(file.bytes, credentials);
    if (!fault) {
        return QStringLiteral("%1: the fixed position does not read").arg(settingsPath);
    }
    return fault->line > 0
               ? QStringLiteral("%1 line %2: %3").arg(settingsPath).arg(fault->line).arg(fault->reason)
               : QStringLiteral("%1: %2").arg(settingsPath, fault->reason);
}

} // namespace

int ListCachedStreams(const QString& directory, std::FILE* out, std::FILE* err)
{
    const QString folder = directory.isEmpty() ? platform::ProgramDirectory() : directory;
    const ListingPosition position = FixedPositionIn(folder + QStringLiteral("Corvane.ini"));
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

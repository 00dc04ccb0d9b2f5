#include "ListCommand.h"

#include "control/StatusTexts.h"
#include "nmea/FixedPosition.h"
#include "platform/CredentialStore.h"
#include "platform/PlainFile.h"
#include "platform/ProgramDirectory.h"
#include "service/StreamListing.h"
#include "settings/SettingsFile.h"
#include "sourcetable/CSourceTable.h"

namespace {

// Read as the window reads it; a file that is missing, not plain or garbled gives no position,
// and the streams are listed without distances.
std::optional<nmea::FixedPosition> FixedPositionIn(const QString& settingsPath)
{
    const platform::PlainFileRead file = platform::ReadPlainFile(settingsPath, kSettingsSizeLimit);
    if (file.result != platform::PlainFileRead::Result::Read) {
        return std::nullopt;
    }
    SettingsValues values;
    static_cast<void>(ParseSettings(file.bytes, values, platform::CredentialStore()));
    return nmea::ParseFixedPosition(values.fixedLatitude, values.fixedLongitude, values.fixedHeight).position;
}

} // namespace

int ListCachedStreams(const QString& directory, std::FILE* out, std::FILE* err)
{
    const QString folder = directory.isEmpty() ? platform::ProgramDirectory() : directory;
    CSourceTable table(folder + QStringLiteral("sourcetable.dat"));
    if (!table.Parse()) {
        std::fprintf(err, "%s\n", qPrintable(kCorruptTable));
        return 2;
    }
    const std::optional<nmea::FixedPosition> position =
        FixedPositionIn(folder + QStringLiteral("Corvane.ini"));
    const QByteArray text = FormatStreamListing(ListStreams(table, position), position.has_value());
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), out);
    std::fflush(out);
    return 0;
}

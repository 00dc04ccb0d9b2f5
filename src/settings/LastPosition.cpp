#include "LastPosition.h"

#include "platform/FixedText.h"

#include <QStringList>

std::optional<nmea::FixedPosition> ReadLastPosition(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    return nmea::ParseFixedPosition(parts[0], parts[1], parts[2]).position;
}

QString LastPositionText(const nmea::FixedPosition& position)
{
    // Seven decimals of a degree are a centimetre: more than a distance in kilometres needs.
    return QStringLiteral("%1,%2,%3")
        .arg(platform::FixedText(position.latitude, 7), platform::FixedText(position.longitude, 7),
             platform::FixedText(position.height, 1));
}

/*
 * Keeps a set of satellite systems as bits of one byte, and maps NMEA talkers and system IDs to
 * those systems. The enum's values tie it together: they give the bit, the index of the name and,
 * plus one, the system ID.
 */
#include "nmea/Constellations.h"

#include <QStringList>

#include <array>

namespace nmea {

namespace {

constexpr std::array kNames = {"GPS", "GLO", "GAL", "BDS", "QZSS", "NavIC"};
// Catches a name missing or left over, but not two names swapped.
static_assert(kNames.size() == static_cast<size_t>(GnssSystem::NavIc) + 1);

// Galileo has the value 2, so its bit is 4. The byte has room for eight systems.
uint8_t Bit(GnssSystem system)
{
    return static_cast<uint8_t>(1U << static_cast<unsigned>(system));
}

struct SystemTalker
{
    const char* talker;
    GnssSystem system;
};

// BeiDou and QZSS have had two talkers each: "BD" and "QZ" before NMEA 4.11 gave them "GB" and "GQ".
constexpr std::array kTalkers = {
    SystemTalker{"GP", GnssSystem::Gps},     SystemTalker{"GL", GnssSystem::Glonass},
    SystemTalker{"GA", GnssSystem::Galileo}, SystemTalker{"GB", GnssSystem::BeiDou},
    SystemTalker{"BD", GnssSystem::BeiDou},  SystemTalker{"GQ", GnssSystem::Qzss},
    SystemTalker{"QZ", GnssSystem::Qzss},    SystemTalker{"GI", GnssSystem::NavIc},
};

} // namespace

void Constellations::Add(GnssSystem system)
{
    m_systems |= Bit(system);
}

void Constellations::Add(const Constellations& systems)
{
    m_systems |= systems.m_systems;
}

bool Constellations::Contains(GnssSystem system) const
{
    return (m_systems & Bit(system)) != 0;
}

QString Constellations::Text() const
{
    // Walks the names, not the order of adding: bits 1 and 4 give "GPS+GAL" whichever came first.
    QStringList names;
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (Contains(static_cast<GnssSystem>(i))) {
            names.append(QLatin1String(kNames[i]));
        }
    }
    return names.join(QLatin1Char('+'));
}

std::optional<GnssSystem> SystemOfTalker(QByteArrayView talker)
{
    for (const SystemTalker& known : kTalkers) {
        if (talker == known.talker) {
            return known.system;
        }
    }
    return std::nullopt;
}

std::optional<GnssSystem> SystemOfId(int id)
{
    // Checked before the cast, so that no value outside the enum gets out: 4 becomes BeiDou, 0 and
    // 7 become nullopt.
    if (id < 1 || id > static_cast<int>(kNames.size())) {
        return std::nullopt;
    }
    return static_cast<GnssSystem>(id - 1);
}

} // namespace nmea

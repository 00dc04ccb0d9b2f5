#include "rtcm/MessageTypes.h"

#include <array>

namespace rtcm {

namespace {

struct NamedType
{
    int type;
    const char* text;
};

// Single messages. The compact observation messages (1001, 1003, ...) carry less per satellite
// than the extended ones that follow them.
constexpr std::array kNamedTypes = {
    NamedType{1001, "GPS L1 RTK, compact"},
    NamedType{1002, "GPS L1 RTK"},
    NamedType{1003, "GPS L1/L2 RTK, compact"},
    NamedType{1004, "GPS L1/L2 RTK"},
    NamedType{1005, "station"},
    NamedType{1006, "station, antenna height"},
    NamedType{1007, "antenna"},
    NamedType{1008, "antenna, serial number"},
    NamedType{1009, "GLONASS L1 RTK, compact"},
    NamedType{1010, "GLONASS L1 RTK"},
    NamedType{1011, "GLONASS L1/L2 RTK, compact"},
    NamedType{1012, "GLONASS L1/L2 RTK"},
    NamedType{1013, "system parameters"},
    NamedType{1019, "GPS ephemeris"},
    NamedType{1020, "GLONASS ephemeris"},
    NamedType{1029, "text"},
    NamedType{1033, "receiver and antenna"},
    NamedType{1042, "BeiDou ephemeris"},
    NamedType{1044, "QZSS ephemeris"},
    NamedType{1045, "Galileo F/NAV ephemeris"},
    NamedType{1046, "Galileo I/NAV ephemeris"},
    NamedType{1230, "GLONASS biases"},
};

// The multiple signal messages: seven levels of each system, numbered from the system's base.
struct MsmSystem
{
    int base; // the type of MSM1 less one
    const char* system;
};

constexpr std::array kMsmSystems = {
    MsmSystem{1070, "GPS"},  MsmSystem{1080, "GLONASS"}, MsmSystem{1090, "Galileo"},
    MsmSystem{1100, "SBAS"}, MsmSystem{1110, "QZSS"},    MsmSystem{1120, "BeiDou"},
};

} // namespace

QString MessageTypeText(int type)
{
    for (const NamedType& named : kNamedTypes) {
        if (named.type == type) {
            return QString::fromLatin1(named.text);
        }
    }
    for (const MsmSystem& msm : kMsmSystems) {
        if (type > msm.base && type <= msm.base + 7) {
            return QStringLiteral("%1 MSM%2").arg(QLatin1StringView(msm.system)).arg(type - msm.base);
        }
    }
    if (type >= 4001 && type <= 4095) {
        return QStringLiteral("proprietary");
    }
    return QString();
}

} // namespace rtcm

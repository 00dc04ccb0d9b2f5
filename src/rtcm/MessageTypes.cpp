/*
 * Turns a message number into a short English description by trying a list of single numbers first
 * and then three families whose texts are put together from parts. A family member is found by its
 * distance from the family's first number or base, so the tables hold systems and kinds rather
 * than every combination. The number ranges do not overlap, so the order of the lookups does not
 * change the result. The tables are constant and nothing is kept between calls.
 */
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
    NamedType{1014, "network auxiliary station"},
    NamedType{1015, "GPS network ionosphere"},
    NamedType{1016, "GPS network geometry"},
    NamedType{1017, "GPS network geometry and ionosphere"},
    NamedType{1019, "GPS ephemeris"},
    NamedType{1020, "GLONASS ephemeris"},
    NamedType{1021, "transformation, Helmert"},
    NamedType{1022, "transformation, Molodenski-Badekas"},
    NamedType{1023, "transformation, ellipsoidal grid"},
    NamedType{1024, "transformation, plane grid"},
    NamedType{1025, "projection"},
    NamedType{1026, "projection, LCC2SP"},
    NamedType{1027, "projection, oblique Mercator"},
    NamedType{1029, "text"},
    NamedType{1030, "GPS network residuals"},
    NamedType{1031, "GLONASS network residuals"},
    NamedType{1032, "physical station"},
    NamedType{1033, "receiver and antenna"},
    NamedType{1034, "GPS network FKP gradients"},
    NamedType{1035, "GLONASS network FKP gradients"},
    NamedType{1037, "GLONASS network ionosphere"},
    NamedType{1038, "GLONASS network geometry"},
    NamedType{1039, "GLONASS network geometry and ionosphere"},
    NamedType{1041, "NavIC ephemeris"},
    NamedType{1042, "BeiDou ephemeris"},
    NamedType{1043, "SBAS ephemeris"},
    NamedType{1044, "QZSS ephemeris"},
    NamedType{1045, "Galileo F/NAV ephemeris"},
    NamedType{1046, "Galileo I/NAV ephemeris"},
    NamedType{1230, "GLONASS biases"},
    NamedType{1264, "SSR ionosphere"},
};

// The multiple signal messages: seven levels of each system, numbered from the system's base.
struct MsmSystem
{
    // MSM1 is base + 1 and MSM7 is base + 7, so the difference from the base is the level itself.
    int base; // the type of MSM1 less one
    const char* system;
};

constexpr std::array kMsmSystems = {
    MsmSystem{1070, "GPS"},  MsmSystem{1080, "GLONASS"}, MsmSystem{1090, "Galileo"}, MsmSystem{1100, "SBAS"},
    MsmSystem{1110, "QZSS"}, MsmSystem{1120, "BeiDou"},  MsmSystem{1130, "NavIC"},
};

// State space corrections come in runs of six per system, in the same order in each run.
struct SsrRun
{
    int first;
    const char* system;
};

// Each entry covers `first` to `first` + 5: GPS ends at 1062, right before GLONASS at 1063.
constexpr std::array kSsrRuns = {
    SsrRun{1057, "GPS"},  SsrRun{1063, "GLONASS"}, SsrRun{1240, "Galileo"},
    SsrRun{1246, "QZSS"}, SsrRun{1252, "SBAS"},    SsrRun{1258, "BeiDou"},
};

// The position is the offset within a run, and the array's size is also the run length that
// MessageTypeText tests. A seventh entry would make 1063 match the GPS run before GLONASS is
// tried.
constexpr std::array kSsrKinds = {
    "orbit", "clock", "code biases", "orbit and clock", "accuracy", "high-rate clock",
};

// The phase biases, one message per system after the ionosphere's 1264.
constexpr int kFirstPhaseBias = 1265;
// Indexed by the distance from kFirstPhaseBias, so the order matters: 1265 is GPS and 1270 BeiDou.
// QZSS stands before SBAS here, unlike in kMsmSystems.
constexpr std::array kPhaseBiasSystems = {"GPS", "GLONASS", "Galileo", "QZSS", "SBAS", "BeiDou"};

} // namespace

QString MessageTypeText(int type)
{
    for (const NamedType& named : kNamedTypes) {
        if (named.type == type) {
            return QString::fromLatin1(named.text);
        }
    }
    for (const MsmSystem& msm : kMsmSystems) {
        // The base itself is excluded, as are the numbers past level 7: 1077 gives "GPS MSM7",
        // while 1070 and 1078 match no system.
        if (type > msm.base && type <= msm.base + 7) {
            return QStringLiteral("%1 MSM%2").arg(QLatin1StringView(msm.system)).arg(type - msm.base);
        }
    }
    for (const SsrRun& run : kSsrRuns) {
        const int kind = type - run.first;
        // A type below the run gives a negative kind, which must be ruled out before it is used as
        // an index. For 1060 the GPS run gives kind 3, "SSR GPS orbit and clock".
        if (kind >= 0 && kind < static_cast<int>(kSsrKinds.size())) {
            return QStringLiteral("SSR %1 %2")
                .arg(QLatin1StringView(run.system), QLatin1StringView(kSsrKinds[kind]));
        }
    }
    const int phaseBias = type - kFirstPhaseBias;
    if (phaseBias >= 0 && phaseBias < static_cast<int>(kPhaseBiasSystems.size())) {
        return QStringLiteral("SSR %1 phase biases").arg(QLatin1StringView(kPhaseBiasSystems[phaseBias]));
    }
    if (type >= 4001 && type <= 4095) {
        return QStringLiteral("proprietary");
    }
    // Reached by numbers in the gaps too, such as 1018 or 1271, and by zero or negative ones.
    return QString();
}

} // namespace rtcm

#pragma once

#include <QByteArray>

#include <cstdint>

namespace bench {

// The cache file of a large caster, always the same for the same counts: its reply's header lines,
// `networks` NET lines, `streams` STR lines spread over those networks, `casters` CAS lines, and the
// end marker, each line ended by a carriage return and a line feed. Field lengths are those of real
// tables: about 180 bytes a stream, so 10000 streams make about 1.8 MB.
inline QByteArray GeneratedSourceTable(int streams = 10000, int networks = 50, int casters = 30)
{
    uint32_t state = 12345;
    auto next = [&state](uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    const char* const formats[] = {"RTCM 3.2", "RTCM 3.3", "RTCM 3.1", "RTCM 2.3", "RAW", "CMR+"};
    const char* const details[] = {"1004(1),1005(10),1008(10),1012(1),1019(60),1020(60),1033(10),1230(30)",
                                   "1074(1),1084(1),1094(1),1124(1),1006(10),1008(10),1033(10),1230(10)",
                                   "1(1),3(10),18(1),19(1),22(10),23(30),24(30)", "1004(1),1006(10),1012(1)"};
    const char* const systems[] = {"GPS", "GPS+GLO", "GPS+GLO+GAL", "GPS+GLO+GAL+BDS", "GLO"};
    const char* const countries[] = {"DEU", "AUT", "CHE", "FRA", "ITA", "POL", "CZE", "NLD"};
    const char* const generators[] = {"Receiver 5000 Firmware 5.48", "Network Solver 3.2",
                                      "Base Station GR50", "Reference Receiver NetR9"};

    QByteArray table = "Server: NTRIP ExampleCaster/2.0\r\n"
                       "Date: Tue, 01 Jan 2030 00:00:00 GMT\r\n"
                       "Content-Type: text/plain\r\n"
                       "\r\n";
    table.reserve(qsizetype(streams) * 220 + qsizetype(networks + casters) * 160);
    for (int n = 0; n < networks; ++n) {
        const QByteArray id = "NET" + QByteArray::number(n);
        table += "NET;" + id + ";Survey Office " + QByteArray::number(n) + ";B;N;https://" + id.toLower() +
                 ".example.org/network;https://" + id.toLower() + ".example.org/streams;register@" +
                 id.toLower() + ".example.org;none\r\n";
    }
    for (int s = 0; s < streams; ++s) {
        const QByteArray carrier = QByteArray::number(next(3));
        table += "STR;MP" + QByteArray::number(s) + ";Station " + QByteArray::number(s * 7 % 9973) + ";" +
                 formats[next(6)] + ";" + details[next(4)] + ";" + carrier + ";" + systems[next(5)] + ";NET" +
                 QByteArray::number(next(uint32_t(networks))) + ";" + countries[next(8)] + ";" +
                 QByteArray::number(45 + next(1000) / 100.0, 'f', 2) + ";" +
                 QByteArray::number(5 + next(1500) / 100.0, 'f', 2) + ";" + QByteArray::number(next(2)) +
                 ";" + QByteArray::number(next(2)) + ";" + generators[next(4)] + ";none;B;N;" +
                 QByteArray::number(1200 * (1 + next(8))) + ";misc text of stream " + QByteArray::number(s) +
                 "\r\n";
    }
    for (int c = 0; c < casters; ++c) {
        table += "CAS;caster" + QByteArray::number(c) + ".example.org;2101;CASTER" + QByteArray::number(c) +
                 ";Survey Office " + QByteArray::number(c) + ";0;" + countries[next(8)] +
                 ";50.00;10.00;http://caster" + QByteArray::number(c) + ".example.org/home\r\n";
    }
    return table + "ENDSOURCETABLE\r\n";
}

} // namespace bench

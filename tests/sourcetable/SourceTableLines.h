#pragma once

#include "sourcetable/SourceTableRecords.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>

#include <ostream>

namespace test {

// Record lines as a caster sends them, ended by a carriage return and a line feed; each field can
// be set by name and the others keep a plausible value.
struct NetLine
{
    QByteArray identifier = "NETA";
    QByteArray operatorName = "Alpha Survey";
    QByteArray authentication = "B";
    QByteArray fee = "N";
    QByteArray webNet = "https://neta.example.org/network";
    QByteArray webStr = "https://neta.example.org/streams";
    QByteArray webReg = "register@neta.example.org";
    QByteArray misc = "none";

    QByteArray Bytes() const
    {
        return QByteArrayList{"NET",  identifier, operatorName, authentication, fee, webNet,
                              webStr, webReg,     misc}
                   .join(';') +
               "\r\n";
    }
};

struct StrLine
{
    QByteArray mountpoint = "ALPH0";
    QByteArray identifier = "Alpha";
    QByteArray format = "RTCM 3.2";
    QByteArray formatDetails = "1004(1),1006(10),1012(1)";
    QByteArray carrier = "2";
    QByteArray navSystem = "GPS+GLO";
    QByteArray network = "NETA";
    QByteArray country = "DEU";
    QByteArray latitude = "52.38";
    QByteArray longitude = "9.72";
    QByteArray nmea = "0";
    QByteArray solution = "0";
    QByteArray generator = "Receiver 5000";
    QByteArray compression = "none";
    QByteArray authentication = "B";
    QByteArray fee = "N";
    QByteArray bitrate = "4800";
    QByteArray misc = "none";

    QByteArray Bytes() const
    {
        return QByteArrayList{"STR",          mountpoint, identifier, format,    formatDetails,
                              carrier,        navSystem,  network,    country,   latitude,
                              longitude,      nmea,       solution,   generator, compression,
                              authentication, fee,        bitrate,    misc}
                   .join(';') +
               "\r\n";
    }
};

struct CasLine
{
    QByteArray host = "caster.example.org";
    QByteArray port = "2101";
    QByteArray identifier = "EXAMPLE";
    QByteArray operatorName = "Example Survey";
    QByteArray nmea = "0";
    QByteArray country = "DEU";
    QByteArray latitude = "52.52";
    QByteArray longitude = "13.40";
    QByteArray misc = "http://caster.example.org/";

    QByteArray Bytes() const
    {
        return QByteArrayList{"CAS", host,    port,     identifier, operatorName,
                              nmea,  country, latitude, longitude,  misc}
                   .join(';') +
               "\r\n";
    }
};

// Header lines of a caster's reply as they stand in the cache file, before the records.
inline const QByteArray kReplyHeader = "Server: NTRIP ExampleCaster/2.0\r\n"
                                       "Date: Tue, 01 Jan 2030 00:00:00 GMT\r\n"
                                       "Content-Type: text/plain\r\n"
                                       "Content-Length: 1234\r\n"
                                       "\r\n";
inline const QByteArray kEndLine = "ENDSOURCETABLE\r\n";

// Lines of `length` bytes in all (none, or at least 6) that hold a ';' but no tag: every pass skips them, and
// unlike a line without ';' they are not read as one head with the line after them.
inline QByteArray Padding(qsizetype length)
{
    const QByteArray line = "PAD;" + QByteArray(94, '.') + "\r\n";
    QByteArray padding;
    if (length == 0) {
        return padding;
    }
    while (length - padding.size() > line.size() + 6) {
        padding += line;
    }
    return padding + "PAD;" + QByteArray(length - padding.size() - 6, '.') + "\r\n";
}

// Every field of a record in its order, numbers as decimal texts: what a test expects of a record
// is written as such a list.
inline QStringList FieldsOf(const NetworkRecord& n)
{
    return {n.identifier(), n.operatorName(), n.authentication(), n.fee(),
            n.webNet(),     n.webStr(),       n.webReg(),         n.misc()};
}

inline QStringList FieldsOf(const CasterRecord& c)
{
    return {c.host(),       c.port(),         QString::number(c.portNumber()),
            c.identifier(), c.operatorName(), c.nmea(),
            c.country(),    c.latitude(),     c.longitude(),
            c.misc()};
}

inline QStringList FieldsOf(const StreamRecord& s)
{
    return {s.mountpoint(),
            s.identifier(),
            s.type(),
            s.formatDetails(),
            s.carrier(),
            QString::number(s.carrierNumber()),
            s.navSystem(),
            s.network(),
            s.country(),
            s.latitude(),
            s.longitude(),
            s.nmea(),
            QString::number(s.nmeaNumber()),
            s.solution(),
            QString::number(s.solutionNumber()),
            s.generator(),
            s.compression(),
            s.authentication(),
            s.fee(),
            s.bitrate(),
            QString::number(s.bitrateNumber()),
            s.misc(),
            s.format(),
            s.label(),
            s.netRegistration(),
            s.netOperator(),
            s.netDetails()};
}

} // namespace test

// Lets GoogleTest show every field of a record that differs from the one expected.
inline void PrintTo(const NetworkRecord& n, std::ostream* os)
{
    *os << '{' << test::FieldsOf(n).join(u'|').toStdString() << '}';
}

inline void PrintTo(const CasterRecord& c, std::ostream* os)
{
    *os << '{' << test::FieldsOf(c).join(u'|').toStdString() << '}';
}

inline void PrintTo(const StreamRecord& s, std::ostream* os)
{
    *os << '{' << test::FieldsOf(s).join(u'|').toStdString() << '}';
}

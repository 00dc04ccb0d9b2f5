#pragma once

#include <QString>
#include <QTypeInfo>

#include <cstdint>

// One "NET" line of the source table: a network that streams belong to.
struct NetworkRecord
{
    QString identifier;
    // The NTRIP field is called "operator", which C++ keeps for itself.
    QString operatorName;
    QString authentication; // "N" none, "B" basic, "D" digest
    QString fee;            // "Y" or "N"
    QString webNet;         // web address of the network's information
    QString webStr;         // web address of the streams' information
    QString webReg;         // web or mail address for registration
    QString misc;           // the rest of the line, a carriage return that ended it included

    friend bool operator==(const NetworkRecord&, const NetworkRecord&) = default;
};

// One "CAS" line of the source table: a caster that this caster knows of.
struct CasterRecord
{
    QString host;
    QString port;
    int32_t portNumber = 0;
    QString identifier;
    // The NTRIP field is called "operator", which C++ keeps for itself.
    QString operatorName;
    QString nmea; // "0": the caster takes no GGA sentence from its clients
    QString country;
    QString latitude;
    QString longitude;
    QString misc; // the rest of the line, a carriage return that ended it included

    friend bool operator==(const CasterRecord&, const CasterRecord&) = default;
};

// One "STR" line of the source table, with what the parser derives from it and from its network.
struct StreamRecord
{
    QString mountpoint;
    QString identifier;
    QString type; // the format as read, replaced by the kind of correction when the format tells it
    QString formatDetails;
    QString carrier;
    int32_t carrierNumber = 0; // 0 none, 1 L1, 2 L1 and L2
    QString navSystem;
    QString network; // the identifier of the stream's NET line
    QString country;
    QString latitude;
    QString longitude;
    QString nmea;
    int32_t nmeaNumber = 0; // non-zero: the caster wants the rover's position as a GGA sentence
    QString solution;
    int32_t solutionNumber = 0; // 0 single base, 1 network
    QString generator;
    QString compression;
    QString authentication; // "N" none, "B" basic, "D" digest
    QString fee;            // "N" no charge
    QString bitrate;
    int32_t bitrateNumber = 0;
    QString misc;            // the rest of the line, a carriage return that ended it included
    QString format;          // the format as read, never replaced
    QString label;           // the pick-list entry, by which the stream is chosen
    QString netRegistration; // webReg of the stream's network
    QString netOperator;     // operatorName of the stream's network
    QString netDetails;      // webNet of the stream's network

    friend bool operator==(const StreamRecord&, const StreamRecord&) = default;
};

// Texts and numbers only, so the lists may move their records in memory as they grow.
Q_DECLARE_TYPEINFO(NetworkRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CasterRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(StreamRecord, Q_RELOCATABLE_TYPE);

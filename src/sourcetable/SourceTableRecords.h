#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QTypeInfo>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// The fields of one record: where they lie in the bytes that the table keeps of its record lines,
// which all its records share. A field becomes a text only when it is asked for: a large caster's
// table has hundreds of thousands of fields, of which the program shows a few at a time. The
// fields stand one behind the other, each ended by one byte.
template <std::size_t Count> class RecordFields
{
public:
    using Ends = std::array<uint16_t, Count>;

    RecordFields() = default;
    // `ends[i]` is where field i ends, counted from `first`; field i + 1 begins one byte later.
    // `owner` keeps the bytes, and stays as long as a record does.
    RecordFields(std::shared_ptr<const void> owner, const char* first, const Ends& ends)
        : m_owner(std::move(owner)), m_first(first), m_ends(ends)
    {
    }

    // Empty for a record that holds no line.
    QByteArrayView Bytes(std::size_t field) const
    {
        if (m_first == nullptr) {
            return {};
        }
        const qsizetype begin = field == 0 ? 0 : m_ends[field - 1] + 1;
        return QByteArrayView(m_first + begin, m_ends[field] - begin);
    }

    // The field as a text; the table's bytes are UTF-8.
    QString Text(std::size_t field) const { return QString::fromUtf8(Bytes(field)); }

    friend bool operator==(const RecordFields& a, const RecordFields& b)
    {
        for (std::size_t i = 0; i < Count; ++i) {
            if (a.Bytes(i) != b.Bytes(i)) {
                return false;
            }
        }
        return true;
    }

private:
    std::shared_ptr<const void> m_owner;
    const char* m_first = nullptr;
    Ends m_ends{};
};

// One "NET" line of the source table: a network that streams belong to.
class NetworkRecord
{
public:
    static constexpr std::size_t kFieldCount = 8;
    using Fields = RecordFields<kFieldCount>;

    NetworkRecord() = default;
    explicit NetworkRecord(Fields fields) : m_fields(std::move(fields)) {}

    QString identifier() const { return m_fields.Text(0); }
    // The NTRIP field is called "operator", which C++ keeps for itself.
    QString operatorName() const { return m_fields.Text(1); }
    QString authentication() const { return m_fields.Text(2); } // "N" none, "B" basic, "D" digest
    QString fee() const { return m_fields.Text(3); }            // "Y" or "N"
    QString webNet() const { return m_fields.Text(4); }         // web address of the network's information
    QString webStr() const { return m_fields.Text(5); }         // web address of the streams' information
    QString webReg() const { return m_fields.Text(6); }         // web or mail address for registration
    // The rest of the line, a carriage return that ended it included.
    QString misc() const { return m_fields.Text(7); }

    QByteArrayView identifierBytes() const { return m_fields.Bytes(0); }

    friend bool operator==(const NetworkRecord&, const NetworkRecord&) = default;

private:
    Fields m_fields;
};

// One "CAS" line of the source table: a caster that this caster knows of. Its port number is read
// from its field when asked for.
class CasterRecord
{
public:
    static constexpr std::size_t kFieldCount = 9;
    using Fields = RecordFields<kFieldCount>;

    CasterRecord() = default;
    explicit CasterRecord(Fields fields) : m_fields(std::move(fields)) {}

    QString host() const { return m_fields.Text(0); }
    QString port() const { return m_fields.Text(1); }
    int32_t portNumber() const;
    QString identifier() const { return m_fields.Text(2); }
    // The NTRIP field is called "operator", which C++ keeps for itself.
    QString operatorName() const { return m_fields.Text(3); }
    // "0": the caster takes no GGA sentence from its clients.
    QString nmea() const { return m_fields.Text(4); }
    QString country() const { return m_fields.Text(5); }
    QString latitude() const { return m_fields.Text(6); }
    QString longitude() const { return m_fields.Text(7); }
    // The rest of the line, a carriage return that ended it included.
    QString misc() const { return m_fields.Text(8); }

    friend bool operator==(const CasterRecord&, const CasterRecord&) = default;

private:
    Fields m_fields;
};

// One "STR" line of the source table, with what the parser derives from it and from its network.
// The numbers are read from their fields when asked for.
class StreamRecord
{
public:
    static constexpr std::size_t kFieldCount = 18;
    using Fields = RecordFields<kFieldCount>;

    StreamRecord() = default;
    // `network` is the first NET record of the stream's network, or null when it has none; the
    // owner of the fields keeps it.
    StreamRecord(Fields fields, const NetworkRecord* network)
        : m_fields(std::move(fields)), m_network(network)
    {
    }

    QString mountpoint() const { return m_fields.Text(0); }
    // The mount point as the table has it, which the request carries: bytes that are no UTF-8
    // become replacement characters in its text, which no caster knows.
    QByteArrayView mountpointBytes() const { return m_fields.Bytes(0); }
    QString identifier() const { return m_fields.Text(1); }
    // The format as read, replaced by the kind of correction when the format tells it.
    QString type() const;
    QString formatDetails() const { return m_fields.Text(3); }
    QString carrier() const { return m_fields.Text(4); }
    int32_t carrierNumber() const; // 0 none, 1 L1, 2 L1 and L2
    QString navSystem() const { return m_fields.Text(5); }
    QString network() const { return m_fields.Text(6); } // the identifier of the stream's NET line
    QString country() const { return m_fields.Text(7); }
    QString latitude() const { return m_fields.Text(8); }
    QString longitude() const { return m_fields.Text(9); }
    QString nmea() const { return m_fields.Text(10); }
    // Non-zero: the caster wants the rover's position as a GGA sentence.
    int32_t nmeaNumber() const;
    QString solution() const { return m_fields.Text(11); }
    int32_t solutionNumber() const; // 0 single base, 1 network
    QString generator() const { return m_fields.Text(12); }
    QString compression() const { return m_fields.Text(13); }
    QString authentication() const { return m_fields.Text(14); } // "N" none, "B" basic, "D" digest
    QString fee() const { return m_fields.Text(15); }            // "N" no charge
    QString bitrate() const { return m_fields.Text(16); }
    int32_t bitrateNumber() const;
    // The rest of the line, a carriage return that ended it included.
    QString misc() const { return m_fields.Text(17); }
    QString format() const { return m_fields.Text(2); } // the format as read, never replaced
    // The pick-list entry, by which the stream is chosen: its identifier, type, satellite systems
    // (not for a DGPS stream) and network, with a '/' between them.
    QString label() const;
    QString netRegistration() const; // webReg of the stream's network
    QString netOperator() const;     // operatorName of the stream's network
    QString netDetails() const;      // webNet of the stream's network

    // Comparisons with a text, without making texts of the fields.
    bool HasLabel(QStringView key) const;
    bool HasNetwork(QStringView network) const;
    bool HasAuthentication(QStringView authentication) const;
    bool HasMountpoint(QStringView mountpoint) const;
    // The label up to its last '/', which stands before the network that it ends with.
    QString LabelWithoutNetwork() const;

    friend bool operator==(const StreamRecord& a, const StreamRecord& b);

private:
    const NetworkRecord& Network() const;
    QByteArrayView TypeBytes() const;
    // The label's parts, the identifier first; three of them for a DGPS stream, else four.
    std::array<QByteArrayView, 4> LabelParts(std::size_t& count) const;
    QByteArray LabelBytes() const;

    Fields m_fields;
    const NetworkRecord* m_network = nullptr;
};

// The type of a stream from its format, carrier number and satellite systems: the kind of
// correction that an RTCM stream carries, when they tell it, else the format itself.
QByteArrayView StreamType(QByteArrayView format, int32_t carrierNumber, QByteArrayView navSystem);

// Shared bytes, a pointer into them and numbers only, so the lists may move their records in memory as they
// grow.
Q_DECLARE_TYPEINFO(NetworkRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CasterRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(StreamRecord, Q_RELOCATABLE_TYPE);

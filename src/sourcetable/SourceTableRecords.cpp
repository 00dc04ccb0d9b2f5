/*
 * Derives from a record's fields what its line does not hold ready-made: numbers, the stream's
 * type, its label and the values of its network. The fields stay bytes in the table's shared
 * storage until a text is asked for. StreamType decides the type, LabelParts puts it between the
 * other fields, and both LabelBytes, which builds the label, and HasLabel, which compares without
 * building it, start from there, so the two agree.
 */
#include "SourceTableRecords.h"

#include "platform/TextNumbers.h"

#include <QAnyStringView>

#include <algorithm>
#include <string_view>

namespace {

// Whether `bytes` read as the lists show them (QString::fromUtf8, which puts U+FFFD for a byte that
// is no UTF-8) are `text`.
bool Same(QByteArrayView bytes, QStringView text)
{
    // Bytes below 0x80 mean the same in Latin-1 and UTF-8, so such a field is compared in place;
    // only others pay for a decoded copy.
    if (std::all_of(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) == 0; })) {
        return QAnyStringView::equal(QLatin1StringView(bytes), text);
    }
    return QString::fromUtf8(bytes) == text;
}

} // namespace

int32_t CasterRecord::portNumber() const
{
    return platform::LeadingInteger(m_fields.Bytes(1));
}

int32_t StreamRecord::carrierNumber() const
{
    return platform::LeadingInteger(m_fields.Bytes(4));
}

int32_t StreamRecord::nmeaNumber() const
{
    return platform::LeadingInteger(m_fields.Bytes(10));
}

int32_t StreamRecord::solutionNumber() const
{
    return platform::LeadingInteger(m_fields.Bytes(11));
}

int32_t StreamRecord::bitrateNumber() const
{
    return platform::LeadingInteger(m_fields.Bytes(16));
}

// The view points either into the format field or at a string literal, so it holds as long as the
// record's bytes do.
QByteArrayView StreamRecord::TypeBytes() const
{
    return StreamType(m_fields.Bytes(2), carrierNumber(), m_fields.Bytes(5));
}

QString StreamRecord::type() const
{
    return QString::fromUtf8(TypeBytes());
}

const NetworkRecord& StreamRecord::Network() const
{
    // A record without a line gives empty fields, so a stream without a network shows empty texts
    // and no caller has to test for null.
    static const NetworkRecord kNone;
    return m_network ? *m_network : kNone;
}

QString StreamRecord::netRegistration() const
{
    return Network().webReg();
}

QString StreamRecord::netOperator() const
{
    return Network().operatorName();
}

QString StreamRecord::netDetails() const
{
    return Network().webNet();
}

bool operator==(const StreamRecord& a, const StreamRecord& b)
{
    // Networks are compared by content, not by address, so equal lines of two separately read
    // tables match. A missing network equals one whose fields are all empty.
    return a.m_fields == b.m_fields && a.Network() == b.Network();
}

std::array<QByteArrayView, 4> StreamRecord::LabelParts(std::size_t& count) const
{
    const QByteArrayView type = TypeBytes();
    // The derived type decides, not the format: an RTCM stream with carrier 0 and "GPS" gives
    // "Id/DGPS/Net", while one with "GPS+GLO" becomes DGNSS and keeps its systems,
    // "Id/DGNSS/GPS+GLO/Net".
    if (type == "DGPS") {
        count = 3;
        return {m_fields.Bytes(1), type, m_fields.Bytes(6), {}};
    }
    count = 4;
    return {m_fields.Bytes(1), type, m_fields.Bytes(5), m_fields.Bytes(6)};
}

QByteArray StreamRecord::LabelBytes() const
{
    std::size_t count = 0;
    const std::array<QByteArrayView, 4> parts = LabelParts(count);
    QByteArray label;
    // Room for the most separators, three; the unused fourth part of a DGPS label is empty and
    // adds nothing.
    label.reserve(parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 3);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            label.append('/');
        }
        label.append(parts[i]);
    }
    return label;
}

QString StreamRecord::label() const
{
    return QString::fromUtf8(LabelBytes());
}

bool StreamRecord::HasLabel(QStringView key) const
{
    // Part by part, without making the label: an ASCII part has as many UTF-16 units as bytes.
    std::size_t count = 0;
    const std::array<QByteArrayView, 4> parts = LabelParts(count);
    qsizetype at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const QByteArrayView part = parts[i];
        // Beyond ASCII the byte count no longer gives the position in the key ("é" is two bytes
        // but one unit), so the whole label is compared afresh, whatever has matched so far.
        if (std::any_of(part.begin(), part.end(), [](char byte) { return (byte & 0x80) != 0; })) {
            return Same(LabelBytes(), key);
        }
        if (i > 0) {
            if (at >= key.size() || key[at] != u'/') {
                return false;
            }
            ++at;
        }
        // The length is tested first, as sliced() may not reach past the key's end.
        if (key.size() - at < part.size() ||
            !QAnyStringView::equal(key.sliced(at, part.size()), QLatin1StringView(part))) {
            return false;
        }
        at += part.size();
    }
    // A key that goes on after the last part is no match: "A/RTK/GPS/N2" is not "A/RTK/GPS/N".
    return at == key.size();
}

bool StreamRecord::HasNetwork(QStringView network) const
{
    return Same(m_fields.Bytes(6), network);
}

bool StreamRecord::HasAuthentication(QStringView authentication) const
{
    return Same(m_fields.Bytes(14), authentication);
}

bool StreamRecord::HasMountpoint(QStringView mountpoint) const
{
    return Same(m_fields.Bytes(0), mountpoint);
}

QString StreamRecord::LabelWithoutNetwork() const
{
    // A '/' byte is never part of a longer UTF-8 sequence, so the cut falls where the text's would.
    const QByteArray label = LabelBytes();
    const qsizetype cut = label.lastIndexOf('/');
    return QString::fromUtf8(cut < 0 ? QByteArrayView(label) : QByteArrayView(label).first(cut));
}

// Searches for parts of the texts, case included: "RTCM 3.2" counts as RTCM, and with carrier 1 or
// 2 it gives "RTK". An RTCM stream with carrier 0 but no "GPS" among its systems keeps its format.
QByteArrayView StreamType(QByteArrayView format, int32_t carrierNumber, QByteArrayView navSystem)
{
    auto contains = [](QByteArrayView text, std::string_view part) {
        return std::string_view(text.data(), static_cast<std::size_t>(text.size())).find(part) !=
               std::string_view::npos;
    };
    QByteArrayView type = format;
    if (!contains(format, "RTCM")) {
        return type;
    }
    if (carrierNumber == 0 && contains(navSystem, "GPS")) {
        type = "DGPS";
        // "GPS+GLO" also contains "GPS", so the narrower test comes second and overrides the wider
        // one.
        if (contains(navSystem, "GPS+GLO")) {
            type = "DGNSS";
        }
    }
    if (carrierNumber == 1 || carrierNumber == 2) {
        type = "RTK";
    }
    return type;
}

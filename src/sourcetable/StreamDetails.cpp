/*
 * Turns source table records into the plain text that describes one stream. CasterLinesOf() and
 * CurrentEntryOf() each scan the table, one for the caster's lines and one for the position of a
 * mount point. StreamDetailsText() then joins such lines with one stream record, its entry and the
 * count. The functions share no state and only read the table and the records.
 */
#include "StreamDetails.h"

#include "sourcetable/CSourceTable.h"
#include "sourcetable/CasterList.h"

BroadcasterLines CasterLinesOf(const CSourceTable& table, const QString& hostPort)
{
    // Reduced once before the loop, so that each record is compared with the same text.
    const QString wanted = CasterHostPort(hostPort);
    BroadcasterLines lines;
    // The count stands unless a record matches: with 5 casters and no match the text begins
    // "Broadcaster: 5".
    lines.caster = QString::number(table.m_casters.size());
    for (const CasterRecord& caster : table.m_casters) {
        // The comparison is exact, letter case included. The loop runs on after a match, so a
        // later record with the same host and port replaces all three lines.
        if (caster.host() + u':' + caster.port() == wanted) {
            lines.caster = caster.identifier() + QStringLiteral(" operated by ") + caster.operatorName() +
                           QStringLiteral(" in ") + caster.country();
            lines.nmea = caster.nmea() == u"0" ? QStringLiteral("Won't handle incoming NMEA-GGA")
                                               : QStringLiteral("Handles incoming NMEA-GGA");
            lines.misc = caster.misc();
        }
    }
    return lines;
}

int32_t CurrentEntryOf(const CSourceTable& table, const QString& mountPoint)
{
    int32_t entry = 1;
    for (qsizetype i = 0; i < table.m_streams.size(); ++i) {
        // No break here either: matches at indexes 0 and 3 give entry 4.
        if (table.m_streams[i].HasMountpoint(mountPoint)) {
            entry = static_cast<int32_t>(i + 1);
        }
    }
    return entry;
}

QString StreamDetailsText(const BroadcasterLines& caster, const StreamRecord& stream, int32_t entry,
                          int32_t count)
{
    const QString authentication = stream.authentication();
    const QString carrier = stream.carrier();
    // Only exactly "B" and "D" are told apart; another value, an empty one included, shows as
    // "None".
    const QString authenticationText = authentication == u"B"   ? QStringLiteral("Basic")
                                       : authentication == u"D" ? QStringLiteral("Digest")
                                                                : QStringLiteral("None");
    // An empty or unknown code shows as "No". The yes/no choices below test one code each as well,
    // so an empty NMEA or fee field shows as "Yes".
    const QString carrierText = carrier == u"1"   ? QStringLiteral("L1")
                                : carrier == u"2" ? QStringLiteral("L1 and L2")
                                                  : QStringLiteral("No");
    // Parts of the text in their order, each a label and its value.
    const QString parts[] = {
        QStringLiteral("Broadcaster: ") + caster.caster,
        QStringLiteral("\r\n") + caster.nmea,
        QStringLiteral("\r\n") + caster.misc,
        QStringLiteral("\r\n\r\nStream: ") + stream.identifier() +
            QStringLiteral(", Entry No: %1 of %2").arg(entry).arg(count),
        QStringLiteral("\r\nMountpoint: ") + stream.mountpoint(),
        QStringLiteral("\r\nAuthentication: ") + authenticationText,
        QStringLiteral("\r\nFormat: ") + stream.format() + QStringLiteral(" / ") + stream.type() +
            QStringLiteral(" / ") + stream.formatDetails(),
        QStringLiteral("\r\nCarrier: ") + carrierText,
        QStringLiteral("\r\nClient must send NMEA: ") +
            (stream.nmea() == u"0" ? QStringLiteral("No") : QStringLiteral("Yes")),
        QStringLiteral("\r\nSystem: ") + stream.navSystem(),
        QStringLiteral("\r\nCountry: ") + stream.country(),
        QStringLiteral("\r\nLatitude: ") + stream.latitude() + QStringLiteral(" deg North"),
        QStringLiteral("\r\nLongitude: ") + stream.longitude() + QStringLiteral(" deg East"),
        QStringLiteral("\r\nGenerator: ") + stream.generator(),
        QStringLiteral("\r\nSolution: ") +
            (stream.solution() == u"0" ? QStringLiteral("Single Base") : QStringLiteral("Network")),
        QStringLiteral("\r\nCompression: ") + stream.compression(),
        QStringLiteral("\r\nBitrate: ") + stream.bitrate() + QStringLiteral(" bits per sec"),
        QStringLiteral("\r\nMiscellaneous: ") + stream.misc(),
        QStringLiteral("\r\n\r\nNetwork: ") + stream.network(),
        QStringLiteral("\r\nOperator: ") + stream.netOperator(),
        QStringLiteral("\r\nDetails: ") + stream.netDetails(),
        QStringLiteral("\r\nRegistration: ") + stream.netRegistration(),
        QStringLiteral("\r\nCharges: ") +
            (stream.fee() == u"N" ? QStringLiteral("No") : QStringLiteral("Yes")),
    };
    // Line breaks lead the parts, so the text ends right after the charges. Empty caster lines
    // keep their breaks: without a matching caster, four breaks stand between the count and
    // "Stream: ".
    QString text;
    for (const QString& part : parts) {
        text += part;
    }
    return text;
}

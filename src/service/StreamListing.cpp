/*
 * Makes the rows of the stream list from a source table and writes them as tab-separated text.
 * ListStreams copies each record's fields, adds a distance where both positions are known and
 * sorts by it; FormatStreamListing prints the rows in the order it is given.
 */
#include "StreamListing.h"

#include "rtcm/Geodesy.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/StreamLogin.h"
#include "sourcetable/StreamPosition.h"

#include <algorithm>

namespace {

QString Printable(QString text)
{
    for (QChar& c : text) {
        // Tabs and line feeds are in this category too: a format of "RTCM\t3" prints as "RTCM 3"
        // and stays in its column.
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

} // namespace

QList<ListedStream> ListStreams(const CSourceTable& table, const std::optional<nmea::FixedPosition>& from)
{
    QList<ListedStream> streams;
    streams.reserve(table.m_streams.size());
    for (const StreamRecord& record : table.m_streams) {
        ListedStream stream{record.mountpoint(),      record.network(),  record.format(),
                            record.nmeaNumber() != 0, LoginWord(record), std::nullopt};
        if (const std::optional<StreamCoordinates> at = StreamCoordinatesOf(record); at && from) {
            stream.distanceKm =
                rtcm::SurfaceDistanceKm(from->latitude, from->longitude, at->latitude, at->longitude);
        }
        streams.append(std::move(stream));
    }
    if (from) {
        std::stable_sort(streams.begin(), streams.end(), [](const ListedStream& a, const ListedStream& b) {
            // Two streams without a distance compare as equal, which keeps the ordering strict and
            // lets the stable sort leave them in table order: 12.0, none, 3.5 becomes 3.5, 12.0,
            // none.
            if (!a.distanceKm || !b.distanceKm) {
                return a.distanceKm.has_value() && !b.distanceKm.has_value();
            }
            return *a.distanceKm < *b.distanceKm;
        });
    }
    return streams;
}

QByteArray FormatStreamListing(const QList<ListedStream>& streams, bool withDistance)
{
    QString text = QStringLiteral("Mount point\tNetwork\tFormat\tPosition\tAuthentication");
    text += withDistance ? QStringLiteral("\tDistance (km)\n") : QStringLiteral("\n");
    for (const ListedStream& stream : streams) {
        text += Printable(stream.mountPoint) + QLatin1Char('\t') + Printable(stream.network) +
                QLatin1Char('\t') + Printable(stream.format) + QLatin1Char('\t') +
                (stream.needsPosition ? QStringLiteral("yes") : QStringLiteral("no")) + QLatin1Char('\t') +
                Printable(stream.authentication);
        if (withDistance) {
            // Written even when the distance is missing, so that each row has as many columns as
            // the header.
            text += QLatin1Char('\t');
            if (stream.distanceKm) {
                text += QString::number(*stream.distanceKm, 'f', 1);
            }
        }
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

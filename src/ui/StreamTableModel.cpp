#include "StreamTableModel.h"

#include "rtcm/Geodesy.h"
#include "sourcetable/StreamLogin.h"
#include "sourcetable/StreamPosition.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ui {

StreamTableModel::StreamTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void StreamTableModel::SetStreams(QList<StreamRecord> streams, const std::optional<nmea::FixedPosition>& from)
{
    beginResetModel();
    m_streams = std::move(streams);
    m_distances.assign(static_cast<size_t>(m_streams.size()), std::numeric_limits<double>::quiet_NaN());
    if (from) {
        for (qsizetype i = 0; i < m_streams.size(); ++i) {
            if (const std::optional<StreamCoordinates> at = StreamCoordinatesOf(m_streams[i])) {
                m_distances[static_cast<size_t>(i)] =
                    rtcm::SurfaceDistanceKm(from->latitude, from->longitude, at->latitude, at->longitude);
            }
        }
    }
    endResetModel();
}

std::optional<double> StreamTableModel::DistanceKm(int row) const
{
    const double km = m_distances[static_cast<size_t>(row)];
    return std::isnan(km) ? std::nullopt : std::optional<double>(km);
}

int StreamTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_streams.size());
}

int StreamTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StreamTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_streams.size()) {
        return QVariant();
    }
    const StreamRecord& stream = m_streams[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return Text(stream, index.row(), index.column());
    case SortRole:
        if (index.column() == Distance) {
            const std::optional<double> km = DistanceKm(index.row());
            return km ? QVariant(*km) : QVariant();
        }
        return Text(stream, index.row(), index.column());
    case FilterRole:
        return stream.mountpoint() + u'\n' + stream.identifier() + u'\n' + stream.network() + u'\n' +
               stream.country() + u'\n' + stream.format();
    case Qt::TextAlignmentRole:
        return index.column() == Distance ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return QVariant();
    }
}

QString StreamTableModel::Text(const StreamRecord& stream, int row, int column) const
{
    switch (column) {
    case MountPoint:
        return stream.mountpoint();
    case Identifier:
        return stream.identifier();
    case Network:
        return stream.network();
    case Format:
        return stream.format();
    case NeedsPosition:
        return stream.nmeaNumber() != 0 ? QStringLiteral("yes") : QStringLiteral("no");
    case Login:
        return LoginWord(stream);
    case Distance:
        if (const std::optional<double> km = DistanceKm(row)) {
            return QString::number(*km, 'f', 1);
        }
        return QString();
    default:
        return QString();
    }
}

QVariant StreamTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == NeedsPosition) {
        return QStringLiteral("Client must send NMEA: the caster wants the rover's position");
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case MountPoint:
        return QStringLiteral("Mount point");
    case Identifier:
        return QStringLiteral("Identifier");
    case Network:
        return QStringLiteral("Network");
    case Format:
        return QStringLiteral("Format");
    case NeedsPosition:
        return QStringLiteral("Position");
    case Login:
        return QStringLiteral("Login");
    case Distance:
        return QStringLiteral("Distance (km)");
    default:
        return QVariant();
    }
}

} // namespace ui

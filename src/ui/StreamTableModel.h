#pragma once

#include "nmea/FixedPosition.h"
#include "sourcetable/SourceTableRecords.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>
#include <vector>

namespace ui {

// Every stream of the source table as a row of the Source Table dialog's list, in table order.
// Texts are made only for the rows that the view or its sorting asks for; a table's list of
// thousands of streams is shared, not copied.
class StreamTableModel : public QAbstractTableModel
{
public:
    enum Column : int
    {
        MountPoint,
        Identifier,
        Network,
        Format,
        NeedsPosition,
        Login,
        Distance,
        ColumnCount,
    };

    enum Role : int
    {
        // What a column sorts by: its text, or the distance as a number (none for a stream whose
        // position is unknown, which sorts after every distance).
        SortRole = Qt::UserRole,
        // The texts that the filter box matches, the same for each column: mount point,
        // identifier, network, country and format, one per line.
        FilterRole,
    };

    explicit StreamTableModel(QObject* parent = nullptr);

    // Replaces every row; the distances are from `from`, and empty without it.
    void SetStreams(QList<StreamRecord> streams, const std::optional<nmea::FixedPosition>& from);

    // The 0-based table row of the stream that `row` of this model shows: the same number.
    const StreamRecord& Stream(int row) const { return m_streams[row]; }
    // In kilometres; none without a position or for a stream whose position is not known.
    std::optional<double> DistanceKm(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString Text(const StreamRecord& stream, int row, int column) const;

    QList<StreamRecord> m_streams;
    // Kilometres, NaN for none: one number a stream, computed once for each table and position.
    std::vector<double> m_distances;
};

} // namespace ui

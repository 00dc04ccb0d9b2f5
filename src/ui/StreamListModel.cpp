#include "StreamListModel.h"

#include <utility>

namespace ui {

StreamListModel::StreamListModel(QObject* parent) : QAbstractListModel(parent) {}

void StreamListModel::SetEntries(StreamListEntries entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int StreamListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.Count());
}

QVariant StreamListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.Count()) {
        return QVariant();
    }
    // A label cut short, or one of many alike, is told apart by its mount point first.
    if (role == Qt::ToolTipRole) {
        const QString description = m_entries.Description(index.row());
        return description.isEmpty() ? QVariant() : QVariant(description);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return QVariant();
    }
    return m_entries.Text(index.row());
}

} // namespace ui

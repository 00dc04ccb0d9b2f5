#pragma once

#include "sourcetable/PickListEntries.h"

#include <QAbstractListModel>

namespace ui {

// What the stream pick list shows: its entries as texts only for the rows that the list asks for,
// so that a table of thousands of streams fills the list at once and costs no text per stream.
class StreamListModel : public QAbstractListModel
{
public:
    explicit StreamListModel(QObject* parent = nullptr);

    // Replaces every entry; the list stands on none until it is told which.
    void SetEntries(StreamListEntries entries);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    StreamListEntries m_entries;
};

} // namespace ui

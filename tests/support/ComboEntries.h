#pragma once

#include <QComboBox>
#include <QStringList>

namespace test {

// The texts of a pick list's entries, in order.
inline QStringList Entries(const QComboBox* combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) {
        entries << combo->itemText(i);
    }
    return entries;
}

} // namespace test

#pragma once

#include <QStyledItemDelegate>

namespace ui {

// Draws and measures an item's text wrapped at its words, and within a word only where the word
// alone is wider than its column (a long path in a reason), so that a cell's text is never cut.
// Qt's own delegate wraps at words alone.
class WrappingTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace ui

#include "WrappingTextDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

const QStyle* StyleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// The room that Qt's item views leave on either side of a text.
int TextMargin(const QStyleOptionViewItem& option)
{
    return StyleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget) + 1;
}

// Lays the text out in lines of at most `width` and gives the size that it takes.
QSizeF Layout(QTextLayout& layout, qreal width)
{
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, height};
}

} // namespace

QSize WrappingTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const int margin = TextMargin(item);
    // A column being measured for its width gives no width: its text then stands on one line.
    const qreal room = item.rect.width() > 2 * margin ? item.rect.width() - 2 * margin : QWIDGETSIZE_MAX;
    QTextLayout layout(item.text, item.font);
    const QSizeF text = Layout(layout, room);

    // The rows keep the height that the style gives a cell of one line, with its padding.
    QStyleOptionViewItem oneLine(item);
    oneLine.text = QStringLiteral("X");
    oneLine.features &= ~QStyleOptionViewItem::WrapText;
    const QSize cell =
        StyleOf(item)->sizeFromContents(QStyle::CT_ItemViewItem, &oneLine, QSize(), item.widget);
    const int padding = std::max(0, cell.height() - item.fontMetrics.height());
    return {static_cast<int>(std::ceil(text.width())) + 2 * margin,
            std::max(cell.height(), static_cast<int>(std::ceil(text.height())) + padding)};
}

void WrappingTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QStyle* style = StyleOf(item);
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    const QString text = item.text;
    // The style draws the cell, its selection and its focus; the text is drawn here.
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const int margin = TextMargin(item);
    textRect.adjust(margin, 0, -margin, 0);
    QTextLayout layout(text, item.font);
    const QSizeF size = Layout(layout, textRect.width());
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    const QPalette::ColorRole role =
        (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setPen(item.palette.color(group, role));
    painter->setClipRect(item.rect);
    const qreal top = textRect.top() + std::max(0.0, (textRect.height() - size.height()) / 2);
    layout.draw(painter, QPointF(textRect.left(), top));
    painter->restore();
}

} // namespace ui

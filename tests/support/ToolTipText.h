#pragma once

#include <QTextDocument>
#include <QWidget>

namespace test {

// What `widget`'s tooltip shows, as plain text: a rich-text tooltip read as its document.
inline QString ToolTipText(const QWidget* widget)
{
    QTextDocument document;
    document.setHtml(widget->toolTip());
    return document.toPlainText();
}

} // namespace test

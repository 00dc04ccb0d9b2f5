#include "DialogUnits.h"

#include <QFontMetrics>

namespace ui {
namespace {

// The average width is taken over both alphabets and rounded to the nearest pixel, so that a
// template's units give the same proportions with any dialog font.
int AverageCharWidth(const QFontMetrics& metrics)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(alphabet);
    return (width / 26 + 1) / 2;
}

} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    m_baseWidth = AverageCharWidth(metrics);
    m_baseHeight = metrics.height();
}

int DialogUnits::X(int units) const
{
    return (units * m_baseWidth + 2) / 4;
}

int DialogUnits::Y(int units) const
{
    return (units * m_baseHeight + 4) / 8;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const
{
    const int left = X(x);
    const int top = Y(y);
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

QFont DialogFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace ui

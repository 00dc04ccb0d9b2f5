#pragma once

#include <QFont>
#include <QRect>

namespace ui {

// Turns dialog units into pixels for a dialog font: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height. Templates keep their numbers
// and look the same at any font size or screen scale.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

    int BaseWidth() const { return m_baseWidth; }
    int BaseHeight() const { return m_baseHeight; }

private:
    int m_baseWidth;
    int m_baseHeight;
};

// The dialogs' font: an 8-point sans serif.
QFont DialogFont();

} // namespace ui

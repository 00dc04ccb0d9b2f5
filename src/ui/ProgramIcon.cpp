/*
 * Paints the icon in code, at 16, 32 and 64 pixels, from one drawing laid out on a 32 by 32 grid.
 */
#include "ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace ui {
namespace {

QPixmap Draw(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
    painter.drawEllipse(QRectF(1, 1, 30, 30));
    QPen wave(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(wave);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // Radii 5, 10 and 15 around (9, 23), the centre of the dot drawn last. Angles count in
        // sixteenths of a degree, so each arc is an upper right quarter.
        const double r = 5 + 5 * i;
        painter.drawArc(QRectF(9 - r, 23 - r, 2 * r, 2 * r), 0, 90 * 16);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf2, 0xb1, 0x34));
    painter.drawEllipse(QRectF(6, 20, 6, 6));
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 64}) {
        icon.addPixmap(Draw(size));
    }
    return icon;
}

} // namespace ui

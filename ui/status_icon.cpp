/*
 * Paints a mark with QPainter once per icon size and bundles the pixmaps into one QIcon, from
 * which Qt picks by the size asked for. Nothing is cached, so each call paints anew, and QPixmap
 * needs the GUI application object to exist first.
 */
#include "ui/status_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quillmark::ui {

namespace {

QColor discColour(StatusMark mark) {
    switch (mark) {
    case StatusMark::Done: return QColor(34, 139, 34);
    case StatusMark::Passed: return QColor(224, 150, 0);
    case StatusMark::Failed: return QColor(200, 30, 30);
    case StatusMark::Halted: return QColor(110, 110, 110);
    }
    // Reached only by a value outside the enumerators; drawMark then leaves a black disc without a
    // sign.
    return Qt::black;
}

// Drawn on a 16-unit square, scaled to the pixmap.
QPixmap drawMark(StatusMark mark, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(discColour(mark));
    // The half-unit inset keeps the antialiased rim inside the pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));

    QPen sign(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(sign);
    painter.setBrush(Qt::NoBrush);
    switch (mark) {
    case StatusMark::Done: {
        QPainterPath tick;
        tick.moveTo(4.2, 8.4);
        tick.lineTo(6.8, 11);
        tick.lineTo(11.8, 5.2);
        painter.drawPath(tick);
        break;
    }
    case StatusMark::Passed: painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8)); break;
    case StatusMark::Failed:
        painter.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
        painter.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
        break;
    case StatusMark::Halted:
        // With the sign's pen still set, its 2.2-unit stroke would grow the 6-unit square to 8.2.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(5, 5, 6, 6));
        break;
    }
    return pixmap;
}

}  // namespace

QIcon statusIcon(StatusMark mark) {
    QIcon icon;
    for (int size : {16, 32}) icon.addPixmap(drawMark(mark, size));
    return icon;
}

}  // namespace quillmark::ui

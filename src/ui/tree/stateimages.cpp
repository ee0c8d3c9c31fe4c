#include "ui/tree/stateimages.h"

#include "core/nodes/node.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

void drawValues(QPainter &p)
{
    // a small table: header row and three cells
    p.setPen(QPen(QColor(0, 96, 96), 1));
    p.setBrush(QColor(224, 244, 244));
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
    p.fillRect(QRectF(3, 4, 10, 2.5), QColor(0, 128, 128));
    p.drawLine(QPointF(2.5, 9.5), QPointF(13.5, 9.5));
    p.drawLine(QPointF(7.5, 6.5), QPointF(7.5, 12.5));
}

void drawSubject(QPainter &p)
{
    p.setPen(QPen(QColor(128, 0, 128), 1.6));
    p.drawLine(QPointF(6, 2.5), QPointF(5, 13.5));
    p.drawLine(QPointF(11, 2.5), QPointF(10, 13.5));
    p.drawLine(QPointF(2.5, 6), QPointF(13.5, 6));
    p.drawLine(QPointF(2.5, 10), QPointF(13.5, 10));
}

void drawTrash(QPainter &p)
{
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(QColor(200, 200, 200));
    QPainterPath can;
    can.moveTo(4, 5);
    can.lineTo(12, 5);
    can.lineTo(11, 14);
    can.lineTo(5, 14);
    can.closeSubpath();
    p.drawPath(can);
    p.drawLine(QPointF(3, 4), QPointF(13, 4));
    p.drawRect(QRectF(6.5, 2, 3, 2));
    p.drawLine(QPointF(7, 7), QPointF(7, 12));
    p.drawLine(QPointF(9, 7), QPointF(9, 12));
}

void drawPassive(QPainter &p, bool alone)
{
    if (alone) {
        // a hollow circle: the node is switched off
        p.setPen(QPen(QColor(110, 110, 110), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 10, 10));
    }
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(QPointF(3, 13), QPointF(13, 3));
}

QPixmap make(int state)
{
    const qreal dpr = 2.0; // crisp on high-density screens too
    QPixmap pm(int(stateimages::size * dpr), int(stateimages::size * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const bool kinds = state & (nsValues | nsSubject | nsTrash);
    if (state & nsValues)
        drawValues(p);
    if (state & nsSubject)
        drawSubject(p);
    if (state & nsTrash)
        drawTrash(p);
    if (state & nsPassive)
        drawPassive(p, !kinds);
    return pm;
}

} // namespace

namespace stateimages {

QPixmap picture(int state)
{
    if (state <= 0 || state >= count)
        return {};
    static const std::array<QPixmap, count> pictures = [] {
        std::array<QPixmap, count> a;
        for (int s = 1; s < count; ++s)
            a[size_t(s)] = make(s);
        return a;
    }();
    return pictures[size_t(state)];
}

} // namespace stateimages

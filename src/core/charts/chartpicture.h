#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// A chart laid out for one style and font: the window paints it on the screen, and it is
// written as PNG and SVG, all through paint(). Lengths are pixels.
class ChartPicture
{
public:
    virtual ~ChartPicture() = default;

    virtual QSize size() const = 0;
    // Paints the picture with its top left corner at the painter's origin; exposed (in the
    // picture's pixels) may limit the work to what is to be seen.
    virtual void paint(QPainter &painter, const QRectF &exposed) const = 0;
    void paint(QPainter &painter) const { paint(painter, QRectF(QPointF(0, 0), size())); }
    // What the mouse at point shows; empty over nothing.
    virtual QString toolTipAt(const QPointF &point) const = 0;
    // The picture's name, the SVG's title.
    virtual QString title() const = 0;
};

#pragma once

#include <QColor>
#include <QFont>

class QPainter;
class QPalette;
class QPointF;
class QRectF;
class QSize;
class QString;

// The colours and the font a chart is drawn with. The windows follow the system palette; the
// files (PNG, SVG) are drawn on paper white, readable in print.
struct ChartStyle
{
    QFont font; // sized in pixels, so that a picture measures the same on every device
    QColor background;
    QColor text;
    QColor muted; // axes, grid lines, secondary labels
    QColor faint; // the track behind a strip, an empty cell's frame
    bool dark = false;

    // Black on white, in the sans serif font the program installs.
    static ChartStyle paper();
    // The palette's window colours and the font of the window, at its pixel size.
    static ChartStyle fromPalette(const QPalette &palette, const QFont &font);
};

// A sequential colour scale that readers with a colour vision deficiency can read, and that
// prints in grey as a ramp: t from 0 (least) to 1 (most). The end near the background stands for
// the least, so on a dark background the scale runs the other way.
QColor scaleColor(double t, bool dark);

// The colour of series k of n (the groups of a bar chart): up to eight colours that stay apart
// for colour-blind readers, more taken along the sequential scale.
QColor seriesColor(int k, int n, bool dark);

// Black or white, whichever reads better on fill.
QColor textColorOn(const QColor &fill);

// Begins a picture of size: the painter saved and set to the style's font, the background filled
// where exposed, the title at topLeft and the caption a line (lineHeight) below it, muted. The
// picture ends with painter.restore().
void beginPicture(QPainter &painter, const ChartStyle &style, const QSize &size,
                  const QRectF &exposed, const QPointF &topLeft, qreal lineHeight,
                  const QString &title, const QString &caption);

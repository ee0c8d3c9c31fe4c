/*
 * Renders a chart picture into SVG or PNG bytes through its paint() method, and writes either kind
 * through an atomic file write.
 */
#include "core/charts/chartfiles.h"

#include "core/charts/chartpicture.h"
#include "core/platform/atomicfile.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

using namespace Qt::StringLiterals;

QByteArray svgBytes(const ChartPicture &picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const QSize size = picture.size();
    svg.setSize(size);
    // A view box equal to the size keeps the SVG's user units equal to picture pixels.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // One picture pixel is one CSS pixel.
    svg.setResolution(96);
    svg.setTitle(picture.title());
    svg.setDescription(u"Made by Morla"_s);
    QPainter painter(&svg);
    picture.paint(painter);
    // The painter is ended before the buffer is read, so all drawing has reached the output.
    painter.end();
    return buffer.data();
}

QByteArray pngBytes(const ChartPicture &picture)
{
    const qreal scale = 2;
    // The image has twice the pixels and a device pixel ratio of 2, so paint() still works in
    // picture pixels: a 400 by 300 picture gives an 800 by 600 PNG.
    QImage image(picture.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage's contents are undefined, so it is filled transparent before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    picture.paint(painter);
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

bool writeSvgFile(const QString &path, const ChartPicture &picture, QString *error)
{
    return writeFileAtomically(path, svgBytes(picture), error);
}

bool writePngFile(const QString &path, const ChartPicture &picture, QString *error)
{
    return writeFileAtomically(path, pngBytes(picture), error);
}

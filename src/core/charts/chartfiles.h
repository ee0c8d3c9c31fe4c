#pragma once

#include <QByteArray>
#include <QString>

class ChartPicture;

// The picture as an SVG document (its title the picture's), or as PNG bytes at twice its size
// in pixels, for sharp print and screens.
QByteArray svgBytes(const ChartPicture &picture);
QByteArray pngBytes(const ChartPicture &picture);

// Write them to path atomically: a failure leaves what was there. False, with *error naming the
// file and the reason. Both need a QGuiApplication (fonts), never a display.
bool writeSvgFile(const QString &path, const ChartPicture &picture, QString *error);
bool writePngFile(const QString &path, const ChartPicture &picture, QString *error);

#include "core/charts/chartstyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A perceptually even ramp from dark violet through blue and green to yellow, nine stops.
constexpr std::array<QRgb, 9> kRamp = {0x440154, 0x472c7a, 0x3b518b, 0x2c718e, 0x21908d,
                                       0x27ad81, 0x5cc863, 0xaadc32, 0xfde725};

// Eight colours told apart with every common colour vision deficiency; the last one is black
// on paper and light grey on a dark background.
constexpr std::array<QRgb, 7> kSeries = {0x0072b2, 0xe69f00, 0x009e73, 0xcc79a7,
                                         0x56b4e9, 0xd55e00, 0xf0e442};

QColor rampAt(double x)
{
    x = std::clamp(x, 0.0, 1.0) * double(kRamp.size() - 1);
    const int i = std::min(int(x), int(kRamp.size()) - 2);
    const double f = x - i;
    const QColor a(kRamp[size_t(i)]);
    const QColor b(kRamp[size_t(i) + 1]);
    return QColor(int(std::lround(a.red() + f * (b.red() - a.red()))),
                  int(std::lround(a.green() + f * (b.green() - a.green()))),
                  int(std::lround(a.blue() + f * (b.blue() - a.blue()))));
}

} // namespace

ChartStyle ChartStyle::paper()
{
    ChartStyle s;
    s.font = QFont(u"Liberation Sans"_s);
    s.font.setPixelSize(12);
    s.background = Qt::white;
    s.text = Qt::black;
    s.muted = QColor(0x60, 0x60, 0x60);
    s.faint = QColor(0xe4, 0xe4, 0xe4);
    s.dark = false;
    return s;
}

ChartStyle ChartStyle::fromPalette(const QPalette &palette, const QFont &font)
{
    ChartStyle s;
    s.font = font;
    if (font.pixelSize() <= 0) {
        // Points at the usual 96 dots per inch.
        s.font.setPixelSize(std::max(8, int(std::lround(font.pointSizeF() * 96.0 / 72.0))));
    }
    s.background = palette.color(QPalette::Base);
    s.text = palette.color(QPalette::Text);
    s.dark = s.background.lightnessF() < 0.5;
    const auto mix = [&](double f) {
        const QColor &a = s.background;
        const QColor &b = s.text;
        return QColor::fromRgbF(float(a.redF() + f * (b.redF() - a.redF())),
                                float(a.greenF() + f * (b.greenF() - a.greenF())),
                                float(a.blueF() + f * (b.blueF() - a.blueF())));
    };
    s.muted = mix(0.62);
    s.faint = mix(0.12);
    return s;
}

QColor scaleColor(double t, bool dark)
{
    // The palest stop is kept off the background itself, so that the least count still shows.
    const double x = 0.08 + 0.92 * std::clamp(t, 0.0, 1.0);
    return rampAt(dark ? x : 1.0 - x);
}

QColor seriesColor(int k, int n, bool dark)
{
    if (n <= int(kSeries.size()) + 1) {
        if (k < int(kSeries.size()))
            return QColor(kSeries[size_t(k)]);
        return dark ? QColor(0xd0, 0xd0, 0xd0) : QColor(Qt::black);
    }
    return rampAt(n > 1 ? double(k) / double(n - 1) : 0.0);
}

QColor textColorOn(const QColor &fill)
{
    // Relative luminance, as the contrast rules of the web count it.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * channel(fill.redF()) + 0.7152 * channel(fill.greenF()) +
                     0.0722 * channel(fill.blueF());
    return l > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

void beginPicture(QPainter &painter, const ChartStyle &style, const QSize &size,
                  const QRectF &exposed, const QPointF &topLeft, qreal lineHeight,
                  const QString &title, const QString &caption)
{
    painter.save();
    painter.setFont(style.font);
    const QFontMetricsF fm(style.font);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)).intersected(exposed), style.background);
    painter.setPen(style.text);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + fm.ascent()), title);
    painter.setPen(style.muted);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + lineHeight + fm.ascent()), caption);
}

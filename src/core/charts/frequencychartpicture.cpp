/*
 * Lays out and paints the code frequencies as grouped horizontal bars, and answers hit tests and
 * tool tips on them. The constructor reads every cell through value() to find the largest figure
 * and the widest figure text, picks the axis with niceAxis, measures the indented code labels,
 * wraps the legend entries into lines and places the plot below the legend. paint, barRect and
 * barAt all derive from m_plot, m_band and m_bar. value() passes the measure and the percent flag
 * to frequencyValue, so the axis, the bars and the figures agree. The CodeFrequencies are held by
 * reference.
 */
#include "core/charts/frequencychartpicture.h"

#include "core/nodes/node.h"
#include "core/nodes/nodetree.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kMargin = 16;
constexpr qreal kGap = 8;
constexpr qreal kPlotWidth = 480;

// The axis's end at or above maximum and its step, 1, 2 or 5 times a power of ten, giving at
// most five steps; whole steps for counts.
std::pair<double, double> niceAxis(double maximum, bool whole)
{
    // With nothing above zero, the axis runs from 0 to 1 with a step of 1.
    if (maximum <= 0)
        return {1, 1};
    // For a maximum of 37, the base step is 1. The factors 1, 2 and 5 need 37, 19 and 8 steps, and
    // 10 needs 4, so the axis ends at 40 with a step of 10. For a percentage of 0.8, the base is
    // 0.1 and the factor 2 gives 4 steps, ending at 0.8.
    double step = std::pow(10.0, std::floor(std::log10(maximum / 5)));
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        double s = f * step;
        // Counts round a fractional step to a whole one, never below 1; for a maximum of 3 the
        // step becomes 1.
        if (whole)
            s = std::max(1.0, std::round(s));
        // The 1e-9 tolerance keeps an exact multiple, blurred by rounding, from taking one step
        // more.
        if (std::ceil(maximum / s - 1e-9) <= 5) {
            step = s;
            break;
        }
    }
    return {std::ceil(maximum / step - 1e-9) * step, step};
}

QString legendText(const CodeFrequencies &f, int group)
{
    const int texts = f.groupTexts[size_t(group)];
    return f.groups[group] + u": "_s + QString::number(texts) +
           (texts == 1 ? u" text"_s : u" texts"_s);
}

QString axisText(double v, double step)
{
    // A fractional step, such as 0.2 on a percent axis, gets one decimal; otherwise the figures
    // are whole.
    return step < 1 ? QString::number(v, 'f', 1) : QString::number(qint64(std::llround(v)));
}

} // namespace

FrequencyChartPicture::FrequencyChartPicture(const CodeFrequencies &frequencies,
                                             FrequencyMeasure measure, bool percent,
                                             const ChartStyle &style)
    : m_frequencies(frequencies), m_measure(measure), m_percent(percent), m_style(style)
{
    const QFontMetricsF fm(m_style.font);
    m_line = int(std::ceil(fm.height()));
    const int codes = int(frequencies.codes.size());
    const int groups = int(frequencies.groups.size());

    double maximum = 0;
    qreal widestFigure = 0;
    for (int c = 0; c < codes; ++c) {
        for (int g = 0; g < groups; ++g) {
            // Every cell is scanned so that the figure beside the longest bar fits within the
            // picture's width.
            const double v = value(c, g);
            maximum = std::max(maximum, v);
            widestFigure = std::max(widestFigure, fm.horizontalAdvance(frequencyText(v, percent)));
        }
    }
    std::tie(m_axisMaximum, m_step) = niceAxis(maximum, !percent);

    // Indents count from the root, so the root's children get none. Without a root, level 0 is
    // used.
    const int rootLevel = frequencies.root ? frequencies.root->level() : 0;
    const qreal indentStep = fm.horizontalAdvance(u"MM"_s);
    qreal labelWidth = 0;
    for (const Node *c : frequencies.codes) {
        const int indent = int(indentStep * std::max(0, c->level() - rootLevel - 1));
        m_indent.push_back(indent);
        labelWidth = std::max(labelWidth, indent + fm.horizontalAdvance(c->name()));
    }

    // A bar is a line's height less 2, but at least 8 pixels. A band holds all groups' bars plus
    // 1.5 gaps, of which 0.75 gap lies above the bars. With no groups, one bar's height is still
    // reserved.
    m_bar = std::max<qreal>(8, m_line - 2);
    m_band = m_bar * std::max(1, groups) + kGap * 1.5;
    const qreal titleBottom = kMargin + 2 * m_line;

    // The legend: a swatch and the group's value with its texts, as many on a line as fit.
    const qreal plotLeft = std::ceil(kMargin + labelWidth + kGap * 2);
    // The legend wraps at the plot's right edge or at 420 pixels, whichever is further right.
    const qreal legendRight = std::max<qreal>(plotLeft + kPlotWidth, 420);
    qreal x = kMargin;
    qreal y = titleBottom + kGap;
    for (int g = 0; g < groups; ++g) {
        const QString label = legendText(frequencies, g);
        // An entry's width is the swatch allowance, the label and two gaps before the next entry.
        // The swatch itself is a square of m_line - 4 pixels, set 2 pixels down.
        const qreal w = m_line + 4 + fm.horizontalAdvance(label) + kGap * 2;
        // Wraps only when the line already has an entry, so a label wider than the legend still
        // gets a line of its own.
        if (x > kMargin && x + w > legendRight) {
            x = kMargin;
            y += m_line + 4;
        }
        m_swatches.push_back(QRectF(x, y + 2, m_line - 4, m_line - 4));
        x += w;
    }
    const qreal legendBottom = y + m_line + kGap;

    // The axis's figures above the plot.
    const qreal plotTop = std::ceil(legendBottom + m_line + 4);
    m_plot = QRectF(plotLeft, plotTop, kPlotWidth, m_band * codes);
    // The width takes in the figure written beside a bar that reaches the axis's end.
    const qreal right = std::max({m_plot.right() + kGap + widestFigure, legendRight,
                                  kMargin + fm.horizontalAdvance(title()),
                                  kMargin + fm.horizontalAdvance(caption())});
    m_size = QSize(int(std::ceil(right + kMargin)),
                   int(std::ceil(m_plot.bottom() + m_line + 4 + kMargin)));
}

double FrequencyChartPicture::value(int code, int group) const
{
    return frequencyValue(m_frequencies, code, group, m_measure, m_percent);
}

QString FrequencyChartPicture::title() const
{
    return u"Code frequencies below "_s +
           (m_frequencies.root ? nodePath(m_frequencies.root) : QString()) + u" by "_s +
           m_frequencies.variable;
}

QString FrequencyChartPicture::caption() const
{
    QString what;
    switch (m_measure) {
    case FrequencyMeasure::Segments:
        what = u"Coded segments"_s;
        break;
    case FrequencyMeasure::Characters:
        what = u"Coded characters"_s;
        break;
    case FrequencyMeasure::Texts:
        what = u"Texts with the code"_s;
        break;
    }
    what += u" per value of "_s + m_frequencies.variable;
    if (m_percent)
        what += m_measure == FrequencyMeasure::Texts ? u", in per cent of the value's texts"_s
                                                     : u", in per cent of the value's column"_s;
    int texts = 0;
    for (int n : m_frequencies.groupTexts)
        texts += n;
    what += u", over "_s + QString::number(texts) + (texts == 1 ? u" text"_s : u" texts"_s);
    if (m_frequencies.textsSortedOut > 0)
        what += u" ("_s + QString::number(m_frequencies.textsSortedOut) + u" sorted out)"_s;
    return what;
}

QRectF FrequencyChartPicture::barRect(int code, int group) const
{
    const double v = value(code, group);
    // The width is proportional to the value: with an axis end of 40 and 480 pixels, a value of 37
    // gives 444 pixels.
    const qreal width = m_axisMaximum > 0 ? m_plot.width() * v / m_axisMaximum : 0;
    // Bar g of code c starts 0.75 gap into the code's band, g bars down. Being 1 pixel shorter
    // than m_bar leaves a seam between groups.
    return QRectF(m_plot.left(), m_plot.top() + code * m_band + kGap * 0.75 + group * m_bar, width,
                  m_bar - 1);
}

QPoint FrequencyChartPicture::barAt(const QPointF &point) const
{
    const int groups = int(m_frequencies.groups.size());
    // Only x's left limit is tested, so labels and figures on a bar's line also count as that bar.
    if (groups == 0 || point.y() < m_plot.top() || point.y() >= m_plot.bottom() ||
        point.x() < kMargin)
        return QPoint(-1, -1);
    // With two groups and a 14-pixel bar, a band is 28 + 12 = 40. A point 60 pixels below the
    // plot's top lies in code 1, with inBand 60 - 40 - 6 = 14, so it is group 1.
    const int code = int((point.y() - m_plot.top()) / m_band);
    const qreal inBand = point.y() - m_plot.top() - code * m_band - kGap * 0.75;
    if (inBand < 0 || inBand >= m_bar * groups)
        return QPoint(-1, -1);
    return QPoint(int(inBand / m_bar), code);
}

void FrequencyChartPicture::paint(QPainter &painter, const QRectF &exposed) const
{
    beginPicture(painter, m_style, m_size, exposed, QPointF(kMargin, kMargin), m_line, title(),
                 caption());
    const QFontMetricsF fm(m_style.font);

    const int groups = int(m_frequencies.groups.size());
    const int codes = int(m_frequencies.codes.size());
    for (int g = 0; g < groups; ++g) {
        const QRectF &s = m_swatches[size_t(g)];
        painter.fillRect(s, seriesColor(g, groups, m_style.dark));
        painter.setPen(m_style.text);
        painter.drawText(QPointF(s.right() + 4, s.center().y() - fm.height() / 2 + fm.ascent()),
                         legendText(m_frequencies, g));
    }

    // Grid lines and the axis's figures, above and below the plot.
    const int ticks = int(std::lround(m_axisMaximum / m_step));
    for (int k = 0; k <= ticks; ++k) {
        const double v = k * m_step;
        const qreal x = m_plot.left() + m_plot.width() * v / m_axisMaximum;
        // The zero line is drawn muted and the other grid lines faint.
        painter.setPen(QPen(k == 0 ? m_style.muted : m_style.faint, 1));
        painter.drawLine(QPointF(x, m_plot.top()), QPointF(x, m_plot.bottom()));
        painter.setPen(m_style.muted);
        const QString t = axisText(v, m_step);
        const qreal tx = x - fm.horizontalAdvance(t) / 2;
        painter.drawText(QPointF(tx, m_plot.top() - 4 - fm.descent()), t);
        painter.drawText(QPointF(tx, m_plot.bottom() + 4 + fm.ascent()), t);
    }

    // Only the bands that meet the exposed rows are drawn; the + 1 covers a partly exposed last
    // band, and both ends are clamped to the codes.
    const int first = std::clamp(int((exposed.top() - m_plot.top()) / m_band), 0, codes);
    const int last = std::clamp(int((exposed.bottom() - m_plot.top()) / m_band) + 1, 0, codes);
    for (int c = first; c < last; ++c) {
        const qreal top = m_plot.top() + c * m_band;
        // A separator goes above every band but the first.
        if (c > 0) {
            painter.setPen(QPen(m_style.faint, 1));
            painter.drawLine(QPointF(kMargin, top), QPointF(m_plot.right(), top));
        }
        painter.setPen(m_style.text);
        painter.drawText(QPointF(kMargin + m_indent[size_t(c)],
                                 top + m_band / 2 - fm.height() / 2 + fm.ascent()),
                         m_frequencies.codes[size_t(c)]->name());
        for (int g = 0; g < groups; ++g) {
            const double v = value(c, g);
            const QRectF r = barRect(c, g);
            // Zero and negative values get neither a bar nor a figure.
            if (v <= 0)
                continue; // the axis's 0 says it
            painter.setPen(Qt::NoPen);
            painter.setBrush(seriesColor(g, groups, m_style.dark));
            painter.drawRect(r);
            painter.setPen(m_style.muted);
            painter.drawText(QPointF(r.right() + 4, r.center().y() - fm.height() / 2 + fm.ascent()),
                             frequencyText(v, m_percent));
        }
    }
    painter.restore();
}

QString FrequencyChartPicture::toolTipAt(const QPointF &point) const
{
    const QPoint bar = barAt(point);
    // barAt returns (-1, -1) together, so testing x is enough.
    if (bar.x() < 0)
        return QString();
    const int c = bar.y();
    const int g = bar.x();
    // The tip lists all three counts whatever the measure, with the percentage added when the
    // chart shows per cent.
    const FrequencyCell &cell = m_frequencies.cell(c, g);
    QString tip = nodePath(m_frequencies.codes[size_t(c)]) + u"\n"_s + m_frequencies.variable +
                  u" = "_s + m_frequencies.groups[g] + u" ("_s +
                  QString::number(m_frequencies.groupTexts[size_t(g)]) + u" texts)\n"_s +
                  QString::number(cell.segments) + u" segments, "_s +
                  QString::number(cell.characters) + u" characters, in "_s +
                  QString::number(cell.texts) + u" texts"_s;
    if (m_percent)
        tip += u"\n"_s + frequencyText(value(c, g), true) + u" %"_s;
    return tip;
}

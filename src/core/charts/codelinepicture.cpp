/*
 * Lays out and paints one text's code line, and answers hit tests and tool tips on it. The
 * constructor measures the labels and fixes the row height, the plot rectangle and the picture's
 * size once, and every geometry method derives from these. Row 0 of the plot is the overlap strip
 * and row i+1 holds strip i, so stripRect and stripAt both shift by one. xOf maps positions
 * begin..end (inclusive) linearly onto the plot's width, and positionAt inverts it with clamping.
 * The CodeLine is held by reference and must outlive the picture.
 */
#include "core/charts/codelinepicture.h"

#include "core/analysis/analysisrun.h"
#include "core/nodes/node.h"
#include "core/nodes/nodetree.h"
#include "core/platform/wincolor.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kMargin = 16;
constexpr qreal kGap = 8;

// A tick step of 1, 2 or 5 times a power of ten that gives at most about eight ticks.
qint64 tickStep(qint64 length)
{
    // Tries 1, 2, 5, then 10, 20, 50 and so on. For a length of 1000: 1000/200 is 5, and no
    // smaller step gives 8 or fewer, so the step is 200 and the ticks are 0, 200, …, 1000.
    qint64 step = 1;
    while (true) {
        for (qint64 f : {1, 2, 5}) {
            if (length / (step * f) <= 8)
                return step * f;
        }
        step *= 10;
    }
}

// Whether two colours are too alike to tell a mark from the ground.
bool alike(const QColor &a, const QColor &b)
{
    // lightnessF runs from 0 to 1; a difference under 0.12 counts as too alike.
    return std::abs(a.lightnessF() - b.lightnessF()) < 0.12;
}

} // namespace

CodeLinePicture::CodeLinePicture(const CodeLine &line, const ChartStyle &style, int lineWidth)
    : m_line(line), m_style(style)
{
    const QFontMetricsF fm(m_style.font);
    // The line height is rounded up to whole pixels. A row adds 6 pixels, 3 above and 3 below,
    // which stripRect and overlapRect take off again.
    m_lineHeight = int(std::ceil(fm.height()));
    m_row = m_lineHeight + 6;
    // The indent is two M widths per level below the first, so level 1 gets none. The label width
    // starts at "Overlaps" so that the overlap row's label fits even when there are no strips.
    const qreal indentStep = fm.horizontalAdvance(u"MM"_s);
    qreal labelWidth = fm.horizontalAdvance(u"Overlaps"_s);
    for (const CodeLineStrip &s : line.strips) {
        const int indent = int(indentStep * std::max(0, s.code->level() - 1));
        m_indent.push_back(indent);
        labelWidth = std::max(labelWidth, indent + fm.horizontalAdvance(s.code->name()));
    }
    // Rounded up so that the strips start on a whole pixel.
    const qreal left = std::ceil(kMargin + labelWidth + kGap * 2);
    // Leaves room for the title and for the caption one line below it, which beginPicture draws.
    const qreal top = kMargin + 2 * m_lineHeight + kGap;
    // The strips are never narrower than 120 pixels. The height is one row for the overlaps plus
    // one row per strip.
    m_plot = QRectF(left, top, std::max(120, lineWidth), m_row * qreal(1 + line.strips.size()));
    const qreal right = std::max({m_plot.right(), kMargin + fm.horizontalAdvance(title()),
                                  kMargin + fm.horizontalAdvance(caption())});
    // Below the plot: 6 pixels and a line for the axis figures, matching paint's axisY + 6 +
    // ascent.
    m_size = QSize(int(std::ceil(right + kMargin)),
                   int(std::ceil(m_plot.bottom() + 6 + m_lineHeight + kMargin)));
}

QString CodeLinePicture::title() const
{
    // The file's name alone: a picture carries no folder of the user's.
    return u"Code line of "_s + (m_line.text ? fileNameOf(m_line.text->name()) : QString());
}

QString CodeLinePicture::caption() const
{
    // end is inclusive, so begin 0 and end 99 give 100 characters.
    const qint64 length = qint64(m_line.end) - m_line.begin + 1;
    const int codes = int(m_line.strips.size());
    return QString::number(length) + u" characters, "_s + QString::number(codes) +
           (codes == 1 ? u" code"_s : u" codes"_s) +
           u": a strip per code in its colour, from the text's start on the left"_s;
}

qreal CodeLinePicture::xOf(qint64 position) const
{
    // The length is floored at 1 so that an empty range cannot divide by zero. Position end + 1
    // lands on the plot's right edge: with begin 0, end 99 and width 720, position 50 maps to left
    // + 360.
    const qint64 length = std::max<qint64>(1, qint64(m_line.end) - m_line.begin + 1);
    return m_plot.left() + m_plot.width() * double(position - m_line.begin) / double(length);
}

qint32 CodeLinePicture::positionAt(qreal x) const
{
    const qint64 length = std::max<qint64>(1, qint64(m_line.end) - m_line.begin + 1);
    // f = 1 would give end + 1, hence the min with end. An x left of the plot gives begin.
    const double f = std::clamp((x - m_plot.left()) / m_plot.width(), 0.0, 1.0);
    return qint32(std::min<qint64>(m_line.end, m_line.begin + qint64(f * double(length))));
}

QRectF CodeLinePicture::stripRect(int strip) const
{
    // The + 1 skips the overlap row, and the rectangle is inset 3 pixels at the top and bottom.
    return QRectF(m_plot.left(), m_plot.top() + (strip + 1) * m_row + 3, m_plot.width(), m_row - 6);
}

QRectF CodeLinePicture::spanRect(int strip, int span) const
{
    const CodeLineSpan &s = m_line.strips[size_t(strip)].spans[size_t(span)];
    const QRectF row = stripRect(strip);
    const qreal x0 = xOf(s.start);
    // Ending at xOf(end + 1) makes even a one-character span fill its whole slot.
    const qreal x1 = std::max(xOf(qint64(s.end) + 1), x0 + 1); // at least a pixel
    return QRectF(x0, row.top(), x1 - x0, row.height());
}

QRectF CodeLinePicture::overlapRect(int overlap) const
{
    const CodeLineSpan &s = m_line.overlaps[size_t(overlap)].span;
    const qreal x0 = xOf(s.start);
    const qreal x1 = std::max(xOf(qint64(s.end) + 1), x0 + 1);
    // The overlap strip is row 0, at the plot's top.
    return QRectF(x0, m_plot.top() + 3, x1 - x0, m_row - 6);
}

int CodeLinePicture::stripAt(const QPointF &point) const
{
    // The overlap row and any point above or below the plot give -1.
    if (point.y() < m_plot.top() + m_row || point.y() >= m_plot.bottom())
        return -1;
    // The min keeps a point on the last row's lower boundary inside the strips.
    return std::min(int(m_line.strips.size()) - 1, int((point.y() - m_plot.top()) / m_row) - 1);
}

int CodeLinePicture::spanAt(const QPointF &point, int strip) const
{
    if (strip < 0 || strip >= int(m_line.strips.size()))
        return -1;
    const std::vector<CodeLineSpan> &spans = m_line.strips[size_t(strip)].spans;
    // The first span that does not end before the point; a pixel's slack for narrow ones.
    const auto it = std::partition_point(spans.begin(), spans.end(), [&](const CodeLineSpan &s) {
        // The pixel of slack here matches the widening of the rectangle below.
        return xOf(qint64(s.end) + 1) + 1 < point.x();
    });
    if (it == spans.end())
        return -1;
    const int k = int(it - spans.begin());
    const QRectF r = spanRect(strip, k).adjusted(-1, 0, 1, 0);
    // The found span may start right of the point, when the point lies in a gap, so the point is
    // tested against it.
    return r.left() <= point.x() && point.x() <= r.right() ? k : -1;
}

void CodeLinePicture::paint(QPainter &painter, const QRectF &exposed) const
{
    // beginPicture saves the painter; the restore at the end of paint pairs with it.
    beginPicture(painter, m_style, m_size, exposed, QPointF(kMargin, kMargin), m_lineHeight,
                 title(), caption());
    const QFontMetricsF fm(m_style.font);

    // Centres a label vertically in its row by placing the baseline half the font height above the
    // middle, plus the ascent.
    const auto label = [&](int row, const QString &text, qreal indent) {
        const qreal y = m_plot.top() + row * m_row + m_row / 2;
        painter.drawText(QPointF(kMargin + indent, y - fm.height() / 2 + fm.ascent()), text);
    };
    // Each strip's base line, then its stretches.
    painter.setPen(m_style.muted);
    label(0, u"Overlaps"_s, 0);
    // One faint base line per row, overlaps included, along the bottom of that row's strip
    // rectangle.
    for (int row = 0; row <= int(m_line.strips.size()); ++row) {
        const qreal y = m_plot.top() + (row + 1) * m_row - 3;
        painter.setPen(QPen(m_style.faint, 1));
        painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
    }
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < int(m_line.overlaps.size()); ++k) {
        const int codes = m_line.overlaps[size_t(k)].codes;
        // An overlap has at least two codes, so shading counts from 2. With mostCodes 5, three
        // codes give t = 1/3 and a scale value of about 0.57. The 0.35 floor keeps the faintest
        // overlap visible.
        const double t = m_line.mostCodes > 2 ? double(codes - 2) / (m_line.mostCodes - 2) : 1.0;
        painter.setBrush(scaleColor(0.35 + 0.65 * t, m_style.dark));
        painter.drawRect(overlapRect(k));
    }
    for (int i = 0; i < int(m_line.strips.size()); ++i) {
        const CodeLineStrip &strip = m_line.strips[size_t(i)];
        painter.setPen(m_style.text);
        label(i + 1, strip.code->name(), m_indent[size_t(i)]);
        const QColor color = fromWinColor(strip.code->data.color);
        painter.setBrush(color);
        // A colour close to the background in lightness gets a muted outline.
        painter.setPen(alike(color, m_style.background) ? QPen(m_style.muted, 1) : QPen(Qt::NoPen));
        for (int k = 0; k < int(strip.spans.size()); ++k) {
            const QRectF r = spanRect(i, k);
            // Spans wholly outside the exposed columns are skipped.
            if (r.right() >= exposed.left() && r.left() <= exposed.right())
                painter.drawRect(r);
        }
    }

    // The axis: positions from the text's start.
    const qint64 length = qint64(m_line.end) - m_line.begin + 1;
    const qint64 step = tickStep(length);
    const qreal axisY = m_plot.bottom();
    // Tick figures count from the text's start, not catalogue positions, and run up to the full
    // length.
    for (qint64 p = 0; p <= length; p += step) {
        const qreal x = xOf(m_line.begin + p);
        painter.setPen(QPen(m_style.muted, 1));
        painter.drawLine(QPointF(x, axisY), QPointF(x, axisY + 4));
        const QString t = QString::number(p);
        // A figure is centred on its tick but pulled left so that it never runs past the plot's
        // right edge.
        painter.drawText(QPointF(std::min(x - fm.horizontalAdvance(t) / 2,
                                          m_plot.right() - fm.horizontalAdvance(t)),
                                 axisY + 6 + fm.ascent()),
                         t);
    }
    painter.restore();
}

QString CodeLinePicture::toolTipAt(const QPointF &point) const
{
    const int strip = stripAt(point);
    // Left or right of the plot, only a strip's label area has a tip: the code's path.
    if (point.x() < m_plot.left() || point.x() > m_plot.right()) {
        if (strip >= 0)
            return nodePath(m_line.strips[size_t(strip)].code);
        return QString();
    }
    const qint32 position = positionAt(point.x());
    // Within the plot's width, a negative strip is taken as the overlap strip. The first overlap
    // covering the position is reported.
    if (strip < 0) {
        // The overlap strip: how many codes meet here.
        for (const CodeLineOverlap &o : m_line.overlaps) {
            if (o.span.start <= position && position <= o.span.end)
                return QString::number(o.codes) + u" codes at positions "_s +
                       QString::number(o.span.start) + u" to "_s + QString::number(o.span.end);
        }
        return QString();
    }
    const CodeLineStrip &s = m_line.strips[size_t(strip)];
    // Shows the span under the point if there is one, and otherwise just the position.
    const int span = spanAt(point, strip);
    QString tip = nodePath(s.code);
    if (span >= 0) {
        const CodeLineSpan &c = s.spans[size_t(span)];
        tip += u"\npositions "_s + QString::number(c.start) + u" to "_s + QString::number(c.end) +
               u" ("_s + QString::number(qint64(c.end) - c.start + 1) + u" characters)"_s;
    } else {
        tip += u"\nposition "_s + QString::number(position);
    }
    return tip + u"\n"_s + QString::number(s.segments) +
           (s.segments == 1 ? u" segment in this text"_s : u" segments in this text"_s);
}

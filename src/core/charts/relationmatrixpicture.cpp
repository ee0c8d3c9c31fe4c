/*
 * Lays out and paints a square matrix of code relations, and answers hit tests and tool tips on
 * it. Row i and column j are codes i and j, and each cell shows the row code's relation to the
 * column code under the chosen measure. The constructor fixes the colour scale's maximum, sizes
 * the cells to the widest figure, and stacks the title, a legend ramp, the rotated column labels
 * and the grid. paint draws the labels and cells only for the rows and columns in view, and
 * paintCell shades a cell by its value over m_maximum. toolTipAt finds a cell with cellAt and
 * otherwise falls back to the row labels.
 */
#include "core/charts/relationmatrixpicture.h"

#include "core/nodes/node.h"
#include "core/nodes/nodetree.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kMargin = 16;
constexpr qreal kGap = 8;
constexpr qreal kLegendWidth = 220;

} // namespace

RelationMatrixPicture::RelationMatrixPicture(const CodeRelations &relations,
                                             RelationMeasure measure, const ChartStyle &style)
    : m_relations(relations), m_measure(measure), m_style(style)
{
    const QFontMetricsF fm(m_style.font);
    m_line = int(std::ceil(fm.height()));
    const int n = relations.size();

    // The scale: the largest value off the diagonal, or on it when there is nothing else.
    double offDiagonal = 0;
    // The diagonal holds each code alone. When any off-diagonal value is positive, the scale
    // ignores the diagonal so that the other cells use the full ramp.
    double any = 0;
    qreal widest = fm.horizontalAdvance(u"n/a"_s);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const RelationCell &c = relations.cell(i, j);
            // A missing value counts as 0 for the scale. The width is measured on relationText,
            // and "n/a" sets its floor.
            const double v = relationValue(c, measure).value_or(0);
            any = std::max(any, v);
            if (i != j)
                offDiagonal = std::max(offDiagonal, v);
            widest = std::max(widest, fm.horizontalAdvance(relationText(c, measure)));
        }
    }
    m_maximum = offDiagonal > 0 ? offDiagonal : any;

    // Row labels indented by their level below the chosen node.
    const int rootLevel = relations.root ? relations.root->level() : 0;
    const qreal indentStep = fm.horizontalAdvance(u"MM"_s);
    qreal labelWidth = 0;
    qreal columnLabelHeight = 0;
    for (const Node *c : relations.codes) {
        // Indented by level below the root, as in the frequency chart.
        const int indent = int(indentStep * std::max(0, c->level() - rootLevel - 1));
        m_indent.push_back(indent);
        const qreal w = fm.horizontalAdvance(c->name());
        labelWidth = std::max(labelWidth, indent + w);
        // Column labels are rotated, so the longest name sets their height.
        columnLabelHeight = std::max(columnLabelHeight, w);
    }
    // A cell is the widest figure plus 10 pixels wide, but at least two lines, and a line plus 10
    // pixels high.
    m_cell = QSizeF(std::ceil(std::max(widest + 10, qreal(m_line) * 2)), m_line + 10);

    const qreal titleWidth =
        std::max(fm.horizontalAdvance(title()), fm.horizontalAdvance(measureCaption()));
    // The title rectangle holds the title and the measure caption, as wide as the wider of the
    // two.
    m_titleRect = QRectF(kMargin, kMargin, titleWidth, 2 * m_line);
    m_legendRect = QRectF(kMargin, m_titleRect.bottom() + kGap, kLegendWidth, m_line);
    // A line below the ramp for its 0 and maximum figures.
    const qreal legendBottom = m_legendRect.bottom() + m_line + kGap; // the tick labels
    const qreal gridLeft = std::ceil(kMargin + labelWidth + kGap);
    // Between two gaps, the room above the grid takes the rotated column labels.
    const qreal gridTop = std::ceil(legendBottom + kGap + columnLabelHeight + kGap);
    m_grid = QRectF(gridLeft, gridTop, m_cell.width() * n, m_cell.height() * n);
    const qreal right = std::max({m_grid.right(), m_titleRect.right(),
                                  m_legendRect.right() + fm.horizontalAdvance(u"0000000000"_s)});
    m_size = QSize(int(std::ceil(right + kMargin)), int(std::ceil(m_grid.bottom() + kMargin)));
}

QString RelationMatrixPicture::title() const
{
    return u"Code relations below "_s + (m_relations.root ? nodePath(m_relations.root) : QString());
}

QString RelationMatrixPicture::measureCaption() const
{
    QString what;
    switch (m_measure) {
    case RelationMeasure::Segments:
        what = u"Segments: blocks of the retrieval row overlap column"_s;
        break;
    case RelationMeasure::Characters:
        what = u"Characters: the length of row overlap column"_s;
        break;
    case RelationMeasure::Coefficient:
        what = u"Coincidence coefficient: olap / plus"_s;
        break;
    }
    return what + u", over "_s + QString::number(m_relations.textsCounted) +
           (m_relations.textsCounted == 1 ? u" text"_s : u" texts"_s) +
           (m_relations.textsSortedOut > 0
                ? u" ("_s + QString::number(m_relations.textsSortedOut) + u" sorted out)"_s
                : QString());
}

QRectF RelationMatrixPicture::cellRect(int row, int column) const
{
    return QRectF(m_grid.left() + column * m_cell.width(), m_grid.top() + row * m_cell.height(),
                  m_cell.width(), m_cell.height());
}

QPoint RelationMatrixPicture::cellAt(const QPointF &point) const
{
    if (!m_grid.contains(point))
        return QPoint(-1, -1);
    const int n = m_relations.size();
    // The min keeps a point on the grid's right or bottom edge in the last column or row.
    const int column = std::min(n - 1, int((point.x() - m_grid.left()) / m_cell.width()));
    const int row = std::min(n - 1, int((point.y() - m_grid.top()) / m_cell.height()));
    return QPoint(column, row);
}

void RelationMatrixPicture::paintCell(QPainter &painter, int row, int column) const
{
    const RelationCell &c = m_relations.cell(row, column);
    const std::optional<double> v = relationValue(c, m_measure);
    const QRectF r = cellRect(row, column);
    // A value of zero leaves the cell empty; only a missing value shows "n/a".
    if (v && *v > 0) {
        // A positive v makes m_maximum positive, so t = v / maximum: with a maximum of 12, a value
        // of 3 gives 0.25. The text colour is chosen to read on the fill.
        const QColor fill = scaleColor(m_maximum > 0 ? *v / m_maximum : 1.0, m_style.dark);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRect(r);
        painter.setPen(textColorOn(fill));
        painter.drawText(r, Qt::AlignCenter, relationText(c, m_measure));
    } else if (!v) {
        painter.setPen(m_style.muted);
        painter.drawText(r, Qt::AlignCenter, u"n/a"_s);
    }
}

void RelationMatrixPicture::paint(QPainter &painter, const QRectF &exposed) const
{
    // Title and what the cells show.
    beginPicture(painter, m_style, m_size, exposed, m_titleRect.topLeft(), m_line, title(),
                 measureCaption());
    const QFontMetricsF fm(m_style.font);

    // The legend: the scale from 0 to its largest value.
    QLinearGradient ramp(m_legendRect.topLeft(), m_legendRect.topRight());
    // Nine stops, at eighths from 0 to 1, trace the scale along the ramp.
    for (int k = 0; k <= 8; ++k)
        ramp.setColorAt(k / 8.0, scaleColor(k / 8.0, m_style.dark));
    painter.fillRect(m_legendRect, ramp);
    painter.setPen(m_style.muted);
    const qreal tickY = m_legendRect.bottom() + fm.ascent() + 2;
    // The coefficient's maximum gets four decimals, matching the "0.0000" at the ramp's start;
    // counts are rounded to whole numbers.
    QString maxText;
    if (m_measure == RelationMeasure::Coefficient)
        maxText = QString::number(m_maximum, 'f', 4);
    else
        maxText = QString::number(qint64(std::llround(m_maximum)));
    painter.drawText(QPointF(m_legendRect.left(), tickY),
                     m_measure == RelationMeasure::Coefficient ? u"0.0000"_s : u"0"_s);
    painter.drawText(QPointF(m_legendRect.right() - fm.horizontalAdvance(maxText), tickY), maxText);
    painter.drawText(QPointF(m_legendRect.right() + kGap, m_legendRect.top() + fm.ascent()),
                     u"(the diagonal: each code alone)"_s);

    const int n = m_relations.size();
    // With no codes, only the title and the legend are drawn. The restore pairs with the save made
    // by beginPicture.
    if (n == 0) {
        painter.restore();
        return;
    }
    // The rows and columns in view.
    const QRectF view = exposed.intersected(QRectF(QPointF(0, 0), QSizeF(m_size)));
    const int firstRow = std::clamp(int((view.top() - m_grid.top()) / m_cell.height()), 0, n - 1);
    const int lastRow = std::clamp(int((view.bottom() - m_grid.top()) / m_cell.height()), 0, n - 1);
    const int firstColumn =
        std::clamp(int((view.left() - m_grid.left()) / m_cell.width()), 0, n - 1);
    const int lastColumn =
        std::clamp(int((view.right() - m_grid.left()) / m_cell.width()), 0, n - 1);

    // Row labels on the left, column labels on top, read upwards.
    painter.setPen(m_style.text);
    for (int i = firstRow; i <= lastRow; ++i) {
        const QRectF r = cellRect(i, 0);
        painter.drawText(
            QPointF(kMargin + m_indent[size_t(i)], r.center().y() - fm.height() / 2 + fm.ascent()),
            m_relations.codes[size_t(i)]->name());
    }
    for (int j = firstColumn; j <= lastColumn; ++j) {
        const QRectF r = cellRect(0, j);
        painter.save();
        // Moves to the column's centre, shifted for the baseline, just above the grid. After the
        // -90 degree rotation, the text runs upward from there.
        painter.translate(r.center().x() - fm.height() / 2 + fm.ascent(), m_grid.top() - kGap);
        painter.rotate(-90);
        painter.drawText(QPointF(0, 0), m_relations.codes[size_t(j)]->name());
        painter.restore();
    }

    // The grid lines, then the cells.
    painter.setPen(QPen(m_style.faint, 1));
    // All n + 1 lines each way are drawn whatever is in view.
    for (int i = 0; i <= n; ++i) {
        const qreal y = m_grid.top() + i * m_cell.height();
        painter.drawLine(QPointF(m_grid.left(), y), QPointF(m_grid.right(), y));
        const qreal x = m_grid.left() + i * m_cell.width();
        painter.drawLine(QPointF(x, m_grid.top()), QPointF(x, m_grid.bottom()));
    }
    for (int i = firstRow; i <= lastRow; ++i) {
        for (int j = firstColumn; j <= lastColumn; ++j)
            paintCell(painter, i, j);
    }
    painter.restore();
}

QString RelationMatrixPicture::toolTipAt(const QPointF &point) const
{
    const QPoint cell = cellAt(point);
    if (cell.x() < 0) {
        // A row label names the code's path.
        for (int i = 0; i < m_relations.size(); ++i) {
            const QRectF r = cellRect(i, 0);
            if (point.y() >= r.top() && point.y() < r.bottom() && point.x() < m_grid.left())
                return nodePath(m_relations.codes[size_t(i)]);
        }
        return QString();
    }
    // cellAt puts the column in x and the row in y. The tip shows the segments, the characters and
    // the coefficient with its parts, whatever the chart's measure.
    const RelationCell &c = m_relations.cell(cell.y(), cell.x());
    return nodePath(m_relations.codes[size_t(cell.y())]) + u"\noverlap "_s +
           nodePath(m_relations.codes[size_t(cell.x())]) + u"\n"_s + QString::number(c.blocks) +
           (c.blocks == 1 ? u" segment, "_s : u" segments, "_s) + QString::number(c.overlap) +
           u" characters, cc "_s + relationText(c, RelationMeasure::Coefficient) + u" (olap "_s +
           QString::number(c.overlap) + u", plus "_s + QString::number(c.either) + u")"_s;
}

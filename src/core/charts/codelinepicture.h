#pragma once

#include "core/analysis/codeline.h"
#include "core/charts/chartpicture.h"
#include "core/charts/chartstyle.h"

#include <utility>

// A text's code line as a picture: along the text's length (left to right), a strip per code
// with its name on the left and its coded stretches in the code's colour, above them a strip
// of the overlaps shaded by how many codes meet there, and below an axis of positions.
class CodeLinePicture final : public ChartPicture
{
public:
    // The figures must outlive the picture. lineWidth is the strips' length in pixels.
    CodeLinePicture(const CodeLine &line, const ChartStyle &style, int lineWidth = 720);

    QSize size() const override { return m_size; }
    void paint(QPainter &painter, const QRectF &exposed) const override;
    QString toolTipAt(const QPointF &point) const override;
    QString title() const override;

    // The strip at point (-1 for none), and the catalog position under point's x (clamped to
    // the text).
    int stripAt(const QPointF &point) const;
    qint32 positionAt(qreal x) const;
    // The coded stretch of a strip at point, or none (-1).
    int spanAt(const QPointF &point, int strip) const;
    QRectF spanRect(int strip, int span) const;
    QRectF overlapRect(int overlap) const;
    QRectF stripRect(int strip) const;

private:
    qreal xOf(qint64 position) const;
    QString caption() const;

    const CodeLine &m_line;
    ChartStyle m_style;
    int m_lineHeight = 0;
    qreal m_row = 0;
    QSize m_size;
    QRectF m_plot; // the overlap strip and the code strips
    std::vector<int> m_indent;
};

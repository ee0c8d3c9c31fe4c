#pragma once

#include "core/analysis/coderelations.h"
#include "core/charts/chartpicture.h"
#include "core/charts/chartstyle.h"

#include <QPoint>

// The code relations matrix as a picture: a title, a legend of the colour scale, the codes'
// names along the left (indented by level) and the top, and a cell per pair coloured by its
// value with the value written in it. A cell whose value is 0 (or has none) is left empty.
// The scale runs from 0 to the largest value off the diagonal (a code with itself is the code
// alone, and larger values show in the darkest colour).
class RelationMatrixPicture final : public ChartPicture
{
public:
    // The figures must outlive the picture.
    RelationMatrixPicture(const CodeRelations &relations, RelationMeasure measure,
                          const ChartStyle &style);

    QSize size() const override { return m_size; }
    void paint(QPainter &painter, const QRectF &exposed) const override;
    QString toolTipAt(const QPointF &point) const override;
    QString title() const override;

    // The cell (x the column, y the row) at point, or (-1, -1).
    QPoint cellAt(const QPointF &point) const;
    QRectF cellRect(int row, int column) const;
    // The largest value of the scale.
    double scaleMaximum() const { return m_maximum; }

private:
    void paintCell(QPainter &painter, int row, int column) const;
    QString measureCaption() const;

    const CodeRelations &m_relations;
    RelationMeasure m_measure;
    ChartStyle m_style;
    double m_maximum = 0;
    int m_line = 0;
    QSize m_size;
    QRectF m_titleRect;
    QRectF m_legendRect; // the colour bar
    QRectF m_grid;       // the cells
    QSizeF m_cell;
    std::vector<int> m_indent; // of each row label
};

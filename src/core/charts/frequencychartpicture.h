#pragma once

#include "core/analysis/codefrequencies.h"
#include "core/charts/chartpicture.h"
#include "core/charts/chartstyle.h"

#include <QPoint>

// The code frequencies as grouped bars, one band per code (its name on the left, indented by
// level) with a bar per group of texts in the group's colour, the figure written beside each
// bar, an axis with grid lines, and a legend of the groups with their numbers of texts. A
// figure of 0 has neither bar nor figure.
class FrequencyChartPicture final : public ChartPicture
{
public:
    // The figures must outlive the picture.
    FrequencyChartPicture(const CodeFrequencies &frequencies, FrequencyMeasure measure,
                          bool percent, const ChartStyle &style);

    QSize size() const override { return m_size; }
    void paint(QPainter &painter, const QRectF &exposed) const override;
    QString toolTipAt(const QPointF &point) const override;
    QString title() const override;

    // The bar of a code and group (its full length were its figure the axis's end), and the
    // bar at point (x the group, y the code) or (-1, -1).
    QRectF barRect(int code, int group) const;
    QPoint barAt(const QPointF &point) const;
    double axisMaximum() const { return m_axisMaximum; }

private:
    QString caption() const;
    double value(int code, int group) const;

    const CodeFrequencies &m_frequencies;
    FrequencyMeasure m_measure;
    bool m_percent;
    ChartStyle m_style;
    int m_line = 0;
    qreal m_bar = 0;  // a bar's height
    qreal m_band = 0; // a code's band
    double m_axisMaximum = 1;
    double m_step = 1;
    QSize m_size;
    QRectF m_plot; // the bands, from the axis's 0 to its end
    std::vector<QRectF> m_swatches;
    std::vector<int> m_indent;
};

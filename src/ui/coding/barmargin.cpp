/*
 * Paints the coding window's segment bars beside the text pane, each as a hook-shaped line in its
 * colour with its letter on white at the head. Bar heights come in document coordinates, and the
 * pane's vertical scroll value is subtracted only at paint time. So setBars is needed only when
 * the bars themselves change, not when the text scrolls; a repaint is enough.
 */
#include "ui/coding/barmargin.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

BarMargin::BarMargin(QTextEdit *pane) : QWidget(pane), m_pane(pane)
{
    setObjectName(QStringLiteral("BarMargin"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BarMargin::~BarMargin() = default;

void BarMargin::setBars(std::vector<SegmentBar> bars)
{
    m_bars = std::move(bars);
    update();
}

int BarMargin::paintedTop(const SegmentBar &bar) const
{
    const int offset = m_pane->verticalScrollBar()->value();
    // Clamped at 0 so a segment that began above the view still shows its head at the margin's top
    // edge. For example, top 120 with scroll 200 paints at 0, not at -80.
    return std::max(0, qRound(bar.top) - offset);
}

int BarMargin::paintedBottom(const SegmentBar &bar) const
{
    // An end below the view: the hook lies out of sight whatever the line's height.
    if (bar.bottomBelowView)
        return height() + 10;
    return qRound(bar.bottom) - m_pane->verticalScrollBar()->value();
}

void BarMargin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    QFont letterFont = font();
    letterFont.setPixelSize(10);
    p.setFont(letterFont);
    const QFontMetrics fm(letterFont);
    for (const SegmentBar &bar : m_bars) {
        const int t = paintedTop(bar);
        const int u = paintedBottom(bar);
        // A bar is skipped only when its head lies below the margin or its hook lies above it; a
        // bar that spans the whole view is still drawn.
        if (t > height() || u < 0)
            continue;
        const int x = bar.x;
        p.setPen(bar.color);
        const QPoint hook[] = {{x + 8, t}, {x + 5, t}, {x + 5, u - 5}, {x + 8, u - 5}};
        p.drawPolyline(hook, 4);
        // The letter stands on a white ground at the bar's head, so it reads over the line.
        const QString letter(bar.letter);
        const QRect box(x + 3, t + 2, fm.horizontalAdvance(letter), fm.height());
        p.fillRect(box, Qt::white);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, letter);
    }
}

/*
 * Shows a ChartPicture in a scroll area through an inner Canvas sized to the picture, which paints
 * it, shows its tips and forwards clicks. The view owns the picture. The canvas asks the view for
 * it at each event, so a picture replaced through setPicture() is used from the next paint or tip
 * on.
 */
#include "ui/charts/chartview.h"

#include "core/charts/chartpicture.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

using namespace Qt::StringLiterals;

// The picture at its own size, painted where it is exposed.
class ChartView::Canvas final : public QWidget
{
public:
    explicit Canvas(ChartView *view) : QWidget(view), m_view(view)
    {
        setObjectName(u"ChartCanvas"_s);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // Only the exposed rectangle is cleared and passed to the picture to paint.
        painter.fillRect(event->rect(), palette().color(QPalette::Base));
        if (const ChartPicture *p = m_view->picture()) {
            // Shapes are drawn without antialiasing and text with it.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::TextAntialiasing);
            p->paint(painter, QRectF(event->rect()));
        }
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const ChartPicture *p = m_view->picture();
            const QString tip = p ? p->toolTipAt(QPointF(help->pos())) : QString();
            // An empty tip hides any tip still showing, so moving off a tipped spot clears it.
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            // Tooltip events end here, so the widget's own tooltip never shows.
            return true;
        }
        return QWidget::event(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release point is in canvas coordinates, which are the picture's because the canvas
        // is not stretched to the view.
        if (event->button() == Qt::LeftButton)
            Q_EMIT m_view->clicked(event->position());
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            Q_EMIT m_view->doubleClicked(event->position());
    }

private:
    ChartView *m_view;
};

ChartView::ChartView(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(u"ChartView"_s);
    setWidget(new Canvas(this));
    // Not resizable: the canvas keeps the picture's size, and the scroll area scrolls when it is
    // larger than the view.
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Base);
}

ChartView::~ChartView() = default;

void ChartView::setPicture(std::unique_ptr<ChartPicture> picture)
{
    m_picture = std::move(picture);
    // A null picture shrinks the canvas to 0 by 0.
    widget()->resize(m_picture ? m_picture->size() : QSize(0, 0));
    widget()->update();
}

/*
 * Draws a ruler with tick marks and three triangular indent markers and lets the mouse move them.
 * A press picks the marker under the pointer, moves follow the pointer with the marker's middle
 * under it, and the release emits markerDropped. dragMarker does the same in one call, without the
 * bounds a mouse move applies.
 */
#include "ui/editor/editorruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

EditorRuler::EditorRuler(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ruler"));
    setMouseTracking(false);
}

EditorRuler::~EditorRuler() = default;

QSize EditorRuler::sizeHint() const
{
    return QSize(400, 22);
}

void EditorRuler::setMarkerLeft(Marker m, int left)
{
    m_left[m] = left;
    update();
}

EditorRuler::Marker EditorRuler::markerAt(int x, int y) const
{
    // first indent hangs from the top, left and right indents stand on the bottom
    const bool top = y < height() / 2;
    // With the 22-pixel height of sizeHint, y 0 to 10 is the top half. Markers are tried in order,
    // so where left and right indent overlap the left one is taken; at the default positions a
    // press at x 5 picks the first indent above and the left indent below.
    for (Marker m : {FirstIndent, LeftIndent, RightIndent}) {
        if (x >= m_left[m] && x < m_left[m] + markerWidth) {
            if (m == FirstIndent && top)
                return m;
            if (m != FirstIndent && !top)
                return m;
        }
    }
    return None;
}

void EditorRuler::dragMarker(Marker m, int newLeft)
{
    m_dragging = m;
    m_dragOffset = markerWidth / 2;
    setMarkerLeft(m, newLeft);
    m_dragging = None;
    Q_EMIT markerDropped(m);
}

void EditorRuler::mousePressEvent(QMouseEvent *e)
{
    const int x = int(e->position().x());
    m_dragging = markerAt(x, int(e->position().y()));
    if (m_dragging != None)
        m_dragOffset = markerWidth / 2;
}

void EditorRuler::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging == None)
        return;
    // The left edge stays between 0 and width minus markerWidth: on a 400-pixel ruler a pointer at
    // x 500 gives 495, bounded to 390.
    setMarkerLeft(m_dragging,
                  qBound(0, int(e->position().x()) - m_dragOffset, width() - markerWidth));
}

void EditorRuler::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragging == None)
        return;
    const Marker m = m_dragging;
    // The drag ends before the signal, so a slot that reads the ruler sees no drag in progress.
    m_dragging = None;
    Q_EMIT markerDropped(m);
}

void EditorRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
    // tab marks every half inch (36 pt = 48 px), small ticks between
    for (int x = 6, i = 0; x < width(); x += 12, ++i) {
        // Every fourth tick, each 48 pixels, is 7 tall and the others 3; h / 2 rounds down, so
        // they reach 3 and 1 pixels above and below the middle.
        const int h = (i % 4 == 0) ? 7 : 3;
        p.drawLine(x, height() / 2 - h / 2, x, height() / 2 + h / 2);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::Text));
    p.setBrush(palette().color(QPalette::Button));
    const int w = markerWidth;
    auto triangle = [&](int left, bool pointDown) {
        QPainterPath path;
        if (pointDown) {
            path.moveTo(left, 1);
            path.lineTo(left + w, 1);
            path.lineTo(left + w / 2.0, height() / 2.0 - 1);
        } else {
            path.moveTo(left, height() - 2);
            path.lineTo(left + w, height() - 2);
            path.lineTo(left + w / 2.0, height() / 2.0 + 1);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    triangle(m_left[FirstIndent], true);
    triangle(m_left[LeftIndent], false);
    triangle(m_left[RightIndent], false);
}

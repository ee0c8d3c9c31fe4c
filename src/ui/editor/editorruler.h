#pragma once

#include <QWidget>

// The editor's ruler: a row of tab marks with three indent markers (first-line indent, left
// indent, right indent) that the user drags. Positions are in pixels from the ruler's left.
class EditorRuler final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorRuler)

public:
    enum Marker { FirstIndent = 0, LeftIndent = 1, RightIndent = 2, None = -1 };
    static constexpr int markerWidth = 10;

    explicit EditorRuler(QWidget *parent = nullptr);
    ~EditorRuler() override;

    int markerLeft(Marker m) const { return m_left[m]; }
    void setMarkerLeft(Marker m, int left);
    // Drags a marker as the mouse would: press at its middle, move to newLeft, release.
    void dragMarker(Marker m, int newLeft);
    int dragOffset() const { return m_dragOffset; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // Fired when the user let go of a dragged marker; its left edge is markerLeft(m).
    void markerDropped(EditorRuler::Marker m);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    Marker markerAt(int x, int y) const;

    int m_left[3] = {2, 2, 100};
    Marker m_dragging = None; // draggingMarker
    int m_dragOffset = 0;     // half the marker's width while dragging
};

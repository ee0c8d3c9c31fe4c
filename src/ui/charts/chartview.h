#pragma once

#include <QScrollArea>

#include <memory>

class ChartPicture;

// Shows a chart picture, scrolled where it is larger than the view. The mouse over the picture
// shows the picture's tip for that point; clicks are handed on in the picture's coordinates.
class ChartView final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartView)

public:
    explicit ChartView(QWidget *parent = nullptr);
    ~ChartView() override;

    // Shows picture (null: nothing) and keeps it.
    void setPicture(std::unique_ptr<ChartPicture> picture);
    const ChartPicture *picture() const { return m_picture.get(); }
    // The widget the picture is painted on; its coordinates are the picture's.
    QWidget *canvas() const { return widget(); }

Q_SIGNALS:
    // Fired when the left button is released (clicked) or pressed twice (doubleClicked) over
    // the picture, at a point in the picture's coordinates.
    void clicked(const QPointF &point);
    void doubleClicked(const QPointF &point);

private:
    class Canvas;
    std::unique_ptr<ChartPicture> m_picture;
};

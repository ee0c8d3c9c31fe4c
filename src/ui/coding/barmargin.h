#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

class QTextEdit;

// One segment's bar in the margin. Heights are in document coordinates of the text pane, so
// the bar follows the text when it scrolls by pixels; the margin subtracts the scroll offset.
struct SegmentBar
{
    int x = 0;                    // the segment's level times 7
    qreal top = 0;                // the top of the line that holds the segment's begin
    qreal bottom = 0;             // the top of the line after the line of its end
    bool bottomBelowView = false; // the end lies below the view: the bar runs off the bottom
    QColor color;
    QChar letter;
};

// The strip beside the coding window's text pane: a black-outlined rectangle the width of the
// margin and one bar per segment visible in the text, each headed by its letter. A child of the
// text pane, which places it in its left viewport margin and repaints it as the text scrolls;
// the coding window says which bars there are.
class BarMargin final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarMargin)

public:
    explicit BarMargin(QTextEdit *pane);
    ~BarMargin() override;

    void setBars(std::vector<SegmentBar> bars);
    const std::vector<SegmentBar> &bars() const { return m_bars; }

    // The bar's vertical line as painted now: from the top t to the bottom u (viewport pixels,
    // the hook at u - 5). For tests and screenshots.
    int paintedTop(const SegmentBar &bar) const;
    int paintedBottom(const SegmentBar &bar) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTextEdit *m_pane;
    std::vector<SegmentBar> m_bars;
};

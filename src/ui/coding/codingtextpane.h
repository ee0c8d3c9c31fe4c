#pragma once

#include <QTextEdit>

#include <optional>
#include <vector>

class BarMargin;
class QTextBlock;

// The coding window's text pane: a read-only rich text view whose caret the keyboard moves, with
// the bar margin as a child in its left viewport margin. It counts lines as it shows them (a
// line that word wrap breaks counts as several), from 0, in document positions.
//
// Qt lays a long document out lazily, from the top down. Every question about a line lays the
// text out as far as the answer needs; layOutFurther() lets the window finish the rest in steps
// while the user already works, so a long text opens at once.
class CodingTextPane final : public QTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodingTextPane)

public:
    explicit CodingTextPane(QWidget *parent = nullptr);
    ~CodingTextPane() override;

    BarMargin *margin() const { return m_margin; }
    void setMarginWidth(int width);
    int marginWidth() const { return m_marginWidth; }

    // Shows document, which the pane does not own (null: an empty text of the pane's own).
    void showDocument(QTextDocument *document);

    // The number of displayed lines; lays the whole text out.
    int lineCount();
    // The line that holds a document position.
    int lineOf(int docPos);
    // The document position of a line's first character, or -1 when there is no such line.
    int lineStart(int line);
    // The line at the top of the view, partly shown or not.
    int firstVisibleLine();
    // The first line whose top lies at or below the view's bottom edge; lineCount() when the
    // view shows the last line.
    int lineBelowView();
    // Document y of the top of the line that holds docPos.
    qreal lineTop(int docPos);
    // Document y of the top of the line after the one holding docPos (the bottom of the last
    // line when it is the last).
    qreal nextLineTop(int docPos);
    // Scrolls so that the line is the first visible line (as far as the scroll bar goes).
    void scrollToLine(int line);
    int scrollOffset() const;

    // Lays out up to chars more characters from where the last call stopped; true when the
    // whole text is laid out.
    bool layOutFurther(int chars);
    bool isLaidOut() const;

Q_SIGNALS:
    // Fired after the pane handled a mouse button going down or up.
    void mouseButtonPressed(Qt::MouseButton button);
    void mouseButtonReleased(Qt::MouseButton button);
    // Fired after the pane handled a key going up (auto-repeat left out).
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // Fired when the view moved over the text: scrolled, or its height changed.
    void viewMoved();
    // Fired when the width changed while word wrap is on: the lines broke anew.
    void linesReflowed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QTextBlock laidOutBlock(int docPos);
    void extendIndex(int blockNumber);
    void placeMargin();
    void forgetLayout();

    BarMargin *m_margin;
    int m_marginWidth = 0;
    // m_firstLine[i] is the first line of block i; valid for the blocks it holds.
    std::vector<int> m_firstLine;
    int m_laidOutTo = 0; // document position up to which layOutFurther has laid out
    QSize m_viewportSize;
    QMetaObject::Connection m_contentsConnection;
};

/*
 * Extends the read-only text view with an index of displayed lines over Qt's lazy layout.
 * m_firstLine holds, for each block indexed so far, the number of the first visual line in it, and
 * it grows only as far as a query reaches. The line queries first force the layout up to the block
 * they touch. layOutFurther advances a separate position, m_laidOutTo, in chunks. A new document,
 * a width change or a relayout of blocks clears or shortens the index, and the pane emits signals
 * so the window can redraw its bars and list.
 */
#include "ui/coding/codingtextpane.h"

#include "ui/coding/barmargin.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

CodingTextPane::CodingTextPane(QWidget *parent) : QTextEdit(parent), m_margin(new BarMargin(this))
{
    setReadOnly(true);
    // Read-only, but with a caret that the keyboard moves and selects with (Shift+arrows).
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    // Scrolling repaints the margin because the bars are painted relative to the scroll value.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_margin->update();
        Q_EMIT viewMoved();
    });
    // Installs the pane's own empty document together with the contentsChange hook, so the index
    // always has a document to follow.
    showDocument(nullptr);
}

CodingTextPane::~CodingTextPane()
{
    // The document may belong to someone who outlives the pane; stop listening to it.
    disconnect(m_contentsConnection);
}

void CodingTextPane::setMarginWidth(int width)
{
    m_marginWidth = width;
    setViewportMargins(width, 0, 0, 0);
    placeMargin();
    m_margin->update();
}

void CodingTextPane::placeMargin()
{
    const QRect vp = viewport()->geometry();
    m_margin->setGeometry(vp.left() - m_marginWidth, vp.top(), m_marginWidth, vp.height());
}

void CodingTextPane::showDocument(QTextDocument *document)
{
    // The hook to the old document is cut first, so that document's changes no longer trim this
    // pane's index.
    disconnect(m_contentsConnection);
    forgetLayout();
    if (document) {
        setDocument(document);
    } else {
        setDocument(nullptr); // a fresh empty document of the pane's own
    }
    // Colour changes relayout the blocks they touch; the index of those blocks is taken anew.
    m_contentsConnection =
        connect(this->document(), &QTextDocument::contentsChange, this, [this](int from, int, int) {
            const int n = this->document()->findBlock(from).blockNumber();
            // Keeps entries 0..n: the first line of block n does not move when block n itself
            // relays out, but every later entry may shift. For example, a change in block 3 with
            // 10 entries leaves 4.
            if (n >= 0 && size_t(n) + 1 < m_firstLine.size())
                m_firstLine.resize(size_t(n) + 1);
        });
    forgetLayout();
}

void CodingTextPane::forgetLayout()
{
    m_firstLine.clear();
    m_laidOutTo = 0;
}

QTextBlock CodingTextPane::laidOutBlock(int docPos)
{
    QTextDocument *doc = document();
    // The position is clamped into 0..characterCount-1, the last valid position, so an
    // out-of-range position resolves to the first or the last block.
    QTextBlock block =
        doc->findBlock(std::clamp(docPos, 0, std::max(0, doc->characterCount() - 1)));
    if (!block.isValid())
        block = doc->lastBlock();
    // Asking for the block's rectangle makes the layout reach it (and everything before it).
    doc->documentLayout()->blockBoundingRect(block);
    return block;
}

void CodingTextPane::extendIndex(int blockNumber)
{
    // Entries already present are kept as they are; the index only grows here.
    if (blockNumber < int(m_firstLine.size()))
        return;
    QTextDocument *doc = document();
    const QTextBlock target = doc->findBlockByNumber(blockNumber);
    if (!target.isValid())
        return;
    // Laying out the target block also lays out every block before it, so the line counts read
    // below are final.
    doc->documentLayout()->blockBoundingRect(target);
    // Resumes at the last indexed block, whose entry is known; each pass of the loop appends the
    // entry of the block after it.
    QTextBlock block = m_firstLine.empty() ? doc->firstBlock()
                                           : doc->findBlockByNumber(int(m_firstLine.size()) - 1);
    if (m_firstLine.empty())
        m_firstLine.push_back(0);
    while (int(m_firstLine.size()) <= blockNumber && block.isValid()) {
        // A block without lines counts as one. For example, blocks of 2, 1 and 3 lines give
        // entries 0, 2 and 3, and a fourth block gets 6.
        const int lines = std::max(1, block.layout()->lineCount());
        m_firstLine.push_back(m_firstLine.back() + lines);
        block = block.next();
    }
}

int CodingTextPane::lineCount()
{
    const QTextBlock last = document()->lastBlock();
    extendIndex(last.blockNumber());
    // The total is the last block's first line plus its own line count, so an empty text reports
    // 1.
    return m_firstLine[size_t(last.blockNumber())] + std::max(1, last.layout()->lineCount());
}

int CodingTextPane::lineOf(int docPos)
{
    const QTextBlock block = laidOutBlock(docPos);
    extendIndex(block.blockNumber());
    const QTextLayout *layout = block.layout();
    // The offset within the block is clamped to the block's characters, including its closing
    // separator.
    const int rel = std::clamp(docPos - block.position(), 0, std::max(0, block.length() - 1));
    int inBlock = layout->lineForTextPosition(rel).lineNumber();
    if (inBlock < 0)
        inBlock = std::max(0, layout->lineCount() - 1);
    return m_firstLine[size_t(block.blockNumber())] + inBlock;
}

int CodingTextPane::lineStart(int line)
{
    if (line < 0)
        return -1;
    QTextDocument *doc = document();
    const int blocks = doc->blockCount();
    // Index blocks until one holds the line (the index only grows by what is asked for).
    while (true) {
        if (!m_firstLine.empty()) {
            const int last = int(m_firstLine.size()) - 1;
            const QTextBlock lastBlock = doc->findBlockByNumber(last);
            if (line < m_firstLine.back() + std::max(1, lastBlock.layout()->lineCount()))
                break;
            if (last + 1 >= blocks)
                return -1;
            extendIndex(last + 1);
        } else {
            extendIndex(0);
        }
    }
    const auto it = std::upper_bound(m_firstLine.begin(), m_firstLine.end(), line);
    const int n = int(it - m_firstLine.begin()) - 1;
    const QTextBlock block = doc->findBlockByNumber(n);
    const QTextLayout *layout = block.layout();
    const int inBlock = line - m_firstLine[size_t(n)];
    // A line counted for a block that has no laid-out lines maps to the block's start.
    if (inBlock >= layout->lineCount())
        return block.position();
    return block.position() + layout->lineAt(inBlock).textStart();
}

int CodingTextPane::firstVisibleLine()
{
    return lineOf(cursorForPosition(QPoint(0, 0)).position());
}

int CodingTextPane::lineBelowView()
{
    const int h = viewport()->height();
    // The cursor at the bottom edge lands in the line cut by that edge, or in the last line.
    const int pos = cursorForPosition(QPoint(0, h)).position();
    const int line = lineOf(pos);
    // If that line's top is above the edge, the line is partly visible, so the next one is the
    // first below. For example, with h 400 and the line's top at 390 in the view, the result is
    // line + 1.
    if (lineTop(pos) - scrollOffset() < h)
        return line + 1;
    return line;
}

qreal CodingTextPane::lineTop(int docPos)
{
    const QTextBlock block = laidOutBlock(docPos);
    const QTextLayout *layout = block.layout();
    const int rel = std::clamp(docPos - block.position(), 0, std::max(0, block.length() - 1));
    QTextLine line = layout->lineForTextPosition(rel);
    // A position without a line of its own takes the block's last line; a block with no lines
    // gives the block's top.
    if (!line.isValid() && layout->lineCount() > 0)
        line = layout->lineAt(layout->lineCount() - 1);
    return layout->position().y() + (line.isValid() ? line.y() : 0);
}

qreal CodingTextPane::nextLineTop(int docPos)
{
    const QTextBlock block = laidOutBlock(docPos);
    const QTextLayout *layout = block.layout();
    const int rel = std::clamp(docPos - block.position(), 0, std::max(0, block.length() - 1));
    QTextLine line = layout->lineForTextPosition(rel);
    if (!line.isValid() && layout->lineCount() > 0)
        line = layout->lineAt(layout->lineCount() - 1);
    if (!line.isValid())
        return layout->position().y();
    // The next line is the block's following line; at the block's last line it is the first line
    // of the next block, which must be laid out before its position is read.
    if (line.lineNumber() + 1 < layout->lineCount())
        return layout->position().y() + layout->lineAt(line.lineNumber() + 1).y();
    const QTextBlock next = block.next();
    if (next.isValid()) {
        document()->documentLayout()->blockBoundingRect(next);
        const QTextLayout *nl = next.layout();
        return nl->position().y() + (nl->lineCount() > 0 ? nl->lineAt(0).y() : 0);
    }
    // On the text's last line, the result is that line's own bottom.
    return layout->position().y() + line.y() + line.height();
}

void CodingTextPane::scrollToLine(int line)
{
    const int pos = lineStart(line);
    if (pos < 0)
        return;
    // The document y serves as the scroll value because the vertical bar scrolls by pixels;
    // QScrollBar caps a value past its maximum.
    verticalScrollBar()->setValue(qRound(lineTop(pos)));
}

int CodingTextPane::scrollOffset() const
{
    return verticalScrollBar()->value();
}

bool CodingTextPane::layOutFurther(int chars)
{
    QTextDocument *doc = document();
    const int end = std::max(0, doc->characterCount() - 1);
    // Once the end is reached, further calls only make sure the layout still reaches the end, and
    // they return true.
    if (m_laidOutTo >= end) {
        laidOutBlock(end); // cheap when done; catches a relayout the pane did not see
        m_laidOutTo = end;
        return true;
    }
    const QTextBlock block = laidOutBlock(std::min(end, m_laidOutTo + chars));
    // Progress jumps to the end of the block just laid out, so each step covers at least one whole
    // block. For example, starting at 0 with chars 5000 and a first block of 7000 characters,
    // m_laidOutTo becomes 7000.
    m_laidOutTo = block.position() + block.length();
    if (m_laidOutTo < end)
        return false;
    m_laidOutTo = end;
    // Qt tells the scroll bars the laid-out size on a timer of its own; until then they keep
    // an estimate that may reach past the text's end. (The size is asked for only now: asking
    // lays the whole text out.)
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    Q_EMIT layout->documentSizeChanged(layout->documentSize());
    return true;
}

bool CodingTextPane::isLaidOut() const
{
    // Uses the same end as layOutFurther, characterCount - 1, because characterCount also counts
    // the final paragraph separator.
    return m_laidOutTo >= std::max(0, document()->characterCount() - 1);
}

void CodingTextPane::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    placeMargin();
    const QSize now = viewport()->size();
    const QSize before = m_viewportSize;
    m_viewportSize = now;
    if (now.width() != before.width()) {
        // A new width may lay the text out anew (with word wrap always).
        forgetLayout();
        if (lineWrapMode() != NoWrap)
            Q_EMIT linesReflowed();
    }
    // Any size change, height included, changes which lines are visible.
    if (now != before)
        Q_EMIT viewMoved();
}

void CodingTextPane::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    // Emitted after the base handler, so listeners see the caret and the selection that the click
    // made.
    Q_EMIT mouseButtonPressed(event->button());
}

void CodingTextPane::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    Q_EMIT mouseButtonReleased(event->button());
}

void CodingTextPane::keyReleaseEvent(QKeyEvent *event)
{
    QTextEdit::keyReleaseEvent(event);
    // Auto-repeat releases are dropped, so holding a key down reports a single release.
    if (!event->isAutoRepeat())
        Q_EMIT keyReleased(event->key(), event->modifiers());
}

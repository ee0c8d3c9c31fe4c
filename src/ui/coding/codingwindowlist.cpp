// The coding window's segment list and bar margin: the list built whole or kept up line by
// line, its marks, the order switch, the text laid out step by step, and the status bar.
#include "ui/coding/codingwindow.h"

#include "core/catalog/catalog.h"
#include "core/catalog/segmentlistline.h"
#include "core/nodes/nodetree.h"
#include "core/text/loadedtext.h"
#include "ui/coding/barmargin.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindowparts.h"
#include "ui/coding/segmentlistmodel.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;
using codingwindow::kLayoutStep;
using codingwindow::nodeColor;

namespace {

// The first status panel shows kSequence followed by the label that m_listOrder - 1 picks, for
// orders 1 to 3.
const QString kSequence = u"Sequence: "_s;
const QString kOrderLabels[] = {u"Beg."_s, u"End."_s, u"Nod."_s};

} // namespace

std::pair<int, int> CodingWindow::lineAndColumn(qint32 position) const
{
    const int docPos = m_text->toDocument(position);
    const int line = m_pane->lineOf(docPos);
    const int start = m_pane->lineStart(line);
    // The column is a catalog distance from the line's start, so a line break counts two. A
    // position 10 on a line starting at catalog position 6 gives column 4. A negative line start
    // counts as 0.
    return {line, position - m_text->toCatalog(std::max(0, start))};
}

QString CodingWindow::listLine(const Segment *s) const
{
    const auto [bl, bc] = lineAndColumn(s->begin());
    const auto [el, ec] = lineAndColumn(s->end());
    // Lines are shown counted from 1; columns stay counted from 0.
    return segmentListLine(s->number(), ListPlace{s->begin(), bl + 1, bc},
                           ListPlace{s->end(), el + 1, ec}, nodePath(s->node()));
}

void CodingWindow::rebuildList()
{
    if (!isCodingOpen())
        return;
    // One layout step is tried first; if it reaches the end, the list is built at once.
    if (m_pane->isLaidOut() || m_pane->layOutFurther(kLayoutStep)) {
        buildList();
    } else {
        // Built when the layout reaches the end; the lines shown meanwhile stay.
        m_listPending = true;
        scheduleLayout();
    }
}

void CodingWindow::buildList()
{
    std::vector<SegmentListModel::Line> lines;
    lines.reserve(size_t(m_session->catalog()->segmentCount()));
    // The walk starts at the main segment and follows the chosen order, so row k holds the k-th
    // segment in that order.
    for (const Segment *s = m_session->catalog()->mainSegment(); s; s = s->nextSegment(m_listOrder))
        lines.push_back({listLine(s), nodeColor(s->node()), s->number()});
    const int row = m_list->currentIndex().row();
    const int scroll = m_list->verticalScrollBar()->value();
    m_listModel->setLines(std::move(lines));
    if (m_listModel->count() > 0)
        m_list->setCurrentIndex(m_listModel->index(std::clamp(row, 0, m_listModel->count() - 1)));
    m_list->verticalScrollBar()->setValue(scroll);
    m_listPending = false;
    // Reset so that the next selectFromList is not passed over as a repeat of the same line.
    m_selectedListLine = -1;
}

void CodingWindow::addListLine(Segment *segment)
{
    // A list waiting for layout is rebuilt whole instead of patched.
    if (m_listPending) {
        rebuildList();
        return;
    }
    // A new level narrows the text pane, which breaks the lines anew and builds the list
    // whole, the new segment's line with it: then there is nothing to insert.
    if (m_listModel->rowOfNumber(segment->number()) >= 0)
        return;
    // The line goes where a rebuilt list would have it; every mark starts again from "-", as
    // in a rebuilt list, and the bar painting sets them.
    int row = 0;
    const Segment *s = m_session->catalog()->mainSegment();
    for (; s && s != segment; s = s->nextSegment(m_listOrder))
        ++row;
    resetMarks();
    // When the walk does not reach the segment, no line is inserted.
    if (s)
        m_listModel->insertLine(row,
                                {listLine(segment), nodeColor(segment->node()), segment->number()});
    m_selectedListLine = -1;
}

void CodingWindow::removeListLine(Segment *segment)
{
    // A pending list is rebuilt whole later, so there is no line to take out now.
    if (m_listPending)
        return;
    resetMarks();
    m_listModel->removeLine(m_listModel->rowOfNumber(segment->number()));
    m_selectedListLine = -1;
}

void CodingWindow::resetMarks()
{
    // Only rows whose mark differs are set.
    for (int row = 0; row < m_listModel->count(); ++row)
        if (m_listModel->mark(row) != u'-')
            m_listModel->setMark(row, u'-');
}

void CodingWindow::setMark(const Segment *segment, QChar mark)
{
    m_listModel->setMark(m_listModel->rowOfNumber(segment->number()), mark);
}

QStringList CodingWindow::listLines() const
{
    QStringList out;
    out.reserve(m_listModel->count());
    for (int row = 0; row < m_listModel->count(); ++row)
        out << m_listModel->line(row).text;
    return out;
}

Segment *CodingWindow::segmentAtListLine(int line) const
{
    if (line < 0 || line >= m_listModel->count())
        return nullptr;
    // Looked up by the line's number, so a line whose segment no longer exists gives null.
    return m_session->catalog()->findSegment(m_listModel->line(line).number);
}

void CodingWindow::selectFromList(int line)
{
    if (!isCodingOpen())
        return;
    // A repeat of the selected line, or a line outside the list, changes nothing.
    if (line == m_selectedListLine)
        return;
    if (line >= 0 && line < m_listModel->count()) {
        m_selectedListLine = line;
        m_selectedSegment = segmentAtListLine(line);
        if (Segment *s = m_selectedSegment) {
            const qint32 count = codingwindow::shownLength(s);
            selectSpan(s->begin(), count);
            colourSpan(s->begin(), count, nodeColor(s->node()));
            scrollToPosition(s->begin());
            updateStatusBar();
            recomputeVisibleRange();
            paintBars(false);
        } else {
            // The list's current row still moves to the line below, even when its segment is
            // missing.
            m_main.interaction().inform(u"Segment not found"_s, u"Error"_s, this);
        }
        m_list->setCurrentIndex(m_listModel->index(line));
    }
}

void CodingWindow::advanceListOrder()
{
    if (!isCodingOpen())
        return;
    // Cycles 1 → 2 → 3 → 1.
    m_listOrder = m_listOrder % 3 + 1;
    m_panels[0]->setText(kSequence + kOrderLabels[m_listOrder - 1]);
    rebuildList();
    paintBars(false);
}

void CodingWindow::scheduleLayout()
{
    // At most one step is queued at a time.
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    // Each step runs from the event loop, so a long text is laid out a step at a time between
    // events.
    QTimer::singleShot(0, this, &CodingWindow::layoutStep);
}

void CodingWindow::layoutStep()
{
    // Cleared first, so that the step can queue the next one.
    m_layoutScheduled = false;
    if (!isCodingOpen())
        return;
    if (!m_pane->layOutFurther(kLayoutStep)) {
        scheduleLayout();
        return;
    }
    finishLayout();
}

void CodingWindow::finishLayout()
{
    if (!isCodingOpen())
        return;
    // Lays out in very large steps until the end is reached, then records the line count and
    // builds a list that was waiting.
    while (!m_pane->layOutFurther(1 << 30)) {
    }
    m_lineCount = m_pane->lineCount();
    if (m_listPending) {
        buildList();
        paintBars(false);
    }
}

// ---- bars and status ----------------------------------------------------------------------

bool CodingWindow::recomputeVisibleRange()
{
    if (!isCodingOpen())
        return false;
    const int first = m_pane->firstVisibleLine();
    const int below = m_pane->lineBelowView();
    const bool changed = first != m_firstVisibleLine || below != m_lineBelowView;
    m_firstVisibleLine = first;
    m_lineBelowView = below;
    return changed;
}

void CodingWindow::paintBars(bool recomputeRange)
{
    if (!isCodingOpen())
        return;
    if (recomputeRange)
        recomputeVisibleRange();
    // The main segment is always marked "@". Segments in view get "a" to "z" in begin order, then
    // "+" from the 27th on, and the rest get "-".
    setMark(m_session->catalog()->mainSegment(), u'@');
    // b is the catalog start of the first visible line. c is the start of the first line below the
    // view, or the text's length when lineStart gives a negative value.
    const qint32 b = m_text->toCatalog(std::max(0, m_pane->lineStart(m_firstVisibleLine)));
    const int below = m_pane->lineStart(m_lineBelowView);
    const qint32 c = below < 0 ? m_textLength : m_text->toCatalog(below);
    std::vector<SegmentBar> bars;
    int letter = 0;
    for (const Segment *s = m_session->catalog()->mainSegment()->nextSegment(byBegin); s;
         s = s->nextSegment(byBegin)) {
        // A segment is in view when it overlaps [b, c).
        if (s->begin() < c && b < s->end()) {
            const QChar mark = letter < 26 ? QChar(u'a' + letter) : QChar(u'+');
            ++letter;
            SegmentBar bar;
            bar.x = s->level() * 7;
            bar.top = m_pane->lineTop(m_text->toDocument(s->begin()));
            // An end at or below the first line under the view needs no layout to know that
            // its hook is out of sight.
            if (s->end() < c)
                bar.bottom = m_pane->nextLineTop(m_text->toDocument(s->end()));
            else
                bar.bottomBelowView = true;
            bar.color = nodeColor(s->node());
            bar.letter = mark;
            bars.push_back(bar);
            setMark(s, mark);
        } else {
            setMark(s, u'-');
        }
        // The walk is in begin order, so once a segment starts past c, none after it can be in
        // view.
        if (c < s->begin())
            break;
    }
    m_pane->margin()->setBars(std::move(bars));
    updateStatusBar();
}

void CodingWindow::updateStatusBar()
{
    if (!isCodingOpen())
        return;
    const qint32 caret = caretPosition();
    const auto [line, column] = lineAndColumn(caret);
    // Panel 1 shows the caret as a catalog position, panel 2 shows line (from 1) and column, and
    // panel 3 shows the segment count.
    m_panels[1]->setText(QString::number(caret));
    m_panels[2]->setText(QString::number(line + 1) + u':' + QString::number(column));
    m_panels[3]->setText(u"#seg="_s + QString::number(m_session->catalog()->segmentCount()));
}

qint32 CodingWindow::caretPosition() const
{
    // Gives 0 while no text is loaded.
    return m_text ? m_text->toCatalog(m_pane->textCursor().position()) : 0;
}

void CodingWindow::scrollToPosition(qint32 position)
{
    // Scrolls by whole lines: the line that holds the position is brought into view.
    m_pane->scrollToLine(m_pane->lineOf(m_text->toDocument(position)));
}

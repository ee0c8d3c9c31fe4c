// The coding window's codings: the held range coded, every uncoded stretch coded (the
// code-rest walk), segments removed, given an extra code or a new one, and all painted.
#include "ui/coding/codingwindow.h"

#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/text/loadedtext.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindowparts.h"
#include "ui/coding/segmentlistmodel.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QListView>
#include <QTextCursor>

#include <algorithm>

using namespace Qt::StringLiterals;
using codingwindow::nodeColor;

// Shows the refusal only when the edit was not done, then each problem whether or not it was done.
// Callers act only on the returned flag.
bool CodingWindow::reportEdit(const CodingSession::Edit &edit)
{
    Interaction &ui = m_main.interaction();
    if (!edit.done && !edit.refusal.isEmpty())
        ui.inform(edit.refusal, Catalog::errorCaption(), this);
    // The edit stands; a count the variable tables could not take, or a memo that could not be
    // set aside, moved or deleted, is said.
    for (const QString &problem : edit.problems)
        ui.inform(problem, Catalog::errorCaption(), this);
    return edit.done;
}

void CodingWindow::onSegmentAdded(Segment *segment)
{
    // The width is set before the line is added. A deeper level widens the margin, and that can
    // rebuild the list whole, so addListLine may then find the segment's line already there.
    updateBarWidth();
    addListLine(segment);
}

void CodingWindow::onSegmentAboutToBeRemoved(Segment *segment)
{
    // This runs while the segment still exists, so its number can still find its list row. A
    // selected segment is forgotten so the window keeps no pointer to a removed one.
    removeListLine(segment);
    if (segment == m_selectedSegment)
        m_selectedSegment = nullptr;
}

void CodingWindow::colourSpan(qint32 begin, qint32 count, const QColor &color)
{
    // Both ends are converted to document positions, so a span crossing a line break (two catalog
    // positions) covers the right characters. mergeCharFormat changes only the foreground colour.
    QTextCursor c(m_text->document());
    c.setPosition(m_text->toDocument(begin));
    c.setPosition(m_text->toDocument(begin + count), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(color);
    c.mergeCharFormat(f);
}

void CodingWindow::selectSpan(qint32 begin, qint32 count)
{
    // Does nothing before a text is loaded.
    if (!m_text)
        return;
    QTextCursor c(m_text->document());
    c.setPosition(m_text->toDocument(begin));
    // The anchor stays at begin, so the caret ends at the far end of the span.
    c.setPosition(m_text->toDocument(begin + count), QTextCursor::KeepAnchor);
    m_pane->setTextCursor(c);
}

void CodingWindow::updateBarWidth()
{
    // Each level takes 7 pixels beside a 14-pixel base, matching bar.x in paintBars. A deepest
    // level of 2 gives 2*7+14 = 28, and a negative maxLevel counts as 0, which gives 14, the
    // starting width.
    const int width = std::max(0, m_session->catalog()->maxLevel()) * 7 + 14;
    if (width == m_barWidth)
        return;
    m_barWidth = width;
    m_pane->setMarginWidth(width);
}

void CodingWindow::codeHeldRange(Node *node)
{
    // The memo of a segment whose code is changed goes with its new segment.
    const qint32 changedNumber = m_main.pickMode() == PickMode::ChangeCode ? m_changedNumber : 0;
    // Cleared before any early return, so a number from changeCode reaches only the pick that
    // follows it.
    m_changedNumber = 0;
    if (!isCodingOpen()) {
        m_main.endPick();
        return;
    }
    if (m_session->refusesNode(node)) {
        // The refused node gets a five-second message, and the pick still ends below.
        m_main.interaction().timedMessage(Catalog::topOrFileNodeText(), 5);
    } else if (const CodingSession::Edit coded =
                   m_session->code(m_heldStart, m_heldStart + m_heldLength, node, changedNumber);
               reportEdit(coded)) {
        m_selectedSegment = coded.segment;
        // The coding stands even when some segment got no level; the user is only told so.
        if (m_session->catalog()->unleveledCount() > 0)
            m_main.interaction().inform(Catalog::levelsExhaustedText(), Catalog::errorCaption(),
                                        this);
        colourSpan(m_heldStart, m_heldLength, nodeColor(node));
        // A fresh cursor at the range's start drops the selection and leaves the caret there.
        QTextCursor c(m_text->document());
        c.setPosition(m_text->toDocument(m_heldStart));
        m_pane->setTextCursor(c);
        // A passive node's segments are passed over by the list and the bars.
        if (Segment::isDisregarded(node))
            showNotice(u"Coded with %1, a %2 node: its segments are stored but not shown"_s.arg(
                node->name(), isInTrash(node) ? u"Trash"_s : u"passive"_s));
    }
    // Every path that gets this far ends the pick, brings this window to the front and repaints
    // the bars without re-reading the visible lines.
    m_main.endPick();
    toFront();
    paintBars(false);
}

void CodingWindow::codeAllNotCoded()
{
    if (!isCodingOpen())
        return;
    // Only asks for the pick: codeRest runs when a node is picked in the main window, which is
    // brought forward for that.
    requestPick(PickMode::CodeRest, [this](Node *n) { codeRest(n); });
    bringMainToFront();
}

void CodingWindow::codeRest(Node *node)
{
    Interaction &ui = m_main.interaction();
    if (!isCodingOpen()) {
        m_main.endPick();
        return;
    }
    if (m_session->refusesNode(node)) {
        // Said once: no stretch can be coded with this node.
        ui.timedMessage(Catalog::topOrFileNodeText(), 5);
    } else {
        const CodingSession::RestEdit rest = m_session->codeRest(node);
        for (const QString &problem : rest.problems)
            ui.inform(problem, Catalog::errorCaption(), this);
        // The refusal is shown after the problems. Segments coded before it are still coloured
        // below.
        if (!rest.refusal.isEmpty())
            ui.inform(rest.refusal, Catalog::errorCaption(), this);
        if (!rest.segments.empty()) {
            // One edit of the document for all the colouring: the text is laid out once.
            const QColor color = nodeColor(node);
            QTextCursor batch(m_text->document());
            batch.beginEditBlock();
            for (const Segment *added : rest.segments)
                colourSpan(added->begin(), added->end() - added->begin(), color);
            batch.endEditBlock();
            // The last added segment becomes the selected one, and its begin becomes the held
            // start.
            const Segment *last = rest.segments.back();
            m_selectedSegment = rest.segments.back();
            m_heldStart = last->begin();
            if (m_session->catalog()->unleveledCount() > 0)
                ui.inform(Catalog::levelsExhaustedText(), Catalog::errorCaption(), this);
            ui.message(u"Coded "_s + QString::number(qsizetype(rest.segments.size())) +
                           u" rest segments."_s,
                       u"Information"_s, Interaction::Icon::Information, Interaction::Ok, this);
        }
    }
    m_main.endPick();
    // Whatever the outcome, the held length is zeroed and the pane's selection is cleared, so no
    // earlier range stays held for a later Code pick.
    m_heldLength = 0;
    QTextCursor c = m_pane->textCursor();
    c.clearSelection();
    m_pane->setTextCursor(c);
    toFront();
    paintBars(false);
}

void CodingWindow::extraCode()
{
    // Holds the whole range of the selected segment and selects it. The pick then codes that same
    // range again with another node through codeHeldRange, and the existing segment is left as it
    // is.
    Segment *s = m_selectedSegment;
    if (!isCodingOpen() || !s)
        return;
    m_heldStart = s->begin();
    m_heldLength = s->end() - s->begin();
    selectSpan(m_heldStart, m_heldLength);
    requestPick(PickMode::ExtraCode, [this](Node *n) { codeHeldRange(n); });
    bringMainToFront();
}

void CodingWindow::changeCode()
{
    Segment *s = m_selectedSegment;
    if (!isCodingOpen() || !s)
        return;
    // These are read before uncode, since the segment is gone afterwards.
    const qint32 begin = s->begin();
    const qint32 length = s->end() - s->begin();
    const qint32 number = s->number();
    // The main segment stays; nothing is to be coded anew then. The memo stays under the old
    // number until the new segment takes it.
    if (!reportEdit(m_session->uncode(s, CodingSession::MemoRule::Keep)))
        return;
    // Set only after a successful uncode. For segment 12, the ChangeCode pick passes 12 to code,
    // and the kept memo moves to the new segment.
    m_changedNumber = number;
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
    // The removal may lower the deepest level, which can narrow the margin again.
    updateBarWidth();
    paintBars(false);
    m_heldStart = begin;
    m_heldLength = length;
    selectSpan(begin, length);
    requestPick(PickMode::ChangeCode, [this](Node *n) { codeHeldRange(n); });
    bringMainToFront();
}

void CodingWindow::removeSelectedSegment()
{
    Segment *s = m_selectedSegment;
    if (!isCodingOpen() || !s)
        return;
    Interaction &ui = m_main.interaction();
    // Asks, for example, "Theme : 10->25": the node name, then begin and end as catalog positions.
    const QString question = s->node()->name() + u" : "_s + QString::number(s->begin()) + u"->"_s +
                             QString::number(s->end());
    if (!ui.askYesNo(question, u"Remove segment"_s, this))
        return;
    // The main segment is refused before its memo or its colour is touched.
    if (s == m_session->catalog()->mainSegment()) {
        ui.inform(Catalog::mainSegmentText(), Catalog::errorCaption(), this);
        return;
    }
    const qint32 begin = s->begin();
    const qint32 count = codingwindow::shownLength(s);
    // The removed span is selected and its colour is reset to black before the session drops the
    // segment. Unlike deleteFromList, the memo is deleted here.
    selectSpan(begin, count);
    colourSpan(begin, count, Qt::black);
    if (!reportEdit(m_session->uncode(s, CodingSession::MemoRule::Delete)))
        return;
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
    updateBarWidth();
    paintBars(false);
}

void CodingWindow::deleteFromList()
{
    if (!isCodingOpen())
        return;
    // Makes the list's current row the selection first. When that row is already the selected
    // line, selectFromList changes nothing and the current selection is kept.
    selectFromList(m_list->currentIndex().row());
    if (Segment *s = m_selectedSegment) {
        const QString question = s->node()->name() + u" : "_s + QString::number(s->begin()) +
                                 u"->"_s + QString::number(s->end());
        if (m_main.interaction().askYesNo(question, u"Remove segment"_s, this) &&
            reportEdit(m_session->uncode(s, CodingSession::MemoRule::Keep))) {
            updateBarWidth();
            paintBars(false);
        }
    }
    // The selection is cleared even when the user says no.
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
}

void CodingWindow::paintAllSegments()
{
    if (!isCodingOpen())
        return;
    // The caret is kept as a document position. After the colouring it is put back, clamped to
    // characterCount() - 1, the last position a cursor may take.
    const int caret = m_pane->textCursor().position();
    QTextCursor batch(m_text->document());
    batch.beginEditBlock();
    // The walk starts at the main segment, so that segment is painted too, and it follows the
    // list's current order.
    for (Segment *s = m_session->catalog()->mainSegment(); s; s = s->next(m_listOrder))
        colourSpan(s->begin(), codingwindow::shownLength(s), nodeColor(s->node()));
    batch.endEditBlock();
    QTextCursor c(m_text->document());
    c.setPosition(std::min(caret, m_text->document()->characterCount() - 1));
    m_pane->setTextCursor(c);
    paintBars(false);
}

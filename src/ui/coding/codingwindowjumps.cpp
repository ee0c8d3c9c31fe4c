// The coding window's jumps from segment to segment and its text search.
#include "ui/coding/codingwindow.h"

#include "core/catalog/catalog.h"
#include "core/text/loadedtext.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindowparts.h"
#include "ui/coding/finddialog.h"
#include "ui/coding/segmentlistmodel.h"
#include "ui/shell/workbench.h"

#include <QListView>
#include <QTextCursor>
#include <QTextDocument>

using codingwindow::nodeColor;

void CodingWindow::jumpToSegment(bool forward, const Node *node)
{
    if (!isCodingOpen()) {
        m_main.endPick();
        return;
    }
    // Without the text pane's focus the jump starts from the segment of the list's caret
    // line. The window's own focus widget counts, so a pick in the main window finds it too.
    if (focusWidget() != m_pane) {
        // An index outside the list gives no segment, and the jump then starts from the pane's own
        // caret.
        if (const Segment *s = segmentAtListLine(m_list->currentIndex().row())) {
            QTextCursor c(m_text->document());
            c.setPosition(m_text->toDocument(s->begin()));
            m_pane->setTextCursor(c);
        }
    }
    // A null node lets jumpTarget take any segment.
    const Segment *found = m_session->jumpTarget(caretPosition(), forward, node);
    if (found) {
        const qint32 count = codingwindow::shownLength(found);
        selectSpan(found->begin(), count);
        colourSpan(found->begin(), count, nodeColor(found->node()));
        // After the segment is selected and recoloured, a bare cursor at its begin replaces the
        // selection, so the caret rests at the segment's start.
        QTextCursor c(m_text->document());
        c.setPosition(m_text->toDocument(found->begin()));
        m_pane->setTextCursor(c);
        scrollToPosition(found->begin());
        m_pane->setFocus();
        // Scrolling may have moved the visible lines, so they are read again before the bars are
        // painted.
        paintBars(true);
    }
    // The pick ends whether or not a segment was found.
    m_main.endPick();
    toFront();
}

void CodingWindow::jumpEqual(bool forward)
{
    if (m_selectedSegment)
        jumpToSegment(forward, m_selectedSegment->node());
}

void CodingWindow::findSpecified(bool forward)
{
    if (!isCodingOpen())
        return;
    requestPick(forward ? PickMode::FindNext : PickMode::FindPrevious,
                [this, forward](Node *n) { jumpToSegment(forward, n); });
    bringMainToFront();
}

void CodingWindow::searchText(bool fromCurrentPosition)
{
    if (!isCodingOpen())
        return;
    // A catalog position. findText starts from it and moves it on after each match.
    m_searchStart = fromCurrentPosition ? caretPosition() : 0;
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

bool CodingWindow::findText(const QString &text, bool matchCase, bool wholeWord)
{
    if (!isCodingOpen() || text.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor found =
        m_text->document()->find(text, m_text->toDocument(m_searchStart), flags);
    if (found.isNull())
        return false;
    const qint32 p = m_text->toCatalog(found.selectionStart());
    m_pane->setTextCursor(found);
    // The next search starts one past the match's start, not its end, so overlapping matches are
    // found: "aa" in "aaa" matches at 0 and then at 1. Without a match the start stays where it
    // was.
    m_searchStart = p + 1;
    scrollToPosition(p);
    m_pane->setFocus();
    return true;
}

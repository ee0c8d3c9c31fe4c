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
    if (!m_codingCatalog) {
        m_main.endPick();
        return;
    }
    // Without the text pane's focus the jump starts from the segment of the list's caret
    // line. The window's own focus widget counts, so a pick in the main window finds it too.
    if (focusWidget() != m_pane) {
        bool ok = false;
        const qint32 number = segmentNumberAtListLine(m_list->currentIndex().row(), &ok);
        if (const Segment *s = ok ? m_codingCatalog->findSegment(number) : nullptr) {
            QTextCursor c(m_text->document());
            c.setPosition(m_text->toDocument(s->begin()));
            m_pane->setTextCursor(c);
        }
    }
    const qint32 q = caretPosition();
    auto matches = [&](const Segment *s) {
        if (forward ? !(q < s->begin()) : !(s->begin() < q))
            return false;
        return !node || (s->node() && s->node()->name() == node->name());
    };
    const Segment *found = nullptr;
    if (forward) {
        for (const Segment *s = m_codingCatalog->mainSegment()->nextSegment(byBegin); s;
             s = s->nextSegment(byBegin))
            if (matches(s)) {
                found = s;
                break;
            }
    } else {
        for (const Segment *s = m_codingCatalog->lastSegment(); s; s = s->previousSegment(byBegin))
            if (matches(s)) {
                found = s;
                break;
            }
    }
    if (found) {
        const qint32 count = codingwindow::shownLength(found);
        selectSpan(found->begin(), count);
        colourSpan(found->begin(), count, nodeColor(found->node()));
        QTextCursor c(m_text->document());
        c.setPosition(m_text->toDocument(found->begin()));
        m_pane->setTextCursor(c);
        scrollToPosition(found->begin());
        m_pane->setFocus();
        paintBars(true);
    }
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
    if (!m_codingCatalog)
        return;
    requestPick(forward ? PickMode::FindNext : PickMode::FindPrevious,
                [this, forward](Node *n) { jumpToSegment(forward, n); });
    bringMainToFront();
}

void CodingWindow::searchText(bool fromCurrentPosition)
{
    if (!m_codingCatalog)
        return;
    m_searchStart = fromCurrentPosition ? caretPosition() : 0;
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

bool CodingWindow::findText(const QString &text, bool matchCase, bool wholeWord)
{
    if (!m_codingCatalog || text.isEmpty())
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
    m_searchStart = p + 1;
    scrollToPosition(p);
    m_pane->setFocus();
    return true;
}

// The coding window's codings: the held range coded, every uncoded stretch coded (the
// code-rest walk), segments removed, given an extra code or a new one, and all painted.
#include "ui/coding/codingwindow.h"

#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/nodes/nodetree.h"
#include "core/text/loadedtext.h"
#include "core/catalog/catalogsaver.h"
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

bool CodingWindow::refusedForCoding(const Node *node) const
{
    const ProjectSession &st = m_main.state();
    const Node *files = st.tree.filesNode();
    return !node || node == st.tree.topNode() || node->data.id == topNodeId ||
           (files && (node == files || node->isBelow(files)));
}

Segment *CodingWindow::addCoding(qint32 begin, qint32 end, Node *node)
{
    Interaction &ui = m_main.interaction();
    QString error;
    Segment *s = m_codingCatalog->addSegment(begin, end, node, &error);
    if (!s) {
        ui.inform(error, Catalog::errorCaption(), this);
        return nullptr;
    }
    m_saver->changed();
    // The segment stands; a count the variable tables could not take, or a memo left under its
    // number that could not be set aside, is said.
    if (!error.isEmpty())
        ui.inform(error, Catalog::errorCaption(), this);
    return s;
}

bool CodingWindow::removeCoding(Segment *segment)
{
    Interaction &ui = m_main.interaction();
    if (segment == m_codingCatalog->mainSegment()) {
        ui.inform(Catalog::mainSegmentText(), Catalog::errorCaption(), this);
        return false;
    }
    removeListLine(segment);
    if (segment == m_selectedSegment)
        m_selectedSegment = nullptr;
    QString error;
    if (!m_codingCatalog->removeSegment(segment, &error)) {
        ui.inform(error, Catalog::errorCaption(), this);
        return false;
    }
    m_saver->changed();
    if (!error.isEmpty())
        ui.inform(error, Catalog::errorCaption(), this);
    return true;
}

void CodingWindow::colourSpan(qint32 begin, qint32 count, const QColor &color)
{
    QTextCursor c(m_text->document());
    c.setPosition(m_text->toDocument(begin));
    c.setPosition(m_text->toDocument(begin + count), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(color);
    c.mergeCharFormat(f);
}

void CodingWindow::selectSpan(qint32 begin, qint32 count)
{
    if (!m_text)
        return;
    QTextCursor c(m_text->document());
    c.setPosition(m_text->toDocument(begin));
    c.setPosition(m_text->toDocument(begin + count), QTextCursor::KeepAnchor);
    m_pane->setTextCursor(c);
}

void CodingWindow::updateBarWidth()
{
    const int width = std::max(0, m_codingCatalog->maxLevel()) * 7 + 14;
    if (width == m_barWidth)
        return;
    m_barWidth = width;
    m_pane->setMarginWidth(width);
}

void CodingWindow::codeHeldRange(Node *node)
{
    ProjectSession &st = m_main.state();
    // The memo of a segment whose code is changed goes with its new segment.
    const qint32 changedNumber = m_main.pickMode() == PickMode::ChangeCode ? m_changedNumber : 0;
    m_changedNumber = 0;
    if (!m_codingCatalog) {
        m_main.endPick();
        return;
    }
    if (refusedForCoding(node)) {
        m_main.interaction().timedMessage(Catalog::topOrFileNodeText(), 5);
    } else if (Segment *s = addCoding(m_heldStart, m_heldStart + m_heldLength, node)) {
        m_selectedSegment = s;
        if (changedNumber > 0) {
            QString error;
            if (!moveSegmentMemo(st.projectFolder, m_fileId, changedNumber, s->number(), &error))
                m_main.interaction().inform(error, Catalog::errorCaption(), this);
        }
        if (m_codingCatalog->unleveledCount() > 0)
            m_main.interaction().inform(Catalog::levelsExhaustedText(), Catalog::errorCaption(),
                                        this);
        updateBarWidth();
        colourSpan(m_heldStart, m_heldLength, nodeColor(node));
        QTextCursor c(m_text->document());
        c.setPosition(m_text->toDocument(m_heldStart));
        m_pane->setTextCursor(c);
        addListLine(s);
        // A passive node's segments are passed over by the list and the bars.
        if (Segment::isDisregarded(node))
            showNotice(u"Coded with %1, a %2 node: its segments are stored but not shown"_s.arg(
                node->name(), isInTrash(node) ? u"Trash"_s : u"passive"_s));
    }
    m_main.endPick();
    toFront();
    paintBars(false);
}

void CodingWindow::codeAllNotCoded()
{
    if (!m_codingCatalog)
        return;
    requestPick(PickMode::CodeRest, [this](Node *n) { codeRest(n); });
    bringMainToFront();
}

void CodingWindow::codeRest(Node *node)
{
    Interaction &ui = m_main.interaction();
    if (!m_codingCatalog) {
        m_main.endPick();
        return;
    }
    if (refusedForCoding(node)) {
        // Said once: no stretch can be coded with this node.
        ui.timedMessage(Catalog::topOrFileNodeText(), 5);
    } else {
        const qint32 textEnd = m_codingCatalog->mainSegment()->end();
        const QColor color = nodeColor(node);
        qint32 a = 0;
        int count = 0;
        // One edit of the document for all the colouring: the text is laid out once.
        QTextCursor batch(m_text->document());
        batch.beginEditBlock();
        Segment *s = m_codingCatalog->mainSegment()->nextSegment(byBegin);
        for (;;) {
            if (s && a >= s->begin()) {
                a = std::max(a, s->end() + 1);
            } else {
                const qint32 b = s ? s->begin() - 1 : textEnd;
                if (b > a) {
                    m_heldStart = a;
                    m_heldLength = b - a;
                    Segment *added = addCoding(a, b, node);
                    if (!added)
                        break;
                    m_selectedSegment = added;
                    colourSpan(a, b - a, color);
                    ++count;
                }
                a = s ? s->end() + 1 : 0;
            }
            if (!s)
                break;
            s = s->nextSegment(byBegin);
        }
        batch.endEditBlock();
        if (count > 0) {
            if (m_codingCatalog->unleveledCount() > 0)
                ui.inform(Catalog::levelsExhaustedText(), Catalog::errorCaption(), this);
            updateBarWidth();
            rebuildList();
            ui.message(u"Coded "_s + QString::number(count) + u" rest segments."_s,
                       u"Information"_s, Interaction::Icon::Information, Interaction::Ok, this);
        }
    }
    m_main.endPick();
    m_heldLength = 0;
    QTextCursor c = m_pane->textCursor();
    c.clearSelection();
    m_pane->setTextCursor(c);
    toFront();
    paintBars(false);
}

void CodingWindow::extraCode()
{
    Segment *s = m_selectedSegment;
    if (!m_codingCatalog || !s)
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
    if (!m_codingCatalog || !s)
        return;
    const qint32 begin = s->begin();
    const qint32 length = s->end() - s->begin();
    const qint32 number = s->number();
    // The main segment stays; nothing is to be coded anew then.
    if (!removeCoding(s))
        return;
    m_changedNumber = number;
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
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
    if (!m_codingCatalog || !s)
        return;
    Interaction &ui = m_main.interaction();
    const QString question = s->node()->name() + u" : "_s + QString::number(s->begin()) + u"->"_s +
                             QString::number(s->end());
    if (!ui.askYesNo(question, u"Remove segment"_s, this))
        return;
    // The main segment is refused before its memo or its colour is touched.
    if (s == m_codingCatalog->mainSegment()) {
        ui.inform(Catalog::mainSegmentText(), Catalog::errorCaption(), this);
        return;
    }
    QString error;
    if (!deleteSegmentMemo(m_main.state().projectFolder, m_fileId, s->number(), &error))
        ui.inform(error, Catalog::errorCaption(), this);
    const qint32 begin = s->begin();
    const qint32 count = codingwindow::shownLength(s);
    selectSpan(begin, count);
    colourSpan(begin, count, Qt::black);
    if (!removeCoding(s))
        return;
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
    updateBarWidth();
    paintBars(false);
}

void CodingWindow::deleteFromList()
{
    if (!m_codingCatalog)
        return;
    selectFromList(m_list->currentIndex().row());
    if (Segment *s = m_selectedSegment) {
        const QString question = s->node()->name() + u" : "_s + QString::number(s->begin()) +
                                 u"->"_s + QString::number(s->end());
        if (m_main.interaction().askYesNo(question, u"Remove segment"_s, this) && removeCoding(s)) {
            updateBarWidth();
            paintBars(false);
        }
    }
    m_selectedSegment = nullptr;
    m_selectedListLine = -1;
}

void CodingWindow::paintAllSegments()
{
    if (!m_codingCatalog)
        return;
    const int caret = m_pane->textCursor().position();
    QTextCursor batch(m_text->document());
    batch.beginEditBlock();
    for (Segment *s = m_codingCatalog->mainSegment(); s; s = s->next(m_listOrder))
        colourSpan(s->begin(), codingwindow::shownLength(s), nodeColor(s->node()));
    batch.endEditBlock();
    QTextCursor c(m_text->document());
    c.setPosition(std::min(caret, m_text->document()->characterCount() - 1));
    m_pane->setTextCursor(c);
    paintBars(false);
}

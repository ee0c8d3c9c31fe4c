/*
 * Applies user edits to the project's node tree. Most edits come as a pair: a Refusal method that
 * returns an empty string when the edit may go ahead, or the reason it may not, and the edit
 * itself, which checks that refusal again and does nothing when it is not empty. Changes go
 * through NodeTree so views are signalled, and each edit that goes ahead sets the modified mark.
 * Deleting takes two steps: a node outside the Trash moves into it, and one already in it is
 * purged. During a purge the destroy handler also deletes the node's table files and collects
 * failures for takeDeletionProblems.
 */
#include "core/nodes/treeeditor.h"

#include "core/nodes/nodetree.h"
#include "core/platform/codepage.h"
#include "core/platform/dbase/dbftable.h"
#include "core/project/projectsession.h"

#include <QCollator>
#include <QLocale>

#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString nodeLabel(const Node *n)
{
    return u"node "_s + QString::number(n->data.id) + u" (\""_s + n->name() + u"\")"_s;
}

} // namespace

TreeEditor::TreeEditor(ProjectSession &state) : m_state(state), m_tree(state.tree)
{
    // The lambda captures this, and its context object is the tree, which can outlive the editor,
    // so the connection is kept and cut in the destructor.
    m_deletion = QObject::connect(&m_tree, &NodeTree::nodeAboutToBeDestroyed, &m_tree,
                                  [this](Node *n) { nodeAboutToBeDestroyed(n); });
}

TreeEditor::~TreeEditor()
{
    QObject::disconnect(m_deletion);
}

QString TreeEditor::defaultName() const
{
    // The name uses the identifier that addNode takes next: next id 42 gives "Id42".
    return u"Id"_s + QString::number(m_tree.nextNodeId());
}

QString TreeEditor::typedName(const QString &typed)
{
    QString name = typed;
    // CR LF is replaced first so it becomes one space, not two. Then leading spaces are cut, so "
    // a\r\nb" gives "a b". Trailing spaces stay.
    name.replace(u"\r\n"_s, u" "_s);
    name.replace(u'\r', u' ');
    name.replace(u'\n', u' ');
    qsizetype lead = 0;
    while (lead < name.size() && name.at(lead) == u' ')
        ++lead;
    return name.mid(lead);
}

QString TreeEditor::nameProblem(const QString &name)
{
    // The node file stores one node per line, so a name with a line break cannot be written.
    if (name.contains(u'\n') || name.contains(u'\r'))
        return u"a node name cannot hold a line break"_s;
    if (name.size() > maxNameLength) {
        return u"a node name has at most "_s + QString::number(maxNameLength) +
               u" characters; this one has "_s + QString::number(name.size());
    }
    return {};
}

bool TreeEditor::isFilesNode(const Node *n) const
{
    return n && n == m_tree.filesNode();
}

bool TreeEditor::isBelowFilesNode(const Node *n) const
{
    const Node *files = m_tree.filesNode();
    return n && files && n->isBelow(files);
}

QString TreeEditor::addRefusal(const Node *s, Place place) const
{
    if (!s)
        return u"no node is selected"_s;
    // takeNextNodeId increments after handing out the identifier, so the largest qint32 is never
    // handed out and the counter never passes it.
    if (m_tree.nextNodeId() >= std::numeric_limits<qint32>::max())
        return u"no node identifier is left for a new node"_s;
    if (s == m_tree.topNode()) {
        return place == Place::Side
                   ? u"Do not add a side node to the top node"_s
                   : u"Do not add a sub node to the top node: add a side node to a node of "
                     u"level 1"_s;
    }
    // A side node next to the files node is allowed. A sub node of the files node, or any node
    // below it, is refused.
    if (isBelowFilesNode(s) || (place == Place::Sub && isFilesNode(s))) {
        return u"the children of the files node are the project's text files; no node is "
               u"added there"_s;
    }
    return {};
}

QString TreeEditor::tableNameProblem(const Node *parent, const QString &name)
{
    // Only a parent with a positive state and the nsValues bit has a variable table; under any
    // other parent every name passes. The check goes one UTF-16 unit at a time, and a lone
    // surrogate half is shown as U+FFFD.
    if (!parent || !(parent->state() > 0 && (parent->state() & nsValues)))
        return {};
    for (const QChar ch : name) {
        if (cp1252::fromUnicode(ch.unicode()) < 0) {
            return u"the name holds the character \""_s +
                   (ch.isSurrogate() ? u"\uFFFD"_s : QString(ch)) + u"\" (U+"_s +
                   QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0') +
                   u"), which the variable table of \""_s + parent->name() +
                   u"\" cannot store (it keeps names in Windows code page 1252)"_s;
        }
    }
    return {};
}

QString TreeEditor::addNameRefusal(const Node *s, Place place, const QString &name) const
{
    if (const QString refusal = addRefusal(s, place); !refusal.isEmpty())
        return refusal;
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        return problem;
    // The table checked is that of the new node's parent: s itself for a sub node, s's parent for
    // a side node.
    return tableNameProblem(place == Place::Sub ? s : s->parent(), name);
}

Node *TreeEditor::addNode(Node *s, Place place, const QString &name, quint32 color)
{
    // Only addRefusal is checked here; the name checks of addNameRefusal are not repeated.
    if (!addRefusal(s, place).isEmpty())
        return nullptr;
    Node *parent = place == Place::Sub ? s : s->parent();
    int row = -1;
    // A new node of level 1 goes before the Trash, which stays the top node's last child.
    if (Node *trash = m_tree.trashNode(); trash && trash->parent() == parent)
        row = trash->row();
    // The identifier is taken only after the refusal check, so a refused add uses none.
    const qint32 id = m_tree.takeNextNodeId();
    Node *n = m_tree.insertNode(parent, row, std::make_unique<Node>(name, 0, id, 0, color));
    m_tree.setTreeModified(true);
    return n;
}

QString TreeEditor::renameRefusal(const Node *s, const QString &name) const
{
    if (!s)
        return u"no node is selected"_s;
    if (isBelowFilesNode(s))
        return u"the name of a text-file node is its file's path and is not edited"_s;
    if (name.isEmpty())
        return u"the new name is empty"_s;
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        return problem;
    return tableNameProblem(s->parent(), name);
}

void TreeEditor::rename(Node *s, const QString &name)
{
    if (s && !name.isEmpty() && !isBelowFilesNode(s))
        m_tree.setName(s, name);
    m_tree.setTreeModified(true);
}

void TreeEditor::setColor(Node *s, ColorScope scope, quint32 color)
{
    switch (scope) {
    case ColorScope::This:
        m_tree.setColor(s, color);
        break;
    case ColorScope::ThisAndBelow:
        // ThisAndBelow colours s and all its descendants. Below colours each child's subtree and
        // leaves s as it was.
        s->forEach([&](Node *n) { m_tree.setColor(n, color); });
        break;
    case ColorScope::Below:
        for (const auto &c : s->children())
            c->forEach([&](Node *n) { m_tree.setColor(n, color); });
        break;
    }
    m_tree.setTreeModified(true);
}

void TreeEditor::pacify(Node *s)
{
    // Only the passive bit is set; activate clears only that bit, and the Trash and values bits
    // stay.
    m_tree.setState(s, s->state() | nsPassive);
    m_tree.setTreeModified(true);
}

void TreeEditor::activate(Node *s)
{
    m_tree.setState(s, s->state() & ~nsPassive);
    m_tree.setTreeModified(true);
}

QString TreeEditor::sortRefusal(const Node *s) const
{
    if (!s)
        return u"no node is selected"_s;
    if (s == m_tree.topNode())
        return u"the children of the top node are not sorted"_s;
    return {};
}

bool TreeEditor::sortSubTree(Node *s, const QCollator &collator)
{
    if (!sortRefusal(s).isEmpty())
        return false;
    m_tree.sortChildren(s, [&collator](const Node *a, const Node *b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
    m_tree.setTreeModified(true);
    return true;
}

QCollator TreeEditor::sortCollator()
{
    QLocale locale;
    // Under the C locale the collator uses English (United States) rules instead.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator c(locale);
    // With numeric mode off, "Id10" sorts before "Id9", because '1' comes before '9'.
    c.setCaseSensitivity(Qt::CaseSensitive);
    c.setNumericMode(false);
    c.setIgnorePunctuation(false);
    return c;
}

QString TreeEditor::dropRefusal(const Node *dragged, const Node *target) const
{
    if (!dragged)
        return u"no node is dragged"_s;
    if (!target)
        return u"there is no node to drop on"_s;
    if (isFilesNode(dragged) || isBelowFilesNode(dragged))
        return u"the files node and its text files are not moved"_s;
    if (dragged->state() & nsTrash)
        return u"the Trash node is not moved"_s;
    if (target->state() & nsTrash)
        return u"nothing is dropped onto the Trash node"_s;
    if (isFilesNode(target) || isBelowFilesNode(target))
        return u"nothing is dropped onto the files node or its text files"_s;
    // Where the node lands depends on the drop place; either parent's table must hold its name.
    if (const QString problem = tableNameProblem(target, dragged->name()); !problem.isEmpty())
        return problem;
    // When target and dragged share a parent, a side drop leaves the node under that same parent,
    // so a problem with that parent's table does not block the drop.
    if (const QString problem = tableNameProblem(target->parent(), dragged->name());
        !problem.isEmpty() && target->parent() != dragged->parent())
        return problem;
    return {};
}

bool TreeEditor::isOwnSubtree(const Node *dragged, const Node *target, DropPlace place)
{
    if (dragged == target)
        return true;
    // Finds the new parent the way dropNode does: for a drop Into, or onto the top node, it is
    // target; otherwise it is target's parent.
    const Node *newParent =
        (place == DropPlace::Into || !target->parent()) ? target : target->parent();
    return newParent == dragged || newParent->isBelow(dragged);
}

bool TreeEditor::dropNode(Node *dragged, Node *target, DropPlace place)
{
    if (!dropRefusal(dragged, target).isEmpty())
        return false;
    Node *top = m_tree.topNode();
    if (target == top)
        place = DropPlace::Into;
    if (!isOwnSubtree(dragged, target, place)) {
        // A drop into the node's own subtree skips the move but still returns true and still moves
        // the Trash back.
        if (place == DropPlace::Into)
            m_tree.moveNode(dragged, target, -1);
        else
            m_tree.moveNode(dragged, target->parent(), target->row());
    }
    if (Node *trash = m_tree.trashNode(); trash && trash->parent() == top)
        m_tree.moveNode(trash, top, -1);
    m_tree.setTreeModified(true);
    m_state.reindexPending = true;
    return true;
}

QString TreeEditor::deleteRefusal(const Node *s, bool lower) const
{
    if (!s)
        return u"no node is selected"_s;
    if (s == m_tree.topNode())
        return u"the top node is not deleted"_s;
    if (isFilesNode(s))
        return u"the files node is not deleted"_s;
    if (!lower && isBelowFilesNode(s))
        return u"text files leave the project through Edit > File > Names > Remove"_s;
    if (!lower && (s->state() & nsTrash))
        return u"the Trash node itself stays; \"all lower nodes\" empties it"_s;
    // A Trash node would be made when s lies outside the Trash, no Trash exists, and something
    // would move into it. With lower set and no children nothing moves, so none is needed. Making
    // one takes an identifier.
    const bool needsTrash = !isInTrash(s) && !m_tree.trashNode() && (!lower || s->hasChildren());
    if (needsTrash && m_tree.nextNodeId() >= std::numeric_limits<qint32>::max())
        return u"no node identifier is left for the Trash node"_s;
    return {};
}

TreeEditor::DeleteStep TreeEditor::deleteStep(const Node *s, bool lower) const
{
    if (!deleteRefusal(s, lower).isEmpty())
        return DeleteStep::None;
    // A node already in the Trash is purged; any other node goes to the Trash.
    return isInTrash(s) ? DeleteStep::Purge : DeleteStep::ToTrash;
}

Node *TreeEditor::trashNode()
{
    if (Node *trash = m_tree.trashNode())
        return trash;
    Node *top = m_tree.topNode();
    // Made on demand as the top node's last child, with the nsTrash state and a fresh identifier.
    Node *trash = m_tree.appendChild(top, u"\u00feTrash"_s, nsTrash, m_tree.takeNextNodeId(), 0, 0);
    m_tree.setTrashNode(trash);
    return trash;
}

void TreeEditor::moveToTrash(Node *s, bool lower)
{
    if (deleteStep(s, lower) != DeleteStep::ToTrash)
        return;
    if (!lower) {
        m_tree.moveNode(s, trashNode(), -1);
    } else if (s->hasChildren()) {
        Node *trash = trashNode();
        // moveNode erases from s's child vector, so the children are listed first. They go to the
        // end of the Trash in their old order.
        std::vector<Node *> children;
        for (const auto &c : s->children())
            children.push_back(c.get());
        for (Node *c : children)
            m_tree.moveNode(c, trash, -1);
    }
    m_tree.setTreeModified(true);
}

void TreeEditor::purge(Node *s, bool lower)
{
    if (deleteStep(s, lower) != DeleteStep::Purge)
        return;
    // Only removals inside this window delete table files in nodeAboutToBeDestroyed; other
    // removals only close the tables.
    m_state.deletingNodes = true;
    if (lower) {
        while (s->hasChildren())
            m_tree.removeNode(s->child(s->childCount() - 1));
    } else {
        m_tree.removeNode(s);
    }
    m_state.deletingNodes = false;
    m_tree.setTreeModified(true);
    m_state.reindexPending = true;
}

QStringList TreeEditor::takeDeletionProblems()
{
    // Hands over the collected messages and leaves the list empty.
    return std::exchange(m_problems, {});
}

void TreeEditor::nodeAboutToBeDestroyed(Node *n)
{
    // Only a node with a positive state and the nsValues bit has a variable table.
    if (n->state() <= 0 || !(n->state() & nsValues))
        return;
    // The table is closed before its files can go.
    n->data.varTable.reset();
    // Clearing this keeps the session from pointing at a node that is about to be freed.
    if (m_state.currentVarNode == n)
        m_state.currentVarNode = nullptr;
    // Table files are deleted only during a purge and while a project is open.
    if (!m_state.deletingNodes || !m_state.hasProject())
        return;
    const QString path = m_state.paths().tableFile(n->data.id);
    QString error;
    // A table that cannot be removed does not stop the deletion; the message waits in m_problems.
    if (!DbfTable::remove(path, &error)) {
        m_problems << error + u" The table belonged to the deleted "_s + nodeLabel(n) + u'.';
    }
}

/*
 * Implements the node tree's edits, its cached pre-order index and the free functions that walk
 * upward through parent links. Each edit that changes where nodes sit (insert, remove, move, sort,
 * reset) emits its before-signal, changes the owning child vectors, calls shapeChanged to mark the
 * index stale, then emits its after-signal. treeOrder, nodesInOrder and findNodeById share one
 * index, rebuilt by a single walk on the first query after a shape change. Name, state, colour and
 * flags edits leave the index valid and emit only nodeChanged.
 */
#include "core/nodes/nodetree.h"

#include <algorithm>

NodeTree::NodeTree(QObject *parent) : QObject(parent) {}

NodeTree::~NodeTree() = default;

void NodeTree::clear()
{
    // The next free identifier is passed through unchanged, so clearing never lets an identifier
    // handed out earlier be handed out again.
    reset(nullptr, nullptr, m_nextNodeId);
}

void NodeTree::reset(std::unique_ptr<Node> top, Node *trash, qint32 nextId)
{
    Q_EMIT aboutToReset();
    // The old tree stays alive until the new one is in place and the index is marked stale. It is
    // destroyed between aboutToReset and resetDone.
    std::unique_ptr<Node> old = std::move(m_top);
    m_top = std::move(top);
    m_trash = trash;
    m_nextNodeId = nextId;
    m_readProblem = false;
    shapeChanged();
    old.reset();
    Q_EMIT resetDone();
}

void NodeTree::adopt(Node *parent, std::unique_ptr<Node> child)
{
    // Calls neither shapeChanged nor any signal, so it is only for a tree not yet installed; reset
    // marks the index stale when the tree is installed.
    child->m_parent = parent;
    parent->m_children.push_back(std::move(child));
}

Node *NodeTree::insertNode(Node *parent, int row, std::unique_ptr<Node> node)
{
    Q_ASSERT(parent && node);
    if (row < 0 || row > parent->childCount())
        row = parent->childCount();
    Q_EMIT nodeAboutToBeInserted(parent, row);
    Node *raw = node.get();
    raw->m_parent = parent;
    parent->m_children.insert(parent->m_children.begin() + row, std::move(node));
    shapeChanged();
    Q_EMIT nodeInserted(raw);
    return raw;
}

Node *NodeTree::appendChild(Node *parent, const QString &name, int state, qint32 id, qint32 flags,
                            quint32 color)
{
    return insertNode(parent, -1, std::make_unique<Node>(name, state, id, flags, color));
}

void NodeTree::destroySubtree(Node *node)
{
    // Pre-order backwards: every node comes after everything below it.
    std::vector<Node *> order;
    node->forEach([&order](Node *n) { order.push_back(n); });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Q_EMIT nodeAboutToBeDestroyed(*it);
        // The Trash can lie inside the removed subtree, so its pointer is dropped here, before the
        // node is freed.
        if (*it == m_trash)
            m_trash = nullptr;
    }
}

void NodeTree::removeNode(Node *node)
{
    Q_ASSERT(node);
    // Every destruction signal fires first, while each node still exists in its place.
    destroySubtree(node);
    if (node == m_top.get()) {
        // Removing the top node goes through clear, so listeners get aboutToReset and resetDone
        // rather than the remove signals.
        clear();
        return;
    }
    Node *parent = node->m_parent;
    const int row = node->row();
    Q_EMIT nodeAboutToBeRemoved(node);
    std::unique_ptr<Node> owned = std::move(parent->m_children[size_t(row)]);
    // The node is out of its parent's vector and the index is stale before owned.reset frees the
    // subtree, and nodeRemoved reports the old parent and row.
    parent->m_children.erase(parent->m_children.begin() + row);
    shapeChanged();
    owned.reset();
    Q_EMIT nodeRemoved(parent, row);
}

bool NodeTree::moveNode(Node *node, Node *newParent, int row)
{
    Q_ASSERT(node && newParent && node->m_parent);
    // Moving a node under itself or under one of its descendants would cut the subtree off from
    // the top node.
    if (newParent == node || newParent->isBelow(node))
        return false;
    if (row < 0 || row > newParent->childCount())
        row = newParent->childCount();
    Node *oldParent = node->m_parent;
    const int oldRow = node->row();
    // Row counts positions before the move: with the node at row 2, both 2 and 3 mean the place it
    // already has.
    if (oldParent == newParent && (row == oldRow || row == oldRow + 1))
        return true; // already there
    Q_EMIT nodeAboutToBeMoved(node, newParent, row);
    std::unique_ptr<Node> owned = std::move(oldParent->m_children[size_t(oldRow)]);
    oldParent->m_children.erase(oldParent->m_children.begin() + oldRow);
    if (oldParent == newParent && oldRow < row)
        --row;
    owned->m_parent = newParent;
    newParent->m_children.insert(newParent->m_children.begin() + row, std::move(owned));
    shapeChanged();
    Q_EMIT nodeMoved(node);
    return true;
}

void NodeTree::sortChildren(Node *parent,
                            const std::function<bool(const Node *, const Node *)> &lessThan)
{
    Q_EMIT childrenAboutToBeReordered(parent);
    std::stable_sort(parent->m_children.begin(), parent->m_children.end(),
                     [&](const std::unique_ptr<Node> &a, const std::unique_ptr<Node> &b) {
                         return lessThan(a.get(), b.get());
                     });
    shapeChanged();
    Q_EMIT childrenReordered(parent);
}

void NodeTree::setName(Node *node, const QString &name)
{
    // These setters leave the index valid because it holds only positions and identifiers.
    node->m_name = name;
    Q_EMIT nodeChanged(node);
}

void NodeTree::setState(Node *node, int state)
{
    node->m_state = state;
    Q_EMIT nodeChanged(node);
}

void NodeTree::setColor(Node *node, quint32 color)
{
    node->data.color = color;
    Q_EMIT nodeChanged(node);
}

void NodeTree::setFlags(Node *node, qint32 flags)
{
    node->data.flags = flags;
    Q_EMIT nodeChanged(node);
}

void NodeTree::shapeChanged()
{
    m_indexValid = false;
}

void NodeTree::rebuildIndex() const
{
    m_byId.clear();
    m_order.clear();
    if (m_top) {
        m_top->forEach([this](Node *n) {
            // Each node keeps its own position so treeOrder can read it without a search.
            n->m_order = int(m_order.size());
            m_order.push_back(n);
            // The first node in tree order keeps an identifier that a damaged file repeats.
            if (!m_byId.contains(n->data.id))
                m_byId.insert(n->data.id, n);
        });
    }
    m_indexValid = true;
}

int NodeTree::treeOrder(const Node *node) const
{
    // The index members are mutable, so const queries can rebuild it.
    if (!m_indexValid)
        rebuildIndex();
    return node->m_order;
}

std::vector<Node *> NodeTree::nodesInOrder() const
{
    if (!m_indexValid)
        rebuildIndex();
    return m_order;
}

Node *NodeTree::findNodeById(qint32 id) const
{
    if (!m_indexValid)
        rebuildIndex();
    return m_byId.value(id, nullptr);
}

void NodeTree::resetNodeCounters()
{
    if (!m_top)
        return;
    m_top->forEach([](Node *n) {
        n->data.segCount = 0;
        n->data.segLength = 0;
        n->data.spareCount = 0;
    });
}

QString nodePath(const Node *node)
{
    QStringList names;
    // Prepending while walking up puts the top node first: Anger under Emotions under Alpha gives
    // Alpha\Emotions\Anger.
    for (const Node *n = node; n; n = n->parent())
        names.prepend(n->name());
    return names.join(u'\\');
}

int nodeStatusDepth(const Node *node)
{
    int d = 1;
    // The level-1 test comes after the state tests, so a level-1 node's own state still counts.
    // Trace: node state 0 at level 2, parent state 5 at level 1 gives -2.
    for (const Node *n = node; n; n = n->parent(), ++d) {
        const int s = n->state();
        if (s == 1 || s == 5)
            return -d;
        if (s == 2 || s == 3)
            return d;
        if (n->parent() && !n->parent()->parent())
            return 0; // a level-1 node
    }
    return 0;
}

bool isInTrash(const Node *node)
{
    for (const Node *n = node; n; n = n->parent()) {
        // Level 1 means the parent exists and has no parent itself.
        if (n->parent() && !n->parent()->parent() && (n->state() & nsTrash))
            return true;
    }
    return false;
}

Node *findChildByName(const Node *parent, const QString &name)
{
    if (!parent)
        return nullptr;
    for (const auto &c : parent->children()) {
        if (c->name() == name)
            return c.get();
    }
    return nullptr;
}

#pragma once

#include "core/nodes/node.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

// The project's one node tree, with the tree state kept beside it: the Trash node, the next
// free identifier and the modified mark. Every change goes through this class, which tells the
// views before and after (the tree model turns the signals into its own begin/end calls).
class NodeTree final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NodeTree)

public:
    explicit NodeTree(QObject *parent = nullptr);
    ~NodeTree() override;

    Node *topNode() const { return m_top.get(); }
    Node *trashNode() const { return m_trash; }
    void setTrashNode(Node *n) { m_trash = n; }
    qint32 nextNodeId() const { return m_nextNodeId; }
    void setNextNodeId(qint32 id) { m_nextNodeId = id; }
    // Hands out the next free identifier; identifiers only grow and are never reused.
    qint32 takeNextNodeId() { return m_nextNodeId++; }
    bool treeModified() const { return m_modified; }
    // Setting the mark says so (markedModified), for a writer that keeps the file close behind.
    void setTreeModified(bool on)
    {
        m_modified = on;
        if (on)
            Q_EMIT markedModified();
    }
    bool isEmpty() const { return !m_top; }
    // Set when the node file was read with a problem: it is kept beside itself before the next
    // write over it.
    bool readProblem() const { return m_readProblem; }
    void setReadProblem(bool on) { m_readProblem = on; }

    // Empties the tree (each node's data goes with it); clears the Trash node.
    void clear();
    // Makes child the last child of parent, for building a tree that is not shown yet (no
    // signals fire).
    static void adopt(Node *parent, std::unique_ptr<Node> child);
    // Replaces the whole tree by top (which may be null), with its Trash node and next id.
    void reset(std::unique_ptr<Node> top, Node *trash, qint32 nextId);

    // Inserts node as child number row of parent (row -1 or past the end: last).
    Node *insertNode(Node *parent, int row, std::unique_ptr<Node> node);
    Node *appendChild(Node *parent, const QString &name, int state, qint32 id, qint32 flags,
                      quint32 color);
    // Destroys node and everything below it. nodeAboutToBeDestroyed fires for each of them,
    // deepest first, before any is gone.
    void removeNode(Node *node);
    // Moves node to newParent before the child now at row (row -1 or past the end: last).
    // Refused (false) when newParent is node itself or lies below it.
    bool moveNode(Node *node, Node *newParent, int row);
    // Reorders parent's children by lessThan (a stable sort).
    void sortChildren(Node *parent,
                      const std::function<bool(const Node *, const Node *)> &lessThan);

    void setName(Node *node, const QString &name);
    void setState(Node *node, int state);
    void setColor(Node *node, quint32 color);
    void setFlags(Node *node, qint32 flags);

    // Position of node in a pre-order walk of the tree (the top node 0). Computed once per
    // change of the tree's shape, not per call.
    int treeOrder(const Node *node) const;
    // Every node in pre-order.
    std::vector<Node *> nodesInOrder() const;

    // The first node in tree order with this identifier, or null.
    Node *findNodeById(qint32 id) const;
    // The files node (identifier 1), or null.
    Node *filesNode() const { return findNodeById(filesNodeId); }
    // Sets the three work counters of every node to 0.
    void resetNodeCounters();

Q_SIGNALS:
    // Fired around clear() and reset(): every node reference is void afterwards.
    void aboutToReset();
    void resetDone();
    // Fired before node becomes child number row of parent, and after.
    void nodeAboutToBeInserted(Node *parent, int row);
    void nodeInserted(Node *node);
    // Fired before node (with its subtree) leaves its parent, and after.
    void nodeAboutToBeRemoved(Node *node);
    void nodeRemoved(Node *parent, int row);
    // Fired for each node of a removed subtree just before it is destroyed.
    void nodeAboutToBeDestroyed(Node *node);
    // Fired before node moves to newParent before child number row (counted before the
    // move), and after.
    void nodeAboutToBeMoved(Node *node, Node *newParent, int row);
    void nodeMoved(Node *node);
    void childrenAboutToBeReordered(Node *parent);
    void childrenReordered(Node *parent);
    // Fired after a node's name, state, colour or flags changed.
    void nodeChanged(Node *node);
    // Fired whenever the modified mark is set: the tree has a change the node file lacks.
    void markedModified();

private:
    void shapeChanged();
    void rebuildIndex() const;
    void destroySubtree(Node *node);

    std::unique_ptr<Node> m_top;
    Node *m_trash = nullptr;
    qint32 m_nextNodeId = 0;
    bool m_modified = false;
    bool m_readProblem = false;
    mutable bool m_indexValid = false;
    mutable QHash<qint32, Node *> m_byId;
    mutable std::vector<Node *> m_order;
};

// The names of node's ancestors from the top node down and its own, joined by backslashes
// (Alpha\Emotions\Anger). The backslash is part of the report format, not a file path.
QString nodePath(const Node *node);

// Walks from node towards the top: with d = 1 at the node and one more per step up, a node with
// state exactly 1 or 5 gives -d, exactly 2 or 3 gives +d; a level-1 node otherwise gives 0.
// Negative: passive or below a passive node; positive: the Trash or below it; 0: neither.
int nodeStatusDepth(const Node *node);

// True when node or an ancestor is a level-1 node with the Trash bit.
bool isInTrash(const Node *node);

// The first child of parent whose name equals name exactly (case-sensitive), or null.
Node *findChildByName(const Node *parent, const QString &name);

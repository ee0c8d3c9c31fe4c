/*
 * Exposes a NodeTree to Qt item views as a one-column tree whose single top-level row is the
 * tree's top node, each index carrying its Node pointer. The constructor turns the tree's paired
 * signals for reset, insert, remove, move, reorder and change into the matching begin and end
 * model calls. The tree must emit each "about to" signal before it changes and the matching "done"
 * signal after. While a reset runs, m_resetting makes index, indexOf and rowCount give nothing. A
 * reorder keeps persistent indexes on their nodes through m_sortPersistent and m_sortNodes, filled
 * in the first signal and used in the second.
 */
#include "nodes/nodetreemodel.h"

#include "nodes/nodetree.h"
#include "nodes/stateimages.h"
#include "platform/wincolor.h"

NodeTreeModel::NodeTreeModel(NodeTree &tree, QObject *parent)
    : QAbstractItemModel(parent), m_tree(tree)
{
    connect(&tree, &NodeTree::aboutToReset, this, [this] {
        // The flag stays set until after endResetModel, so no index into the old tree is made
        // while the reset runs.
        m_resetting = true;
        beginResetModel();
    });
    connect(&tree, &NodeTree::resetDone, this, [this] {
        endResetModel();
        m_resetting = false;
    });
    connect(&tree, &NodeTree::nodeAboutToBeInserted, this, [this](Node *parent, int row) {
        // A null parent gives the invisible root, so a top node can be inserted as well.
        beginInsertRows(indexOf(parent), row, row);
    });
    connect(&tree, &NodeTree::nodeInserted, this, [this] { endInsertRows(); });
    connect(&tree, &NodeTree::nodeAboutToBeRemoved, this, [this](Node *node) {
        // The node's row is read now, while it is still in its parent.
        beginRemoveRows(indexOf(node->parent()), node->row(), node->row());
    });
    connect(&tree, &NodeTree::nodeRemoved, this, [this] { endRemoveRows(); });
    connect(&tree, &NodeTree::nodeAboutToBeMoved, this,
            [this](Node *node, Node *newParent, int row) {
                // Both the old and the new position are read before the tree moves the node.
                beginMoveRows(indexOf(node->parent()), node->row(), node->row(),
                              indexOf(newParent), row);
            });
    connect(&tree, &NodeTree::nodeMoved, this, [this] { endMoveRows(); });
    connect(&tree, &NodeTree::childrenAboutToBeReordered, this, [this](Node *parent) {
        Q_EMIT layoutAboutToBeChanged({QPersistentModelIndex(indexOf(parent))},
                                      QAbstractItemModel::VerticalSortHint);
        // Persistent indexes (the selection, expanded rows) follow their nodes.
        m_sortPersistent = persistentIndexList();
        m_sortNodes.clear();
        for (const QModelIndex &i : std::as_const(m_sortPersistent))
            m_sortNodes.push_back(nodeAt(i));
    });
    connect(&tree, &NodeTree::childrenReordered, this, [this](Node *parent) {
        QModelIndexList to;
        // Each persistent index is rebuilt from its node's new row and its old column; one without
        // a node becomes invalid. A selected child at row 0 that sorts to row 2 stays selected at
        // row 2.
        for (size_t i = 0; i < m_sortNodes.size(); ++i)
            to.append(m_sortNodes[i] ? createIndex(m_sortNodes[i]->row(),
                                                   m_sortPersistent[qsizetype(i)].column(),
                                                   m_sortNodes[i])
                                     : QModelIndex());
        changePersistentIndexList(m_sortPersistent, to);
        // Emptied so the next reorder starts afresh.
        m_sortPersistent.clear();
        m_sortNodes.clear();
        Q_EMIT layoutChanged({QPersistentModelIndex(indexOf(parent))},
                             QAbstractItemModel::VerticalSortHint);
    });
    connect(&tree, &NodeTree::nodeChanged, this, [this](Node *node) {
        const QModelIndex i = indexOf(node);
        Q_EMIT dataChanged(i, i);
    });
}

NodeTreeModel::~NodeTreeModel() = default;

Node *NodeTreeModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex NodeTreeModel::indexOf(const Node *node) const
{
    // A null node gives the invisible root; during a reset every node gives an invalid index.
    if (!node || m_resetting)
        return {};
    // The row comes from the node itself, so no walk from the root is needed.
    return createIndex(node->row(), 0, const_cast<Node *>(node));
}

QModelIndex NodeTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (m_resetting || column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        Node *top = m_tree.topNode();
        // The top level has only row 0, holding the top node, and nothing when the tree has no top
        // node.
        return (top && row == 0) ? createIndex(0, 0, top) : QModelIndex();
    }
    Node *p = nodeAt(parent);
    // A row past the last child gives an invalid index.
    if (row >= p->childCount())
        return {};
    return createIndex(row, 0, p->child(row));
}

QModelIndex NodeTreeModel::parent(const QModelIndex &child) const
{
    Node *n = nodeAt(child);
    if (!n || !n->parent())
        return {};
    return indexOf(n->parent());
}

int NodeTreeModel::rowCount(const QModelIndex &parent) const
{
    if (m_resetting)
        return 0;
    if (!parent.isValid())
        return m_tree.topNode() ? 1 : 0;
    // Only column 0 has children.
    if (parent.column() != 0)
        return 0;
    return nodeAt(parent)->childCount();
}

int NodeTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant NodeTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *n = nodeAt(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return n->name();
    case Qt::DecorationRole: {
        QPixmap pm = stateimages::picture(n->state());
        if (pm.isNull()) {
            // keep captions aligned: an empty picture of the same size
            pm = QPixmap(stateimages::size, stateimages::size);
            pm.fill(Qt::transparent);
        }
        return pm;
    }
    case Qt::ForegroundRole: {
        const QColor c = fromWinColor(n->data.color);
        // A colour too light to read on the view's background is shown darkened.
        return c.lightnessF() > 0.8 ? c.darker(170) : c;
    }
    default:
        return {};
    }
}

Qt::ItemFlags NodeTreeModel::flags(const QModelIndex &index) const
{
    // The invisible root accepts drops, so a drop on the view's empty area reaches the model.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

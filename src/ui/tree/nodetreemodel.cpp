#include "ui/tree/nodetreemodel.h"

#include "core/nodes/nodetree.h"
#include "core/platform/wincolor.h"
#include "ui/tree/stateimages.h"

#include <QCoreApplication>
#include <QMimeData>

using namespace Qt::StringLiterals;

NodeTreeModel::NodeTreeModel(NodeTree &tree, QObject *parent)
    : QAbstractItemModel(parent), m_tree(tree)
{
    connect(&tree, &NodeTree::aboutToReset, this, [this] {
        m_resetting = true;
        beginResetModel();
    });
    connect(&tree, &NodeTree::resetDone, this, [this] {
        endResetModel();
        m_resetting = false;
    });
    connect(&tree, &NodeTree::nodeAboutToBeInserted, this,
            [this](Node *parent, int row) { beginInsertRows(indexOf(parent), row, row); });
    connect(&tree, &NodeTree::nodeInserted, this, [this] { endInsertRows(); });
    connect(&tree, &NodeTree::nodeAboutToBeRemoved, this, [this](Node *node) {
        beginRemoveRows(indexOf(node->parent()), node->row(), node->row());
    });
    connect(&tree, &NodeTree::nodeRemoved, this, [this] { endRemoveRows(); });
    connect(&tree, &NodeTree::nodeAboutToBeMoved, this,
            [this](Node *node, Node *newParent, int row) {
                beginMoveRows(indexOf(node->parent()), node->row(), node->row(), indexOf(newParent),
                              row);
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
        for (size_t i = 0; i < m_sortNodes.size(); ++i)
            to.append(m_sortNodes[i]
                          ? createIndex(m_sortNodes[i]->row(),
                                        m_sortPersistent[qsizetype(i)].column(), m_sortNodes[i])
                          : QModelIndex());
        changePersistentIndexList(m_sortPersistent, to);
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
    if (!node || m_resetting)
        return {};
    return createIndex(node->row(), 0, const_cast<Node *>(node));
}

QModelIndex NodeTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (m_resetting || column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        Node *top = m_tree.topNode();
        return (top && row == 0) ? createIndex(0, 0, top) : QModelIndex();
    }
    Node *p = nodeAt(parent);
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
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    // The files node and its text files stay where they are.
    const Node *n = nodeAt(index);
    const Node *files = m_tree.filesNode();
    if (!files || (n != files && !n->isBelow(files)))
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QString NodeTreeModel::nodeMimeType()
{
    return u"application/x-morla-node"_s;
}

QStringList NodeTreeModel::mimeTypes() const
{
    return {nodeMimeType()};
}

QMimeData *NodeTreeModel::mimeData(const QModelIndexList &indexes) const
{
    const Node *n = indexes.isEmpty() ? nullptr : nodeAt(indexes.first());
    if (!n)
        return nullptr;
    // The process and the tree travel with the identifier, so that a drop from another
    // program's or another project's tree is not taken for one of ours.
    const QString payload = QString::number(QCoreApplication::applicationPid()) + u' ' +
                            QString::number(quintptr(&m_tree)) + u' ' + QString::number(n->data.id);
    auto *mime = new QMimeData;
    mime->setData(nodeMimeType(), payload.toLatin1());
    return mime;
}

Node *NodeTreeModel::draggedNode(const QMimeData *mime) const
{
    if (!mime || !mime->hasFormat(nodeMimeType()))
        return nullptr;
    const QStringList parts = QString::fromLatin1(mime->data(nodeMimeType())).split(u' ');
    if (parts.size() != 3)
        return nullptr;
    bool okPid = false, okTree = false, okId = false;
    const qint64 pid = parts[0].toLongLong(&okPid);
    const quintptr tree = parts[1].toULongLong(&okTree);
    const qint32 id = parts[2].toInt(&okId);
    if (!okPid || !okTree || !okId || pid != QCoreApplication::applicationPid() ||
        tree != quintptr(&m_tree))
        return nullptr;
    return m_tree.findNodeById(id);
}

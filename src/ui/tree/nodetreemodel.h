#pragma once

#include <QAbstractItemModel>

#include <vector>

class Node;
class NodeTree;

// Shows the node tree in a view: one column, the name as caption, the state picture beside it,
// the node's colour as the caption's colour. It follows the tree's change signals.
//
// A drag carries the dragged node as this model's own mime type; the files node and the nodes
// below it are never dragged. Drops are the main window's business (where a drop lands depends
// on the pointer's place beside a caption), so the model takes none itself.
class NodeTreeModel final : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NodeTreeModel)

public:
    explicit NodeTreeModel(NodeTree &tree, QObject *parent = nullptr);
    ~NodeTreeModel() override;

    Node *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // The mime type of a dragged node.
    static QString nodeMimeType();
    // The node that a drag of this model in this process carries, or null (another process's
    // or another tree's drag, a node that is gone, or no node at all).
    Node *draggedNode(const QMimeData *mime) const;

private:
    NodeTree &m_tree;
    bool m_resetting = false;
    // While children are reordered: the persistent indexes and the nodes they stood for.
    QModelIndexList m_sortPersistent;
    std::vector<Node *> m_sortNodes;
};

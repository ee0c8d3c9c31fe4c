#pragma once

#include "core/nodes/treeeditor.h"

#include <QObject>
#include <QPoint>

class Node;
class Workbench;

// The node commands of the main window: the node edit menu, the tree's popup and the coding
// bar's "Add node" items, and dragging nodes about in the tree view. It gathers what the user
// says (dialogs, questions, where the pointer is) and has TreeEditor change the tree.
class TreeCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TreeCommands)

public:
    explicit TreeCommands(Workbench &w);
    ~TreeCommands() override;

    TreeEditor &editor() { return m_editor; }

    void addNode(TreeEditor::Place place);
    void renameNode();
    void colorNodes(TreeEditor::ColorScope scope);
    void pacify();
    void activate();
    void sortSubTree();
    void deleteNodes(bool lower);

    // Where a drop at pos (viewport coordinates) lands: over a node's picture or caption it
    // goes before that node, in the empty space right of it it becomes the node's last child.
    // False elsewhere (the indentation left of a node, below the last node).
    bool dropZone(const QPoint &pos, Node **target, TreeEditor::DropPlace *place) const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void drop(qint32 draggedId, qint32 targetId, TreeEditor::DropPlace place);
    // Runs the selection handler again, so that the status bar shows a changed colour.
    void reselect();
    void focusTree();

    Workbench &m_w;
    TreeEditor m_editor;
};

// Makes the node commands of the main window run TreeCommands.
void installTreeCommands(Workbench &w);

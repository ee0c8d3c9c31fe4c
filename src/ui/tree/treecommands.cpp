#include "ui/tree/treecommands.h"

#include "core/platform/wincolor.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"
#include "ui/tree/newnodedialog.h"
#include "ui/tree/nodetreemodel.h"
#include "ui/tree/renamenodedialog.h"

#include <QCollator>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

const QString kDeleteQuestion = u"Do you really want to delete nodes?"_s;

} // namespace

TreeCommands::TreeCommands(Workbench &w) : QObject(w.widget()), m_w(w), m_editor(w.state())
{
    using Place = TreeEditor::Place;
    using Scope = TreeEditor::ColorScope;
    w.setCommand(ActionId::SubNode, [this] { addNode(Place::Sub); });
    w.setCommand(ActionId::SideNode, [this] { addNode(Place::Side); });
    w.setCommand(ActionId::CodingAddSub, [this] { addNode(Place::Sub); });
    w.setCommand(ActionId::CodingAddSide, [this] { addNode(Place::Side); });
    w.setCommand(ActionId::NodeName, [this] { renameNode(); });
    w.setCommand(ActionId::ColorThis, [this] { colorNodes(Scope::This); });
    w.setCommand(ActionId::ColorThisBelow, [this] { colorNodes(Scope::ThisAndBelow); });
    w.setCommand(ActionId::ColorBelow, [this] { colorNodes(Scope::Below); });
    w.setCommand(ActionId::Pacify, [this] { pacify(); });
    w.setCommand(ActionId::Activate, [this] { activate(); });
    w.setCommand(ActionId::SortSubTree, [this] { sortSubTree(); });
    w.setCommand(ActionId::DeleteThis, [this] { deleteNodes(false); });
    w.setCommand(ActionId::DeleteLower, [this] { deleteNodes(true); });

    // Nodes are dragged with the mouse; where they land is decided here, not by the view.
    QTreeView *view = w.treeView();
    view->setDragEnabled(!w.state().codingOpen);
    view->viewport()->setAcceptDrops(true);
    view->setDropIndicatorShown(false);
    view->viewport()->installEventFilter(this);
}

TreeCommands::~TreeCommands() = default;

void TreeCommands::focusTree()
{
    m_w.treeView()->setFocus();
}

void TreeCommands::reselect()
{
    Node *s = m_w.selectedNode();
    m_w.treeView()->setCurrentIndex(QModelIndex());
    m_w.selectNode(s);
}

void TreeCommands::addNode(TreeEditor::Place place)
{
    Node *s = m_w.selectedNode();
    if (!s)
        return;
    Interaction &ui = m_w.interaction();
    if (place == TreeEditor::Place::Side && s == m_w.state().tree.topNode()) {
        ui.message(u"Do not add a side node to the top node"_s, u"Information"_s,
                   Interaction::Icon::Information, Interaction::Ok, m_w.widget());
        return;
    }
    if (!m_editor.addRefusal(s, place).isEmpty())
        return; // the menus offer no such command here
    NewNodeDialog dialog(m_editor.defaultName(), fromWinColor(s->data.color), m_w.widget());
    NewNodeDialog::placeBelowMenu(dialog, *m_w.widget());
    if (ui.exec(dialog) == QDialog::Accepted) {
        const QString name = TreeEditor::typedName(dialog.name());
        // A values node's table must hold the name in a row.
        if (const QString why = m_editor.addNameRefusal(s, place, name); !why.isEmpty()) {
            ui.inform(why, u"Error"_s, m_w.widget());
            focusTree();
            return;
        }
        quint32 color = s->data.color;
        if (dialog.changeColor()) {
            // A sub node's colour dialog starts from black, a side node's from the sibling's
            // colour; whatever it holds when it closes, by OK or Cancel, is taken.
            const QColor start =
                place == TreeEditor::Place::Sub ? QColor(Qt::black) : fromWinColor(s->data.color);
            color = toWinColor(ui.chooseColor(start, m_w.widget()).value_or(start));
        }
        if (Node *n = m_editor.addNode(s, place, name, color))
            m_w.selectNode(n);
    }
    focusTree();
}

void TreeCommands::renameNode()
{
    Node *s = m_w.selectedNode();
    if (!s || m_editor.isBelowFilesNode(s))
        return;
    RenameNodeDialog dialog(s->name(), m_w.widget());
    NewNodeDialog::placeBelowMenu(dialog, *m_w.widget());
    const bool ok = m_w.interaction().exec(dialog) == QDialog::Accepted;
    const QString name = ok ? TreeEditor::typedName(dialog.newName()) : QString();
    if (const QString why = TreeEditor::tableNameProblem(s->parent(), name); !why.isEmpty()) {
        m_w.interaction().inform(why, u"Error"_s, m_w.widget());
        return;
    }
    m_editor.rename(s, name);
}

void TreeCommands::colorNodes(TreeEditor::ColorScope scope)
{
    Node *s = m_w.selectedNode();
    if (!s)
        return;
    const std::optional<QColor> c =
        m_w.interaction().chooseColor(fromWinColor(s->data.color), m_w.widget());
    if (!c)
        return;
    m_editor.setColor(s, scope, toWinColor(*c));
    if (scope != TreeEditor::ColorScope::Below)
        reselect();
}

void TreeCommands::pacify()
{
    Node *s = m_w.selectedNode();
    if (!s)
        return;
    m_w.treeView()->collapse(m_w.treeModel()->indexOf(s));
    m_editor.pacify(s);
}

void TreeCommands::activate()
{
    if (Node *s = m_w.selectedNode())
        m_editor.activate(s);
}

void TreeCommands::sortSubTree()
{
    Node *s = m_w.selectedNode();
    if (!s || !m_editor.sortSubTree(s, TreeEditor::sortCollator()))
        return;
    // The codings' order follows the tree's: the catalogs are brought in line at once.
    m_w.reindexCatalogs();
}

void TreeCommands::deleteNodes(bool lower)
{
    Node *s = m_w.selectedNode();
    const TreeEditor::DeleteStep step = m_editor.deleteStep(s, lower);
    if (step == TreeEditor::DeleteStep::None)
        return;
    Node *parent = s->parent();
    if (step == TreeEditor::DeleteStep::Purge) {
        if (m_w.interaction().message(kDeleteQuestion, u"Warning"_s, Interaction::Icon::Warning,
                                      Interaction::Yes | Interaction::No,
                                      m_w.widget()) != Interaction::Yes)
            return;
        m_editor.purge(s, lower);
        const QStringList problems = m_editor.takeDeletionProblems();
        if (!problems.isEmpty())
            m_w.interaction().inform(problems.join(u'\n'), u"Warning"_s, m_w.widget());
    } else {
        m_editor.moveToTrash(s, lower);
    }
    if (!lower)
        m_w.selectNode(parent);
    focusTree();
}

bool TreeCommands::dropZone(const QPoint &pos, Node **target, TreeEditor::DropPlace *place) const
{
    QTreeView *view = m_w.treeView();
    const QModelIndex index = view->indexAt(pos);
    Node *n = m_w.treeModel()->nodeAt(index);
    if (!n)
        return false;
    const QRect item = view->visualRect(index);
    if (pos.x() < item.left() || pos.y() < item.top() || pos.y() > item.bottom())
        return false; // the indentation and branch lines left of the node
    // The picture and caption end where the delegate's own size for them ends.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    const int captionWidth = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
    *target = n;
    *place = pos.x() < item.left() + captionWidth ? TreeEditor::DropPlace::Before
                                                  : TreeEditor::DropPlace::Into;
    return true;
}

bool TreeCommands::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != m_w.treeView()->viewport())
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A right click opens the popup on the selected node; it does not select another
        // (the view would otherwise select on the release of a press it never saw).
        return static_cast<QMouseEvent *>(e)->button() == Qt::RightButton;
    case QEvent::DragEnter: {
        auto *d = static_cast<QDragEnterEvent *>(e);
        if (m_w.treeModel()->draggedNode(d->mimeData()))
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto *d = static_cast<QDragMoveEvent *>(e);
        Node *target = nullptr;
        TreeEditor::DropPlace place{};
        if (m_w.treeModel()->draggedNode(d->mimeData()) &&
            dropZone(d->position().toPoint(), &target, &place))
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(e);
        Node *dragged = m_w.treeModel()->draggedNode(d->mimeData());
        Node *target = nullptr;
        TreeEditor::DropPlace place{};
        if (!dragged || !dropZone(d->position().toPoint(), &target, &place)) {
            d->ignore();
            return true;
        }
        // Copy, not move: the view must not remove anything itself after the drag.
        d->setDropAction(Qt::CopyAction);
        d->accept();
        // The tree is rebuilt from the node file after the move; that waits until the drag
        // has finished with the view.
        const qint32 draggedId = dragged->data.id;
        const qint32 targetId = target->data.id;
        QMetaObject::invokeMethod(
            this, [this, draggedId, targetId, place] { drop(draggedId, targetId, place); },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

void TreeCommands::drop(qint32 draggedId, qint32 targetId, TreeEditor::DropPlace place)
{
    if (!m_w.selectedNode())
        return;
    NodeTree &tree = m_w.state().tree;
    if (!m_editor.dropNode(tree.findNodeById(draggedId), tree.findNodeById(targetId), place))
        return;
    // The node file is written and read back, so the tree shows what the file holds. When it
    // cannot be written the tree stays as it is, the move with it, and stays marked modified.
    if (m_w.writeNodeFile(true))
        m_w.loadProjectTree();
}

void installTreeCommands(Workbench &w)
{
    new TreeCommands(w);
}

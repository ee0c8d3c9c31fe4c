#include "ui/variables/variablecommands.h"

#include "core/variables/valuetables.h"
#include "core/variables/variabletable.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QTreeView>

using namespace Qt::StringLiterals;

VariableCommands::VariableCommands(Workbench &w) : QObject(w.widget()), m_w(w)
{
    auto filesTable = [this](VariableWindow::Mode mode) {
        Node *files = m_w.state().tree.filesNode();
        if (!files)
            return;
        m_w.selectNode(files);
        showTable(files, mode);
    };
    w.setCommand(ActionId::FileValues, [filesTable] { filesTable(VariableWindow::ShowTable); });
    w.setCommand(ActionId::VariablesAdd, [filesTable] { filesTable(VariableWindow::AddOnShow); });
    w.setCommand(ActionId::VariablesRemove,
                 [filesTable] { filesTable(VariableWindow::RemoveOnShow); });
    w.setCommand(ActionId::EditValues,
                 [this] { showTable(m_w.selectedNode(), VariableWindow::ShowTable); });
    w.setCommand(ActionId::NodeValues,
                 [this] { showTable(m_w.selectedNode(), VariableWindow::ShowTable); });
    w.setCommand(ActionId::ValuesCreate, [this] { createValues(); });
    w.setCommand(ActionId::ValuesRemove, [this] { removeValues(); });
    // A node's remembered place goes with the node's table.
    connect(&w.state().tree, &NodeTree::nodeAboutToBeDestroyed, this,
            [this](Node *n) { m_geometry.remove(n->data.id); });
    connect(&w.state().tree, &NodeTree::aboutToReset, this, [this] { m_geometry.clear(); });
}

VariableCommands::~VariableCommands() = default;

void VariableCommands::reselect(Node *node)
{
    m_w.treeView()->setCurrentIndex(QModelIndex());
    m_w.selectNode(node);
}

void VariableCommands::showTable(Node *node, VariableWindow::Mode mode)
{
    ProjectSession &s = m_w.state();
    if (!node || !s.hasProject())
        return;
    const SyncResult r = syncVariableTable(s.tree, node, s.projectFolder);
    s.currentVarNode = variableTable(node) ? node : nullptr;
    if (r.dropped) {
        m_geometry.remove(node->data.id);
        reselect(node);
    }
    if (!r.ok())
        m_w.interaction().inform(r.error, u"Error"_s, m_w.widget());
    VariableTable *table = variableTable(node);
    if (!r.showable || !table || !table->isOpen())
        return;
    // Another handle (the coding counts) may have written since the table was read.
    if (!table->dbf().refresh()) {
        m_w.interaction().inform(table->dbf().errorString(), u"Error"_s, m_w.widget());
        return;
    }
    applyColumnSettings(*table);

    VariableWindow window(m_w.interaction(), *m_w.widget(), *table, s.projectFolder,
                          m_w.defaultTextFont(), m_w.widget());
    if (const auto it = m_geometry.constFind(node->data.id); it != m_geometry.constEnd()) {
        window.restoreGeometry(*it);
        window.setPlaced(true);
    }
    window.setMode(mode);
    Q_EMIT windowAboutToShow(&window);
    m_w.interaction().showModal(window);
    m_geometry.insert(node->data.id, window.saveGeometry());
}

void VariableCommands::createValues()
{
    ProjectSession &s = m_w.state();
    Node *node = m_w.selectedNode();
    if (!node || !s.hasProject() || !createValueTableRefusal(s.tree, node).isEmpty())
        return; // the menu offers no such command here
    QString error;
    if (!createValueTable(s.tree, node, s.projectFolder, &error)) {
        m_w.interaction().inform(error, u"Error"_s, m_w.widget());
        return;
    }
    s.currentVarNode = node;
    reselect(node);
}

void VariableCommands::removeValues()
{
    ProjectSession &s = m_w.state();
    Node *node = m_w.selectedNode();
    if (!node || !s.hasProject() || !removeValueTableRefusal(s.tree, node).isEmpty())
        return; // the menu offers no such command here
    if (s.currentVarNode == node)
        s.currentVarNode = nullptr;
    QString error;
    if (!removeValueTable(s.tree, node, s.projectFolder, &error)) {
        // The node keeps its table, open again.
        s.currentVarNode = variableTable(node) ? node : nullptr;
        m_w.interaction().inform(error, u"Error"_s, m_w.widget());
    }
    m_geometry.remove(node->data.id);
    reselect(node);
    // The selection handler shows this item for values nodes but leaves it be for others.
    if (!variableTable(node))
        m_w.action(ActionId::SpssAccumulated)->setVisible(false);
}

void installVariableCommands(Workbench &w)
{
    new VariableCommands(w);
}

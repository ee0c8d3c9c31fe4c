#pragma once

#include "ui/variables/variablewindow.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

class Node;
class Workbench;

// The main window's commands that reach the variable tables: Edit > File > "Values" and
// "Variables" > "Add" / "Remove" (for the files node), Edit > "Values" in the main and the node
// edit menu (for the selected node), and Tools > "Values" > "Create" / "Remove". Each command
// that shows a table first brings it in line with the node's children and then shows the
// variable window modally, in the mode the command asks for.
class VariableCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariableCommands)

public:
    explicit VariableCommands(Workbench &w);
    ~VariableCommands() override;

    // Brings node's table in line and shows it; nothing is shown when the node has no table or
    // no rows to show.
    void showTable(Node *node, VariableWindow::Mode mode);
    void createValues();
    void removeValues();

Q_SIGNALS:
    // Fired with the variable window just before it is shown modally (tests and screenshots
    // look at it there).
    void windowAboutToShow(VariableWindow *window);

private:
    // Runs the selection handler again, so that the menus follow a node's changed values state.
    void reselect(Node *node);

    Workbench &m_w;
    // Where each node's window was when it last closed: a window is placed beside the main
    // window only the first time it comes up.
    QHash<qint32, QByteArray> m_geometry;
};

// Makes the main window's variable table commands run VariableCommands.
void installVariableCommands(Workbench &w);

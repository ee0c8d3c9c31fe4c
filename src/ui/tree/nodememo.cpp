#include "ui/tree/nodememo.h"

#include "core/nodes/treeprinter.h"
#include "core/project/memoheader.h"
#include "ui/editor/editorwindow.h"
#include "ui/editor/memoediting.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QDateTime>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>

using namespace Qt::StringLiterals;

void openNodeMemo(Workbench &w, Node *node)
{
    EditorWindow *editor = w.editor();
    if (!editor || !node || !w.state().hasProject())
        return;
    MemoToEdit memo;
    memo.path = ProjectPaths::nodeMemoIn(w.state().projectFolder, node->data.id);
    memo.newHeader = nodeMemoHeader(node->name(), QDateTime::currentDateTime(), memo.path);
    memo.onNew = [&w, node] {
        // the flag is stored in the node file
        w.state().tree.setFlags(node, node->data.flags | nfMemo);
        w.state().tree.setTreeModified(true);
    };
    if (editMemo(*editor, w.interaction(), memo, w.widget()))
        w.treeView()->setFocus();
}

void printNodeTree(Workbench &w, const Node *start)
{
    EditorWindow *editor = w.editor();
    if (!editor || !start)
        return;
    QTextDocument *doc = editor->textArea()->document();
    const int before = doc->characterCount() - 1;
    for (const QString &line : printedTreeLines(start, QDateTime::currentDateTime()))
        editor->appendLine(line);
    QTextCursor c(doc);
    c.setPosition(before);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat cf;
    cf.setFontFamilies({u"Courier New"_s});
    cf.setFontPointSize(8);
    c.mergeCharFormat(cf);
    c.clearSelection();
    c.movePosition(QTextCursor::End);
    editor->textArea()->setTextCursor(c);
    editor->showModeless();
}

void installNodeMemoCommands(Workbench &w)
{
    w.setCommand(ActionId::NodeMemo, [&w] { openNodeMemo(w, w.selectedNode()); });
    w.setCommand(ActionId::PrintTotal, [&w] { printNodeTree(w, w.state().tree.topNode()); });
    w.setCommand(ActionId::PrintFromSelected, [&w] {
        if (const Node *n = w.selectedNode())
            printNodeTree(w, n);
    });
}

#include "ui/tree/nodememo.h"

#include "core/nodes/treeprinter.h"
#include "core/platform/datetext.h"
#include "ui/editor/editorwindow.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QFileInfo>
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
    if (editor->isModified()) {
        const int answer = w.interaction().message(
            editor->editorFileName(), u"Save file"_s, Interaction::Icon::Question,
            Interaction::Yes | Interaction::No | Interaction::Cancel, w.widget());
        // Cancel keeps the editor's text: emptying it would lose what was not saved.
        if (answer == Interaction::Cancel)
            return;
        if (answer == Interaction::Yes && !editor->saveEditorAs(editor->editorFileName()))
            return;
    }
    editor->clearText();
    const QString path = ProjectPaths::nodeMemoIn(w.state().projectFolder, node->data.id);
    editor->setModified(false);
    if (!QFileInfo::exists(path)) {
        QFont f(u"MS Sans Serif"_s);
        f.setStyleHint(QFont::AnyStyle);
        editor->textArea()->document()->setDefaultFont(f);
        editor->setInsertAttributes(u"MS Sans Serif"_s, Qt::black, 0);
        editor->appendLine(u"Memo for node "_s + node->name());
        // The stamp ends in a line feed of its own, as the memo header always had.
        editor->appendLine(u"Created at "_s + stampText(QDateTime::currentDateTime()) + u'\n');
        editor->appendLine(u"Name of this file: "_s + path);
        editor->appendLine(QString());
        editor->setModified(true);
        w.state().tree.setFlags(node, node->data.flags | nfMemo);
        // the flag is stored in the node file
        w.state().tree.setTreeModified(true);
    } else if (!editor->loadFile(path)) {
        return;
    }
    editor->setReadOnly(false);
    editor->setWordWrap(true);
    editor->setEditorFileName(path);
    editor->showModal();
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

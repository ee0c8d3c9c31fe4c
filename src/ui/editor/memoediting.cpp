#include "ui/editor/memoediting.h"

#include "core/project/memoheader.h"
#include "ui/editor/editorwindow.h"
#include "ui/shell/interaction.h"

#include <QFileInfo>
#include <QTextEdit>

using namespace Qt::StringLiterals;

bool editMemo(EditorWindow &editor, Interaction &ui, const MemoToEdit &memo, QWidget *parent)
{
    // The editor may hold a report not yet saved: it is offered for saving before it goes.
    if (editor.isModified()) {
        const int answer =
            ui.message(editor.editorFileName(), u"Save file"_s, Interaction::Icon::Question,
                       Interaction::Yes | Interaction::No | Interaction::Cancel, parent);
        if (answer == Interaction::Cancel)
            return false;
        if (answer == Interaction::Yes && !editor.saveEditorAs(editor.editorFileName()))
            return false;
    }
    editor.clearText();
    editor.hide();
    editor.setModified(false);
    if (!QFileInfo::exists(memo.path)) {
        QFont f(memoFontFamily());
        f.setStyleHint(QFont::AnyStyle);
        editor.textArea()->document()->setDefaultFont(f);
        editor.setInsertAttributes(memoFontFamily(), Qt::black, 0);
        for (const QString &line : memo.newHeader)
            editor.appendLine(line);
        editor.setModified(true);
        if (memo.onNew)
            memo.onNew();
    } else if (!editor.loadFile(memo.path)) {
        return false;
    }
    editor.setEditorFileName(memo.path);
    editor.setReadOnly(false);
    editor.setWordWrap(true);
    editor.showModal();
    return true;
}

/*
 * Helpers that give analysis reports their file name and append their lines to the editor window.
 */
#include "ui/analysis/reportoutput.h"

#include "ui/editor/editorwindow.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

using namespace Qt::StringLiterals;

void nameReport(EditorWindow *editor, const QString &projectFolder, const QString &fileName)
{
    editor->nameReport(projectFolder + u'/' + fileName);
}

void appendReport(EditorWindow *editor, const QStringList &lines)
{
    QTextEdit *edit = editor->textArea();
    QTextDocument *doc = edit->document();
    // characterCount() includes the document's final paragraph separator, so minus one is the end
    // of the existing text; a document holding "abc" gives 3.
    const int before = doc->characterCount() - 1;
    // The same format is then merged over the whole appended range, from before to the end, so the
    // new lines carry it whatever formats appendLine() applies.
    editor->setInsertAttributes(u"Courier New"_s, Qt::black, 10);
    for (const QString &l : lines)
        editor->appendLine(l);
    QTextCursor c(doc);
    c.setPosition(before);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat cf;
    cf.setFontFamilies({u"Courier New"_s});
    cf.setFontPointSize(10);
    cf.setForeground(Qt::black);
    c.mergeCharFormat(cf);
    c.clearSelection();
    c.movePosition(QTextCursor::End);
    edit->setTextCursor(c);
}

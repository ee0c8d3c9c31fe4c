// What the coding window puts out: segment memos, segments and the numbered text printed into
// the editor, and the segment list copied to a file.
#include "ui/coding/codingwindow.h"

#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/platform/atomicfile.h"
#include "core/platform/codepage.h"
#include "core/platform/rtf/rtfwriter.h"
#include "core/project/memoheader.h"
#include "core/text/loadedtext.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindowparts.h"
#include "ui/coding/segmentlistmodel.h"
#include "ui/editor/editorwindow.h"
#include "ui/editor/memoediting.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kSeparator =
    u" <> <>  <>  <>  <>  <>  <> <>  <>  <>  <>  <>  <> <>  <>  <>  <>  <>  <>"_s;

} // namespace

// Opens the selected segment's memo in the editor. The memo folder is made before the segment and
// editor are checked, so it can exist even when nothing is then edited. QDir::mkpath also makes
// missing parent folders and succeeds when the folder is already there.
void CodingWindow::editMemo()
{
    if (!isCodingOpen())
        return;
    const QString folder =
        segmentMemoFolder(m_main.state().projectFolder, m_session->fileNode()->data.id);
    if (!QDir().mkpath(folder)) {
        m_main.interaction().inform(
            u"The memo folder %1 cannot be made, so the memo cannot be kept."_s.arg(
                QDir::toNativeSeparators(folder)),
            u"Error"_s, this);
        return;
    }
    Segment *s = m_selectedSegment;
    EditorWindow *editor = m_main.editor();
    if (!s || !editor)
        return;
    MemoToEdit memo;
    // The file name depends only on the segment's number, so the same segment always leads to the
    // same file in its text's memo folder.
    memo.path = folder + u'/' + segmentMemoFileName(s->number());
    memo.newHeader =
        segmentMemoHeader(m_main.state().currentTextFile, s->node()->name(), s->begin(), s->end(),
                          QDateTime::currentDateTime(), memo.path);
    // When ::editMemo returns false the editor is left as it is; it is emptied and unnamed only
    // after the memo was handled.
    if (!::editMemo(*editor, m_main.interaction(), memo, this))
        return;
    // The memo leaves the editor empty and nameless again.
    editor->clearText();
    editor->setModified(false);
    editor->setEditorFileName(QString());
}

// Appends a copy of the selected segment, under a header, to the end of whatever the editor holds,
// then shows the editor without blocking.
void CodingWindow::printSegment()
{
    Segment *s = m_selectedSegment;
    EditorWindow *editor = m_main.editor();
    if (!isCodingOpen() || !s || !editor)
        return;
    // A later "Save" writes the output into the project folder, never into whatever folder
    // the program happens to run in, nor into a text the editor held.
    editor->useOutputName();
    // Selecting the span in the pane and taking the selection as a fragment keeps the segment's
    // own formatting. For begin 10 and end 25 the 15 characters 10 to 24 are copied.
    const qint32 count = codingwindow::shownLength(s);
    selectSpan(s->begin(), count);
    const QTextDocumentFragment copy = m_pane->textCursor().selection();

    QTextEdit *area = editor->textArea();
    QTextDocument *doc = area->document();
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    area->setTextCursor(end);
    editor->setInsertAttributes(u"Courier New"_s, Qt::black, 12);
    // The same font, colour and size are also built as a format, which appendLines merges onto the
    // text it adds.
    QTextCharFormat courier;
    courier.setFontFamilies({u"Courier New"_s});
    courier.setForeground(QColor(Qt::black));
    courier.setFontPointSize(12);
    // The header lines take Courier New; the copy keeps the formatting it has in the text.
    auto appendLines = [&](const QStringList &lines) {
        // characterCount counts the document's closing paragraph separator, so minus one is the
        // end position before the lines are added; an empty editor gives 0. Only the text from
        // there to the new end is reformatted, so earlier editor text keeps its look.
        const int from = doc->characterCount() - 1;
        for (const QString &l : lines)
            editor->appendLine(l);
        QTextCursor c(doc);
        c.setPosition(from);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.mergeCharFormat(courier);
    };
    appendLines({kSeparator,
                 u"Direct copy of segment: "_s + s->node()->name() + u": "_s +
                     QString::number(s->begin()) + u"->"_s + QString::number(s->end()),
                 u"from file "_s + m_main.state().currentTextFile, u" "_s});
    // The copy goes into a new block after the header so it starts on its own line, and
    // insertFragment brings its character formats along.
    QTextCursor at(doc);
    at.movePosition(QTextCursor::End);
    at.insertBlock();
    at.insertFragment(copy);
    appendLines({u" "_s});
    QTextCursor last(doc);
    last.movePosition(QTextCursor::End);
    area->setTextCursor(last);
    editor->showModeless();
}

// Puts the whole shown text, each laid-out line prefixed with its number, at the editor's cursor
// after prepareForOutput.
void CodingWindow::printNumberedText()
{
    EditorWindow *editor = m_main.editor();
    if (!isCodingOpen() || !editor)
        return;
    // Layout is completed first so lineCount and lineStart reach the text's end and not only the
    // part laid out so far.
    finishLayout();
    // The numbers go into a copy of the shown text, so the coding view never shows them.
    std::unique_ptr<QTextDocument> copy(m_text->document()->clone());
    QTextCursor c(copy.get());
    c.beginEditBlock();
    // Lines are numbered from last to first: each insert pushes later positions back by seven
    // characters, so going backward leaves the starts of the lines still to number unchanged.
    for (int line = m_pane->lineCount() - 1; line >= 0; --line) {
        const int start = m_pane->lineStart(line);
        if (start < 0)
            continue;
        c.setPosition(start);
        // The format found at the line's start keeps the line's colour and size but takes Courier
        // New so the numbers line up; line index 0 gets four spaces, 1 and two spaces, five places
        // right-aligned.
        QTextCharFormat f = c.charFormat();
        f.setFontFamilies({u"Courier New"_s});
        c.insertText(QString::asprintf("%5d  ", line + 1), f);
    }
    c.endEditBlock();
    editor->prepareForOutput();
    QTextCursor at = editor->textArea()->textCursor();
    at.insertFragment(QTextDocumentFragment(copy.get()));
    editor->textArea()->setTextCursor(at);
    editor->showModeless();
}

// Saves the segment list as RTF or plain text, chosen by the file name's extension.
void CodingWindow::copySegmentCodes()
{
    if (!isCodingOpen())
        return;
    Interaction &ui = m_main.interaction();
    QString path = ui.saveFileName(u"Save As"_s, m_main.state().projectFolder,
                                   u"Rich Text Format (*.rtf);;Plain text *.txt) (*.txt)"_s, this);
    if (path.isEmpty())
        return;
    // A name without an extension gets .rtf, so codes becomes codes.rtf; codes.TXT keeps its name
    // and is written as plain text, the comparison ignoring case.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".rtf"_s; // the default extension
    // The dialog's plain-text choice gives a .txt name.
    const bool plain = QFileInfo(path).suffix().compare(u"txt"_s, Qt::CaseInsensitive) == 0;
    finishLayout();
    const QStringList lines = listLines();
    QByteArray bytes;
    if (plain) {
        QString text;
        // Each line, the last included, ends with CR LF.
        for (const QString &l : lines)
            text += l + u"\r\n"_s;
        bytes = storedtext::encode(text);
    } else {
        QTextDocument doc;
        QFont f(u"Courier New"_s);
        f.setPointSize(10);
        doc.setDefaultFont(f);
        QTextCursor c(&doc);
        // The RTF version is built from the model's rows, each in its line's colour, with a new
        // block before every row but the first so no empty paragraph trails.
        for (int row = 0; row < m_listModel->count(); ++row) {
            if (row > 0)
                c.insertBlock();
            QTextCharFormat cf;
            cf.setFontFamilies({u"Courier New"_s});
            cf.setForeground(m_listModel->line(row).color);
            c.insertText(m_listModel->line(row).text, cf);
        }
        bytes = RtfWriter::write(&doc);
    }
    QString error;
    // On failure the error text from writeFileAtomically is shown and nothing else happens.
    if (!writeFileAtomically(path, bytes, &error))
        ui.inform(error, u"Error"_s, this);
}

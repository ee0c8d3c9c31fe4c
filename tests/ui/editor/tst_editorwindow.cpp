/*
 * Tests the editor window of the main window through a scripted interaction. Each test builds a
 * fresh EditorFixture with its own temporary folder, settings file and MainWindow. Answers to
 * dialogs are queued on the interaction before the action that asks, and the interaction's log is
 * read afterwards to check which question or file dialog appeared. Tests that need project texts
 * first call openProject, then select a node in the tree and trigger EditText so the editor loads
 * that node's file.
 */
#include "core/catalog/catalogfilename.h"
#include "core/platform/settings.h"
#include "core/text/loadedtext.h"
#include "support/core/officetestutil.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/editor/editorruler.h"
#include "ui/editor/editorwindow.h"
#include "ui/shell/mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Members are built in declaration order and destroyed in reverse. The temporary folder therefore
// exists before the settings file is placed in it, and the interaction and settings are built
// before the MainWindow that takes them, and outlive it.
struct EditorFixture
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    SettingsStore settings{dir.filePath(u"s.ini"_s)};
    MainWindow w{ui, settings};
    // Returns the main window's editor. Tests hold the pointer across several commands, which
    // reload the editor's text.
    EditorWindow *editor() { return w.editor(); }

    // Gives the same project folder path that openProject builds and opens. Report tests use it to
    // place earlier reports beside the project.
    QString folder() const { return dir.filePath(u"Alpha.mpf"_s); }

    // A project whose files node holds two texts, notes.txt (fixed lines) and story.rtf, and a
    // code node Anger (4); story.rtf has one coding ("upon").
    void openProject()
    {
        // The project folder, its two texts and the node list all live in the temporary folder, so
        // each test starts from fresh files.
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QDir().mkpath(folder);
        // The Windows line endings come back from the editor as plain newlines, without the
        // trailing one, as editText_fixedLinesNodeOpensWithoutWordWrap checks.
        morlatest::writeAll(dir.filePath(u"notes.txt"_s), "line one\r\nline two\r\n");
        morlatest::writeAll(
            dir.filePath(u"story.rtf"_s),
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Once {\\b upon} a time.\\par}");
        // The node list names each text by its absolute path in the temporary folder. This is why
        // a node's name can serve as the file path in
        // editText_savingACodedText_asksWhenCharactersMove.
        const QByteArray nod = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 1 8421376 0 " +
                               dir.filePath(u"notes.txt"_s).toUtf8() + "\r\n3 2 0 8421376 0 " +
                               dir.filePath(u"story.rtf"_s).toUtf8() + "\r\n4 1 0 255 0 Anger\r\n";
        QVERIFY(morlatest::makeProjectFolder(folder, nod));
        // The codings of story.rtf go into the catalog file whose name catalogFileName derives
        // from the project folder and the text's path. The notes.txt node gets no catalog file, so
        // it is the text without codings.
        QVERIFY(morlatest::writeAll(catalogFileName(folder, dir.filePath(u"story.rtf"_s)),
                                    " 0 \t17 \t0 \t0 \t-1 \t-1 \tAlpha\r\n"
                                    " 5 \t9 \t4 \t1 \t-1 \t-1 \tAnger\r\n"));
        QVERIFY(w.openProject(folder));
        // Enabled once the project is open; the tests then trigger main-window commands such as
        // EditText and PrintTotal.
        w.setCommandState(true);
    }
};

} // namespace

// Each private slot is one test and each _data slot supplies its rows. The class is registered
// with MORLA_TEST, and its moc output is included at the end because Q_OBJECT is declared in this
// source file.
class TestEditorWindow final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The caption shows "Untitled" before any name is set, and later only the file's own name,
    // never its folder.
    void caption_namesFileWithoutFolder()
    {
        EditorFixture f;
        QCOMPARE(f.editor()->windowTitle(), u"Untitled - Velmoran Morla"_s);
        f.editor()->setEditorFileName(u"/home/ann/Alpha.mpf/Output.rtf"_s);
        QCOMPARE(f.editor()->windowTitle(), u"Output.rtf - Velmoran Morla"_s);
    }

    void sizeBox_limits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("message");
        // For example, "too large" types 2000: the box clamps to 1638, a message is shown, and the
        // selection ends at 1638 pt.
        QTest::addColumn<int>("size"); // of the selection afterwards; 0: unchanged
        QTest::newRow("zero does nothing") << u"0"_s << 0 << false << 0;
        QTest::newRow("too large") << u"2000"_s << 1638 << true << 1638;
        QTest::newRow("negative") << u"-5"_s << 1 << true << 1;
        QTest::newRow("fine") << u"24"_s << 24 << false << 24;
    }
    void sizeBox_limits()
    {
        QFETCH(QString, typed);
        QFETCH(int, box);
        QFETCH(bool, message);
        QFETCH(int, size);
        EditorFixture f;
        EditorWindow *e = f.editor();
        e->appendLine(u"Some text"_s);
        e->textArea()->selectAll();
        // The selection's point size before typing is the reference for the "zero does nothing"
        // row, where size is 0.
        const qreal before = e->textArea()->currentCharFormat().fontPointSize();
        // The Ok answer must be queued before typing, because the range message appears while the
        // text is being set.
        if (message)
            f.ui.answerButton(Interaction::Ok);
        // Text is typed into the spin box's own line edit rather than set with setValue, so the
        // editor sees the raw entry, including 0, -5 and 2000, outside the range.
        e->sizeBox()->findChild<QLineEdit *>()->setText(typed);
        if (message) {
            QCOMPARE(f.ui.lastText(), u"The number must be between 1 and 1638."_s);
            QCOMPARE(e->sizeBox()->value(), box);
        } else {
            // An empty log means no dialog of any kind was shown for 0 or 24.
            QVERIFY(f.ui.log().isEmpty());
        }
        const qreal after = e->textArea()->currentCharFormat().fontPointSize();
        if (size)
            QCOMPARE(after, qreal(size));
        else
            QCOMPARE(after, before);
    }

    void save_untitledAsksForNameAndWritesRtf()
    {
        EditorFixture f;
        EditorWindow *e = f.editor();
        // The non-ASCII letter and the euro sign check that the text round-trips through the saved
        // Rich Text unchanged.
        e->appendLine(u"Første linje €"_s);
        e->textArea()->selectAll();
        e->action(u"Bold"_s)->trigger();
        const QString target = f.dir.filePath(u"saved"_s);
        // The scripted file dialog answers with a name that has no extension; saving then adds
        // .rtf.
        f.ui.answerFile(target);
        e->action(u"FileSave"_s)->trigger();
        QCOMPARE(f.ui.log().last().kind, u"save"_s);
        QVERIFY(QFileInfo::exists(target + u".rtf"_s)); // the default extension
        QCOMPARE(e->editorFileName(), target + u".rtf"_s);
        QVERIFY(!e->isModified());
        LoadedText back;
        QVERIFY(back.load(target + u".rtf"_s));
        QCOMPARE(back.catalogText(), u"Første linje €"_s);
        QTextCursor c(back.document());
        // A cursor's char format is the format of the character before it, so moving right once
        // reads the first character's format.
        c.movePosition(QTextCursor::Right);
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
    }

    void checkEditorSave_answers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("textKept");
        // No means going on without saving, which clears the draft. Cancel stops and leaves the
        // draft in place.
        QTest::newRow("no clears") << int(Interaction::No) << true << false;
        QTest::newRow("cancel keeps") << int(Interaction::Cancel) << false << true;
    }
    void checkEditorSave_answers()
    {
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, textKept);
        EditorFixture f;
        EditorWindow *e = f.editor();
        e->appendLine(u"draft"_s);
        // The text counts as changed only through this explicit flag, so the "Save Changes?"
        // confirmation is asked.
        e->setModified(true);
        f.ui.answerButton(answer);
        QCOMPARE(e->checkEditorSave(), goesOn);
        QCOMPARE(f.ui.log().last().text, u"Save Changes?"_s);
        QCOMPARE(f.ui.log().last().caption, u"Confirmation"_s);
        QCOMPARE(e->textArea()->toPlainText() == u"draft"_s, textKept);
    }

    void editText_fixedLinesNodeOpensWithoutWordWrap()
    {
        EditorFixture f;
        f.openProject();
        // Node 2 is notes.txt. Its plain text opens without word wrap, and the editor takes the
        // file's path as its name, unmodified.
        f.w.selectNode(f.w.state().tree.findNodeById(2));
        morlatest::trigger(&f.w, "EditText");
        EditorWindow *e = f.editor();
        QVERIFY(e->isVisible());
        QVERIFY(!e->wordWrap());
        QCOMPARE(e->textArea()->toPlainText(), u"line one\nline two"_s);
        QCOMPARE(e->editorFileName(), f.dir.filePath(u"notes.txt"_s));
        QVERIFY(!e->isModified());
        // Loading node 3, story.rtf, into the same editor turns word wrap back on and drops the
        // Rich Text markup from the plain text.
        f.w.selectNode(f.w.state().tree.findNodeById(3));
        morlatest::trigger(&f.w, "EditText");
        QVERIFY(e->wordWrap());
        QCOMPARE(e->textArea()->toPlainText(), u"Once upon a time."_s);
    }

    void editText_readOnlyFileOpensReadOnly()
    {
        // A process running as root ignores the owner-read-only permission, so the file would not
        // open read-only.
        if (geteuid() == 0)
            QSKIP("root may write every file");
        EditorFixture f;
        f.openProject();
        // Only the owner may read the file; no write bit is left for the editor to find.
        QFile::setPermissions(f.dir.filePath(u"story.rtf"_s), QFile::ReadOwner);
        f.w.selectNode(f.w.state().tree.findNodeById(3));
        morlatest::trigger(&f.w, "EditText");
        QVERIFY(f.editor()->isReadOnly());
    }

    // A Word or OpenDocument text opens read-only; saving it writes a new Rich Text file beside
    // it, never the document, and a name of the document's kind is refused.
    void editText_document_readOnlySavedAsNewRtf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Both rows hold the same words, a bold "I:", a tab and "Why?", written in each format's
        // own markup. The editor must show them as "I:\tWhy?".
        QTest::newRow("docx") << u"interview.docx"_s
                              << officetest::wordDocument(
                                     u"<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>I:</w:t></w:r><w:r>"
                                     "<w:tab/><w:t>Why?</w:t></w:r></w:p>"_s);
        QTest::newRow("odt") << u"interview.odt"_s
                             << officetest::openDocument(u"<text:p>I:<text:tab/>Why?</text:p>"_s);
    }
    void editText_document_readOnlySavedAsNewRtf()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        EditorFixture f;
        const QString path = f.dir.filePath(name);
        QVERIFY(morlatest::writeAll(path, bytes));
        const QString folder = f.dir.filePath(u"Alpha.mpf"_s);
        // A one-text project whose only text node is the document itself, with no catalog file, so
        // no coding question can get in the way.
        QVERIFY(morlatest::makeProjectFolder(
            folder, "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 " + path.toUtf8() +
                        "\r\n"));
        QVERIFY(f.w.openProject(folder));
        f.w.setCommandState(true);
        f.w.selectNode(f.w.state().tree.findNodeById(2));
        morlatest::trigger(&f.w, "EditText");
        EditorWindow *e = f.editor();
        QCOMPARE(e->textArea()->toPlainText(), u"I:\tWhy?"_s);
        QVERIFY(e->isReadOnly());
        QVERIFY(e->isFromDocument());

        const QString wrong = f.dir.filePath(u"copy.docx"_s);
        // The first save is answered with a .docx name. The queued Ok closes the refusal message,
        // and no file is written under that name.
        f.ui.answerFile(wrong);
        f.ui.answerButton(Interaction::Ok);
        e->action(u"FileSaveAs"_s)->trigger();
        QVERIFY(f.ui.lastText().startsWith(u"Morla saves Rich Text (.rtf) and plain text"_s));
        QVERIFY(!QFileInfo::exists(wrong));

        const QString rtf = f.dir.filePath(u"interview.rtf"_s);
        // The second save queues the .rtf path. The dialog's logged text is the proposed name,
        // which shows the Rich Text name beside the document, and the document's bytes stay as
        // they were.
        f.ui.answerFile(rtf);
        e->action(u"FileSave"_s)->trigger();
        const auto saved = f.ui.log().last();
        QCOMPARE(saved.kind, u"save"_s);
        QCOMPARE(saved.text, rtf); // proposed beside the document, as Rich Text
        QCOMPARE(morlatest::readAll(path), bytes);
        QCOMPARE(e->editorFileName(), rtf);
        LoadedText back;
        // Reloading the new Rich Text file shows that the tab survived the save.
        QVERIFY(back.load(rtf));
        QCOMPARE(back.catalogText(), u"I:\tWhy?"_s);
    }

    void editText_modifiedThenCancel_keepsText()
    {
        EditorFixture f;
        f.openProject();
        EditorWindow *e = f.editor();
        e->appendLine(u"unsaved thoughts"_s);
        e->setModified(true);
        f.w.selectNode(f.w.state().tree.findNodeById(3));
        // Opening another node while the draft is modified asks under the caption "Save file".
        // Cancel leaves the draft, and its modified flag, in place.
        f.ui.answerButton(Interaction::Cancel);
        morlatest::trigger(&f.w, "EditText");
        QCOMPARE(f.ui.log().last().caption, u"Save file"_s);
        QCOMPARE(e->textArea()->toPlainText(), u"unsaved thoughts"_s);
        QVERIFY(e->isModified());
    }

    // Output appended to an editor that holds a project's text goes under the output name, so
    // saving can never write it into the interview.
    void output_neverSavedIntoAProjectText_data()
    {
        // Each row loads one project text into the editor, then appends the project output to it
        // with PrintTotal.
        QTest::addColumn<qint32>("nodeId");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain text") << 2 << u"notes.txt"_s;
        QTest::newRow("Rich Text") << 3 << u"story.rtf"_s;
    }
    void output_neverSavedIntoAProjectText()
    {
        QFETCH(qint32, nodeId);
        QFETCH(QString, file);
        EditorFixture f;
        f.openProject();
        const QString text = f.dir.filePath(file);
        const QByteArray before = morlatest::readAll(text);
        f.w.selectNode(f.w.state().tree.findNodeById(nodeId));
        morlatest::trigger(&f.w, "EditText");
        EditorWindow *e = f.editor();
        QCOMPARE(e->editorFileName(), text);
        // Appending output switches the editor's name from the project text to Output.rtf in the
        // project folder, so the text's own file stays as it was.
        morlatest::trigger(&f.w, "PrintTotal");
        const QString output = f.dir.filePath(u"Alpha.mpf/Output.rtf"_s);
        QCOMPARE(e->editorFileName(), output);
        QCOMPARE(e->windowTitle(), u"Output.rtf"_s);
        QVERIFY(e->textArea()->toPlainText().contains(u"files"_s));
        // Closing the changed editor asks "Save Changes?". Yes writes the output under its own
        // name, and the project text's bytes stay unchanged.
        f.ui.answerButton(Interaction::Yes); // "Save Changes?"
        QVERIFY(e->close());
        QCOMPARE(morlatest::readAll(text), before);
        QVERIFY(QFileInfo::exists(output));
        // a file that is no text of the project keeps its name
        const QString other = f.dir.filePath(u"report.rtf"_s);
        // A name that belongs to no project text survives further appended lines.
        e->setEditorFileName(other);
        e->appendLine(u"more"_s);
        QCOMPARE(e->editorFileName(), other);
        // ... also while a project text has gone from the disk and the file is not there yet
        QVERIFY(QFile::remove(text));
        QVERIFY(!QFileInfo::exists(other));
        e->appendLine(u"still more"_s);
        QCOMPARE(e->editorFileName(), other);
    }

    // Saving a text the editor loaded and nobody changed leaves the file alone: a Rich Text
    // file written anew would not come out byte for byte as it was.
    void editText_unchangedTextIsNeverWritten_data()
    {
        QTest::addColumn<qint32>("nodeId");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("plain text, Save") << 2 << u"notes.txt"_s << false;
        QTest::newRow("Rich Text, Save") << 3 << u"story.rtf"_s << false;
        QTest::newRow("Rich Text, Save As itself") << 3 << u"story.rtf"_s << true;
    }
    void editText_unchangedTextIsNeverWritten()
    {
        QFETCH(qint32, nodeId);
        QFETCH(QString, file);
        QFETCH(bool, saveAs);
        EditorFixture f;
        f.openProject();
        const QString path = f.dir.filePath(file);
        // The modification time is set two days back in its own block, so the file is closed
        // before its bytes are read. A rewrite of the file would then show up as a newer time.
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        {
            QFile stamp(path);
            QVERIFY(stamp.open(QIODevice::ReadWrite));
            QVERIFY(stamp.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const QByteArray before = morlatest::readAll(path);
        f.w.selectNode(f.w.state().tree.findNodeById(nodeId));
        morlatest::trigger(&f.w, "EditText");
        EditorWindow *e = f.editor();
        // For Save As the dialog is answered with the loaded file's own path. pendingAnswers of 0
        // afterwards shows that the dialog actually asked.
        if (saveAs)
            f.ui.answerFile(path);
        e->action(saveAs ? u"FileSaveAs"_s : u"FileSave"_s)->trigger();
        QVERIFY(e->close());
        QCOMPARE(morlatest::readAll(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), old);
        QCOMPARE(f.ui.pendingAnswers(), 0);
        // No text mentioning codings may appear, because an unchanged text never reaches the
        // coding question.
        QVERIFY(f.ui.texts().filter(u"coding"_s).isEmpty());
    }

    // A coding marks characters by their places in the text: a change that moves characters is
    // saved into a coded text only when the user agrees, after being told what it does.
    void editText_savingACodedText_asksWhenCharactersMove_data()
    {
        QTest::addColumn<qint32>("nodeId");
        QTest::addColumn<bool>("typeCharacter"); // else make a word bold
        QTest::addColumn<int>("answer");         // 0: no question expected
        QTest::addColumn<bool>("written");
        // Row "typed" inserts X at the start of story.rtf, which has one coding. "look only" makes
        // the first word bold, which moves no characters. Node 2 has no codings, so typing into it
        // asks nothing.
        QTest::newRow("typed, No") << 3 << true << int(Interaction::No) << false;
        QTest::newRow("typed, Yes") << 3 << true << int(Interaction::Yes) << true;
        QTest::newRow("look only") << 3 << false << 0 << true;
        QTest::newRow("text without codings") << 2 << true << 0 << true;
    }
    void editText_savingACodedText_asksWhenCharactersMove()
    {
        QFETCH(qint32, nodeId);
        QFETCH(bool, typeCharacter);
        QFETCH(int, answer);
        QFETCH(bool, written);
        EditorFixture f;
        f.openProject();
        // The node's name is the text's absolute path, as the fixture's node list wrote it.
        const QString path = f.w.state().tree.findNodeById(nodeId)->name();
        const QByteArray before = morlatest::readAll(path);
        f.w.selectNode(f.w.state().tree.findNodeById(nodeId));
        morlatest::trigger(&f.w, "EditText");
        EditorWindow *e = f.editor();
        // A new cursor on the document stands at position 0, so X goes in before every character
        // and shifts the coded word.
        QTextCursor c(e->textArea()->document());
        if (typeCharacter) {
            c.insertText(u"X"_s);
        } else {
            // Moving to the next word while keeping the anchor selects the first word, "Once",
            // without changing any character.
            c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            c.mergeCharFormat(bold);
        }
        QVERIFY(e->isModified());
        if (answer)
            f.ui.answerButton(answer);
        // save() returns whether it wrote the file. After No it returns false and the text stays
        // modified.
        QCOMPARE(e->save(), written);
        QCOMPARE(f.ui.pendingAnswers(), 0);
        if (answer) {
            QCOMPARE(f.ui.log().last().caption, u"Save file"_s);
            const QString question = f.ui.lastText();
            // The question names the file first, then the number of codings and what moving
            // characters does to them.
            QVERIFY(question.startsWith(path));
            QVERIFY2(question.contains(u"has 1 coding. Codings mark characters by their places"_s),
                     qPrintable(question));
            QVERIFY(question.contains(u"its codings will point at other characters"_s));
        } else {
            QVERIFY(f.ui.log().isEmpty());
        }
        QCOMPARE(morlatest::readAll(path) != before, written);
        QCOMPARE(e->isModified(), !written);
        LoadedText back;
        QVERIFY(back.load(path));
        // Only a written, typed change comes back starting with X when the file is reloaded.
        QCOMPARE(back.catalogText().startsWith(u'X'), typeCharacter && written);
    }

    // Every report is proposed under its own name, or the first free name beside it: saving a
    // report never replaces an earlier one.
    void report_neverReplacesAnEarlierReport_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        // Each row reaches a report name differently: showReport with the earlier report's path,
        // useOutputName before appending, output appended to a loaded project text, or nameReport
        // after the text is written.
        QTest::newRow("report shown") << u"show"_s << u"Output"_s;
        QTest::newRow("output appended") << u"output"_s << u"Output"_s;
        QTest::newRow("output into a project text") << u"text"_s << u"Output"_s;
        QTest::newRow("coincidence") << u"coincidence"_s << u"Coincidence"_s;
    }
    void report_neverReplacesAnEarlierReport()
    {
        QFETCH(QString, how);
        QFETCH(QString, name);
        EditorFixture f;
        f.openProject();
        EditorWindow *e = f.editor();
        const QString first = f.folder() + u'/' + name + u".rtf"_s;
        // An earlier report already holds the name, so the first free name beside it is
        // Name-2.rtf.
        QVERIFY(morlatest::writeAll(first, "{\\rtf1 an earlier report\\par}"));
        const auto report = [&](const QString &line) {
            if (how == u"show"_s) {
                QTextDocument doc;
                QTextCursor(&doc).insertText(line);
                e->showReport(doc, first);
            } else if (how == u"output"_s) {
                e->useOutputName();
                e->appendLine(line);
            } else if (how == u"text"_s) {
                f.w.selectNode(f.w.state().tree.findNodeById(2));
                morlatest::trigger(&f.w, "EditText");
                e->appendLine(line);
            } else {
                e->appendLine(line);
                e->nameReport(first);
            }
        };
        report(u"second"_s);
        // Name-2.rtf is expected because Name.rtf exists: for example, Output.rtf is taken, so
        // Output-2.rtf is proposed.
        const QString second = f.folder() + u'/' + name + u"-2.rtf"_s;
        QCOMPARE(e->editorFileName(), second);
        QCOMPARE(e->windowTitle(), name + u"-2.rtf"_s);
        QVERIFY(e->save());
        QCOMPARE(morlatest::readAll(first), QByteArray("{\\rtf1 an earlier report\\par}"));
        QVERIFY(morlatest::readAll(second).contains("second"));
        // More output into the report the editor saved keeps its name ...
        if (how == u"output"_s || how == u"coincidence"_s) {
            // For these two ways, more output after the save goes on under Name-2.rtf, and saving
            // again adds to that file.
            report(u"more"_s);
            QCOMPARE(e->editorFileName(), second);
            QVERIFY(e->save());
            QVERIFY(morlatest::readAll(second).contains("more"));
        }
        // ... and a report in a text of its own takes the next free name.
        QVERIFY(e->close());
        // Clearing the text and its modified flag starts a new report. With Name.rtf and
        // Name-2.rtf both on disk, the next free name is Name-3.rtf.
        e->clearText();
        e->setModified(false);
        report(u"third"_s);
        QCOMPARE(e->editorFileName(), f.folder() + u'/' + name + u"-3.rtf"_s);
        // No queued answer is left over, so none of these steps asked a question.
        QCOMPARE(f.ui.pendingAnswers(), 0);
    }

    // A file that took the report's name after it was proposed is not replaced unasked.
    void save_fileThatAppearedMeanwhile_asksNamingIt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no keeps it") << int(Interaction::No);
        QTest::newRow("yes replaces it") << int(Interaction::Yes);
    }
    void save_fileThatAppearedMeanwhile_asksNamingIt()
    {
        QFETCH(int, answer);
        EditorFixture f;
        f.openProject();
        EditorWindow *e = f.editor();
        e->useOutputName();
        e->appendLine(u"report"_s);
        const QString output = f.folder() + u"/Output.rtf"_s;
        QCOMPARE(e->editorFileName(), output);
        // Another writer creates the proposed file after the name was chosen and before saving.
        QVERIFY(morlatest::writeAll(output, "someone else's"));
        f.ui.answerButton(answer);
        // Yes replaces the file and save returns true. No keeps the other writer's bytes, returns
        // false and leaves the editor modified.
        QCOMPARE(e->save(), answer == Interaction::Yes);
        QCOMPARE(f.ui.log().last().text,
                 output + u" already exists.\nDo you want to replace it?"_s);
        QCOMPARE(morlatest::readAll(output) == "someone else's", answer == Interaction::No);
        QCOMPARE(e->isModified(), answer == Interaction::No);
        // The name the save dialog gave is its own to confirm; the extension added to it is not.
        const QString plain = f.dir.filePath(u"notes"_s);
        QVERIFY(morlatest::writeAll(plain + u".rtf"_s, "mine"));
        // The dialog returns "notes" without an extension. The added .rtf hits an existing file,
        // so the replace question names notes.rtf, and No leaves it untouched.
        f.ui.answerFile(plain);
        f.ui.answerButton(Interaction::No);
        // The path passed in is not used as the target; the name comes from the queued dialog
        // answer.
        QVERIFY(!e->saveEditorAs(output));
        QCOMPARE(f.ui.lastText(), plain + u".rtf already exists.\nDo you want to replace it?"_s);
        QCOMPARE(morlatest::readAll(plain + u".rtf"_s), QByteArray("mine"));
    }

    void ruler_markersFollowIndentsAndSetThem()
    {
        EditorFixture f;
        EditorWindow *e = f.editor();
        // The window is given a size so the ruler has a width to place the right marker against.
        e->resize(600, 400);
        e->appendLine(u"A paragraph"_s);
        QTextCursor c = e->textArea()->textCursor();
        QTextBlockFormat bf;
        // Block margins are in pixels: 48 px is 36 pt at 4/3 px per pt, so the first line starts
        // at 48-24 = 24 px, which is 18 pt.
        bf.setLeftMargin(48);  // 36 pt for every line
        bf.setTextIndent(-24); // the first line 18 pt further left
        bf.setRightMargin(16); // 12 pt
        c.setBlockFormat(bf);
        // The cursor is set back on the text area, so the ruler reads the block format of the
        // cursor's paragraph.
        e->textArea()->setTextCursor(c);
        EditorRuler *r = e->ruler();
        // first indent 18 pt, left indent 18 pt: markers at 18*4/3+2 and 36*4/3+2
        QCOMPARE(r->markerLeft(EditorRuler::FirstIndent), 26);
        QCOMPARE(r->markerLeft(EditorRuler::LeftIndent), 50);
        // The right marker is placed from the ruler's right edge: (12+6)*4/3 = 24 px, then 6 px
        // more, so it sits at width-30.
        QCOMPARE(r->markerLeft(EditorRuler::RightIndent),
                 r->width() - int((12 + 6) * 1.3333334f) - 6);
        // dropping the first-indent marker at 66: first indent (66+5-6)/(4/3) = 48 pt
        r->dragMarker(EditorRuler::FirstIndent, 66);
        const QTextBlockFormat now = e->textArea()->textCursor().blockFormat();
        // Left margin plus text indent is the first line's position in pixels: 48 pt * 4/3 = 64
        // px. Marker and format thus agree, and the marker reads back at 48*4/3+2 = 66.
        QCOMPARE(qRound(now.leftMargin() + now.textIndent()), qRound(48 * 1.3333334));
        QCOMPARE(r->markerLeft(EditorRuler::FirstIndent), 66);
    }

    // Reports append line after line in the attributes set once, wherever the caret is.
    void appendLine_keepsInsertAttributesForEveryLine()
    {
        EditorFixture f;
        EditorWindow *e = f.editor();
        // The attributes are set once before any line. The caret moves to the start and then to
        // the end between appends, and each block must still carry the same font, colour and size.
        e->setInsertAttributes(u"Courier New"_s, QColor(0, 0, 255), 9);
        e->appendLine(u"first"_s);
        e->textArea()->moveCursor(QTextCursor::Start);
        e->appendLine(u"second"_s);
        e->textArea()->moveCursor(QTextCursor::End);
        e->appendLine(u"third"_s);
        for (QTextBlock b = e->textArea()->document()->begin(); b.isValid(); b = b.next()) {
            // The first fragment of each block holds its line's format. Courier New, blue and 9 pt
            // must hold for all three lines.
            const QTextCharFormat cf = b.begin().fragment().charFormat();
            QCOMPARE(cf.fontFamilies().toStringList().value(0), u"Courier New"_s);
            QCOMPARE(cf.foreground().color(), QColor(0, 0, 255));
            QCOMPARE(cf.fontPointSize(), 9.0);
        }
    }

    void print_toPdfThroughTheSeam()
    {
        EditorFixture f;
        f.editor()->appendLine(u"Printed words"_s);
        const QString pdf = f.dir.filePath(u"out.pdf"_s);
        // The print path asks for a file through the same interaction, and the queued answer makes
        // it print to a PDF there.
        f.ui.answerFile(pdf);
        f.editor()->action(u"FilePrint"_s)->trigger();
        QCOMPARE(f.ui.log().last().kind, u"print"_s);
        // "%PDF" is the header every PDF file begins with.
        QVERIFY(morlatest::readAll(pdf).startsWith("%PDF"));
    }
};

MORLA_TEST(TestEditorWindow)
#include "tst_editorwindow.moc"

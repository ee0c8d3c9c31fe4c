/*
 * Qt Test cases for the project dialogs: defining a new project, making a folder, opening a
 * project, choosing text files and removing them from a project. Each test builds a dialog with a
 * ScriptedInteraction, queues the answers for every message or nested dialog it expects, then
 * drives widgets with QTest clicks and key presses and checks texts, results and the answer log.
 * Where a dialog starts from HOME or the current folder, an Environment guard sets these for one
 * test and restores them. Lists that fill in later are awaited with QTRY_ macros or short waits.
 */
#include "support/core/officetestutil.h"
#include "support/core/projecttestutil.h"
#include "support/core/testregistry.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/project/folderlist.h"
#include "ui/project/makefolderdialog.h"
#include "ui/project/newprojectdialog.h"
#include "ui/project/openprojectdialog.h"
#include "ui/project/placesselector.h"
#include "ui/project/removetextfilesdialog.h"
#include "ui/project/textfilechooser.h"
#include "ui/shell/interaction.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Collects the item texts in row order, so comparisons also check the order the list shows.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Returns the first item whose whole text equals text, or nullptr when none matches.
QListWidgetItem *entry(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Both events go to the viewport at the centre of the item's visual rectangle, so the item must
// belong to list and be laid out.
void doubleClick(QListWidget *list, QListWidgetItem *item)
{
    // The press of a double click, then the double click itself.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void click(QListWidget *list, QListWidgetItem *item)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Sets HOME and the current folder for one test and puts them back after it.
struct Environment
{
    // HOME and the current folder are captured when the guard is built, so it must be declared
    // before the test changes either of them.
    QByteArray home = qgetenv("HOME");
    QString current = QDir::currentPath();
    // Restores both values even when a QCOMPARE returns early from the test.
    ~Environment()
    {
        qputenv("HOME", home);
        QDir::setCurrent(current);
    }
};

} // namespace

// Each private slot runs as one test case; a slot ending in _data supplies the rows for the slot
// of the same name without it.
class TestProjectDialogs final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Checks the fixed captions, tooltips, labels and default buttons of all five dialogs without
    // showing any of them except the file chooser.
    void texts_captionsLabelsAndHints()
    {
        ScriptedInteraction ui;
        NewProjectDialog def(ui, QFont());
        QCOMPARE(def.windowTitle(), u"Define new project"_s);
        QCOMPARE(def.property("helpContext").toInt(), 1120);
        QCOMPARE(def.nameBox()->maxLength(), 30);
        QCOMPARE(def.nameBox()->toolTip(), u"Type the name og your new project"_s);
        QCOMPARE(def.places()->toolTip(), u"This is the disk where everything is stored"_s);
        QCOMPARE(def.folderList()->toolTip(),
                 u"Select a folder where a folder to the project can be created"_s);
        QCOMPARE(def.cancelButton()->toolTip(), u"You can regret creating a new project"_s);
        QCOMPARE(def.okButton()->toolTip(), u"When everything is specified press this button"_s);
        QStringList labels;
        for (const QLabel *l : def.findChildren<QLabel *>())
            labels << l->text();
        QCOMPARE(labels, (QStringList{u"Type name of new project"_s, u"Disk to use for project"_s,
                                      u"Directory where projects subdirectory is created"_s}));
        QCOMPARE(def.makeDirButton()->text(), u"&Make dir"_s);

        MakeFolderDialog mk;
        QCOMPARE(mk.windowTitle(), u"Make directory"_s);
        QCOMPARE(mk.nameBox()->text(), u"MyProject"_s);
        QVERIFY(mk.okButton()->isDefault());

        // The open dialog takes only a font, so it cannot show messages through an interaction.
        OpenProjectDialog open{QFont()};
        QCOMPARE(open.property("helpContext").toInt(), 3500);
        QCOMPARE(open.okButton()->toolTip(), u"Open project"_s);
        QCOMPARE(open.cancelButton()->toolTip(), u"Don't open the project"_s);
        QCOMPARE(open.places()->toolTip(),
                 u"Select the disk drive where to look for the project"_s);
        QCOMPARE(open.folderList()->toolTip(),
                 u"Select the directory where the project is stored"_s);

        // The project name given here shows up in the window title checked further down.
        TextFileChooser loc(ui, u"Alpha"_s, QFont());
        QCOMPARE(loc.toolTip(), u"You can now select your text files"_s);
        QCOMPARE(loc.selectAllButton()->toolTip(), u"All files in the file box is selected "_s);
        // Five filters are offered; only the last three are checked by text.
        QCOMPARE(loc.filter()->count(), 5);
        QCOMPARE(loc.filter()->itemText(2), u"All files (*.*)"_s);
        QCOMPARE(loc.filter()->itemText(3), u"Word Files (*.docx)"_s);
        QCOMPARE(loc.filter()->itemText(4), u"OpenDocument Text Files (*.odt)"_s);
        // The title is compared only after show(), where it includes the project name passed in.
        loc.show();
        QCOMPARE(loc.windowTitle(), u"Locate and select files - using project Alpha"_s);

        // An empty file list and a callback that ignores the removed id are enough to check
        // captions.
        RemoveTextFilesDialog rem(
            {}, [](qint32) {}, QFont());
        QCOMPARE(rem.windowTitle(), u"Remove file from project"_s);
        QCOMPARE(rem.removeButton()->text(), u"&Remove "_s);
        QVERIFY(rem.doneButton()->isDefault());
    }

    // With HOME pointing at an existing folder the dialog starts there with focus in the name box;
    // with HOME empty it falls back to the root folder, which is also the first list entry.
    void defProj_startsAtHomeOrRoot()
    {
        Environment env;
        QTemporaryDir dir;
        ScriptedInteraction ui;
        qputenv("HOME", dir.path().toLocal8Bit());
        NewProjectDialog home(ui, QFont());
        home.show();
        QCOMPARE(home.folder(), dir.path());
        QCOMPARE(home.focusWidget(), home.nameBox());
        // An empty HOME is set rather than removed; the Environment guard puts the old value back
        // afterwards.
        qputenv("HOME", QByteArray());
        NewProjectDialog root(ui, QFont());
        root.show();
        QCOMPARE(root.folder(), u"/"_s);
        // At least one entry is needed before item(0) is read, or the next line would dereference
        // null.
        QCOMPARE(root.folderList()->count() >= 1, true);
        QCOMPARE(root.folderList()->item(0)->text(), u"/"_s);
    }

    // messages lists, in order, every text the OK button is expected to show; each is answered
    // with Ok.
    void defProj_okRunsBothChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("below"); // folder below the temporary one
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good") << u"my project"_s << u"Work"_s << QStringList() << true;
        QTest::newRow("no name") << QString() << u"Work"_s << QStringList{u"No project name"_s}
                                 << false;
        // The letter "ï" is the third character, so the reported position counts from 1.
        QTest::newRow("bad character")
            << u"naïve"_s << u"Work"_s << QStringList{u"Position 3"_s} << false;
        QTest::newRow("inside a project")
            << u"Beta"_s << u"Alpha.mpf/sub"_s
            << QStringList{u"Do not store the project inside another project"_s} << false;
        // In "a b-c" the space at position 2 passes and the '-' at position 4 is reported; both
        // checks run, the name check's message first.
        QTest::newRow("both, name first")
            << u"a b-c"_s << u"Alpha.mpf"_s
            << QStringList{u"Position 4"_s, u"Do not store the project inside another project"_s}
            << false;
        // A folder ending in ".MPF" in other letter case is not taken for a project, so the
        // project suffix is matched case-sensitively.
        QTest::newRow("other letter case is no project")
            << u"Beta"_s << u"alpha.MPF"_s << QStringList() << true;
    }
    // The dialog starts in HOME, so pointing HOME at the folder below decides where the project
    // would be created.
    void defProj_okRunsBothChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, below);
        QFETCH(QStringList, messages);
        QFETCH(bool, accepted);
        Environment env;
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(below));
        // For "inside a project" HOME is a subfolder of Alpha.mpf, so an ancestor that is a
        // project folder also counts.
        qputenv("HOME", dir.filePath(below).toLocal8Bit());
        ScriptedInteraction ui;
        // One Ok answer is queued per expected message so every message box is answered.
        for (int i = 0; i < messages.size(); ++i)
            ui.answerButton(Interaction::Ok);
        NewProjectDialog d(ui, QFont());
        d.show();
        d.nameBox()->insert(typed); // keyClicks types ASCII only
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(ui.texts(), messages);
        QCOMPARE(d.result() == QDialog::Accepted, accepted);
        // The caption tells which check spoke first: texts starting with "Do" come from the folder
        // check, all others from the name check.
        if (!messages.isEmpty())
            QCOMPARE(ui.log().first().caption, messages.first().startsWith(u"Do"_s)
                                                   ? u"Directory Error"_s
                                                   : u"Error in project name"_s);
    }

    // One Ok answer is queued, and exactly one message is expected after Return, so Enter in the
    // name box runs the name check only once.
    void defProj_enterInNameBoxChecksOnce()
    {
        Environment env;
        QTemporaryDir dir;
        qputenv("HOME", dir.path().toLocal8Bit());
        ScriptedInteraction ui;
        ui.answerButton(Interaction::Ok);
        NewProjectDialog d(ui, QFont());
        d.show();
        QTest::keyClicks(d.nameBox(), u"a-b"_s);
        // While the name box has focus, OK is not the default button.
        QVERIFY(!d.okButton()->isDefault());
        QTest::keyClick(d.nameBox(), Qt::Key_Return);
        QCOMPARE(ui.texts(), QStringList{u"Position 2"_s});
        // Leaving the name box with a name in it makes "&OK" the default button.
        d.nameBox()->setText(u"ab"_s);
        // Focus is moved away before the focus-out event is sent by hand.
        d.folderList()->setFocus();
        QCoreApplication::sendEvent(d.nameBox(), new QFocusEvent(QEvent::FocusOut)); // offscreen
        QVERIFY(d.okButton()->isDefault());
        // With OK now the default, Return in the name box accepts the dialog.
        QTest::keyClick(d.nameBox(), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Exercises "Make dir": a plain name is created below the current folder and opened, a name
    // that reaches outside is refused, cancel makes nothing, and a project folder refuses before
    // asking.
    void defProj_makeDir()
    {
        Environment env;
        QTemporaryDir dir;
        qputenv("HOME", dir.path().toLocal8Bit());
        ScriptedInteraction ui;
        NewProjectDialog d(ui, QFont());
        d.show();
        // Builds a dialog answer that types name into the MakeFolderDialog and presses OK; any
        // other dialog gets Rejected so the later checks fail.
        auto typeName = [](const QString &name) {
            return [name](QDialog &dlg) {
                auto *mk = qobject_cast<MakeFolderDialog *>(&dlg);
                if (!mk)
                    return int(QDialog::Rejected);
                mk->nameBox()->setText(name);
                QTest::mouseClick(mk->okButton(), Qt::LeftButton);
                return mk->result();
            };
        };
        // The folder is made inside the dialog's current folder, here the temporary HOME.
        ui.answerDialog(typeName(u"Projects"_s));
        QTest::mouseClick(d.makeDirButton(), Qt::LeftButton);
        QVERIFY(QFileInfo(dir.filePath(u"Projects"_s)).isDir());
        QCOMPARE(d.folder(), dir.filePath(u"Projects"_s));

        // A name that is no single folder: said, and the list stays.
        ui.answerDialog(typeName(u"../Escaped"_s));
        ui.answerButton(Interaction::Ok);
        QTest::mouseClick(d.makeDirButton(), Qt::LeftButton);
        // The message shows the joined path as typed, with "../" kept, followed by " not created".
        QVERIFY(ui.lastText().startsWith(u"Directory "_s + dir.filePath(u"Projects/../Escaped"_s) +
                                         u" not created"_s));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"Escaped"_s)));
        QCOMPARE(d.folder(), dir.filePath(u"Projects"_s));

        // Cancelled: nothing made.
        ui.answerDialog([](QDialog &) { return int(QDialog::Rejected); });
        QTest::mouseClick(d.makeDirButton(), Qt::LeftButton);
        // Projects still has no subfolders after the cancelled attempt.
        QCOMPARE(QDir(dir.filePath(u"Projects"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList());

        // Inside a project folder: refused before the name is asked.
        QDir().mkpath(dir.filePath(u"A.mpf"_s));
        // The list is moved by hand into the project folder so "Make dir" is pressed from inside
        // it.
        d.folderList()->setFolder(dir.filePath(u"A.mpf"_s));
        ui.answerButton(Interaction::Ok);
        QTest::mouseClick(d.makeDirButton(), Qt::LeftButton);
        QCOMPARE(ui.log().last().caption, u"Directory Error"_s);
        // Only the Ok answer was queued; none left shows the error message consumed it.
        QCOMPARE(ui.pendingAnswers(), 0);
    }

    // Builds Projects with Alpha.mpf (with a db1.dbf table and a memo5 subfolder), a plain Other
    // folder and Beta.mpf without the table, then starts the dialog in Projects.
    void open_projectFolderMustBeOpenedFirst()
    {
        Environment env;
        QTemporaryDir dir;
        const QString projects = dir.filePath(u"Projects"_s);
        const QString alpha = projects + u"/Alpha.mpf"_s;
        // mkpath also creates Projects and Alpha.mpf on the way to memo5.
        QDir().mkpath(alpha + u"/memo5"_s);
        QVERIFY(morlatest::writeAll(alpha + u"/db1.dbf"_s, "table"));
        QDir().mkpath(projects + u"/Other"_s);
        // named like a project, but without its files table
        QDir().mkpath(projects + u"/Beta.mpf"_s);
        // The open dialog starts in the current folder, checked two lines further on.
        QDir::setCurrent(projects);

        OpenProjectDialog d{QFont()};
        d.show();
        FolderList *list = d.folderList();
        QCOMPARE(list->folder(), projects);
        QCOMPARE(d.entryLabel()->text(), u"Projects"_s);
        // The entry label shows the last part of the highlighted path and the verdict label says
        // whether it holds a project.
        QCOMPARE(d.verdictLabel()->text(), u"contains no project"_s);
        QVERIFY(!d.okButton()->isEnabled());

        // The subfolder entries arrive after the dialog is shown, so the test waits for them.
        QTRY_VERIFY(entry(list, u"Alpha.mpf"_s) && entry(list, u"Beta.mpf"_s));
        click(list, entry(list, u"Beta.mpf"_s));
        QCOMPARE(d.entryLabel()->text(), u"Beta.mpf"_s);
        QCOMPARE(d.verdictLabel()->text(), u"contains no project"_s);
        click(list, entry(list, u"Alpha.mpf"_s));
        QCOMPARE(d.entryLabel()->text(), u"Alpha.mpf"_s);
        QCOMPARE(d.verdictLabel()->text(), u"is a Morla project folder"_s);
        // A single click only highlights and judges the folder.
        QVERIFY(!d.okButton()->isEnabled()); // not opened yet

        // The first double click moves into the project folder; its subfolders are not offered.
        doubleClick(list, entry(list, u"Alpha.mpf"_s));
        // Moving into the folder happens later than the click events, hence the wait.
        QTRY_COMPARE(list->folder(), alpha);
        QVERIFY(d.okButton()->isEnabled());
        QVERIFY(d.result() != QDialog::Accepted);
        QTest::qWait(200); // the subfolders would have come in by now
        // Only path entries remain, so no subfolder entry was added inside the project folder.
        QCOMPARE(list->count(), list->pathEntryCount());
        QVERIFY(!entry(list, u"memo5"_s));

        // A double click on the opened project folder chooses it.
        doubleClick(list, entry(list, u"Alpha.mpf"_s));
        // The second double click on the same project entry accepts the dialog.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.chosenFolder(), alpha);
    }

    // Starting in a subfolder of a project, clicking the project's own path entry selects it and
    // OK returns that ancestor.
    void open_fromInsideAProject_okChoosesTheAncestor()
    {
        Environment env;
        QTemporaryDir dir;
        const QString alpha = dir.filePath(u"Alpha.mpf"_s);
        QDir().mkpath(alpha + u"/memo5/deeper"_s);
        QVERIFY(morlatest::writeAll(alpha + u"/db1.dbf"_s, "table"));
        // The current folder is memo5, one level inside Alpha.mpf.
        QDir::setCurrent(alpha + u"/memo5"_s);
        OpenProjectDialog d{QFont()};
        d.show();
        FolderList *list = d.folderList();
        click(list, entry(list, u"Alpha.mpf"_s));
        QVERIFY(d.okButton()->isEnabled());
        // Clicking the ancestor cuts the path list so its last entry is Alpha.mpf.
        QCOMPARE(list->item(list->count() - 1)->text(), u"Alpha.mpf"_s); // memo5 is gone
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.chosenFolder(), alpha);
        // Going up to a folder that is no project disables "&OK" again.
        d.show();
        // Moving up to the temporary folder, which is no project, turns OK off again.
        list->setFolder(dir.path());
        QVERIFY(!d.okButton()->isEnabled());
    }

    // Covers the ways files get chosen in the file chooser and that chosen files are never offered
    // again.
    void locFiles_waysOfChoosingAndHiding()
    {
        Environment env;
        QTemporaryDir dir;
        const QString texts = dir.filePath(u"Texts"_s);
        projecttest::makeFiles(texts, {u"a.rtf"_s, u"b.RTF"_s, u"c.txt"_s, u"noext"_s, u"d.rtf"_s});
        QDir().mkpath(texts + u"/Sub"_s);
        QDir::setCurrent(texts);
        ScriptedInteraction ui;
        TextFileChooser d(ui, u"Alpha"_s, QFont());
        // a.rtf is preset as already chosen before the dialog is shown.
        d.setChosen({texts + u"/a.rtf"_s});
        d.show();
        QListWidget *files = d.fileList();
        // "*.rtf" at first, letter case not counting; the chosen a.rtf is not offered.
        QTRY_COMPARE(::texts(files), (QStringList{u"b.RTF"_s, u"d.rtf"_s}));
        // With all files shown, the extensionless file appears too, while the Sub folder does not;
        // the list is sorted by name.
        d.filter()->setCurrentIndex(d.filter()->findText(u"All files (*.*)"_s));
        QTRY_COMPARE(::texts(files), (QStringList{u"b.RTF"_s, u"c.txt"_s, u"d.rtf"_s, u"noext"_s}));

        // Nothing highlighted: nothing happens.
        files->clearSelection();
        QTest::mouseClick(d.selectHighlightedButton(), Qt::LeftButton);
        QCOMPARE(files->count(), 4);
        // Rows 0 and 3 are b.RTF and noext, which "select highlighted" moves out of the list.
        files->item(0)->setSelected(true);
        files->item(3)->setSelected(true);
        QTest::mouseClick(d.selectHighlightedButton(), Qt::LeftButton);
        QCOMPARE(::texts(files), (QStringList{u"c.txt"_s, u"d.rtf"_s}));
        // A double click on one file chooses it alone.
        doubleClick(files, entry(files, u"d.rtf"_s));
        QTRY_COMPARE(::texts(files), QStringList{u"c.txt"_s});
        QTest::mouseClick(d.selectAllButton(), Qt::LeftButton);
        QCOMPARE(files->count(), 0);
        // chosen() keeps the order files were taken: the preset a.rtf, then b.RTF and noext, then
        // d.rtf, then c.txt.
        QCOMPARE(d.chosen(),
                 (QStringList{texts + u"/a.rtf"_s, texts + u"/b.RTF"_s, texts + u"/noext"_s,
                              texts + u"/d.rtf"_s, texts + u"/c.txt"_s}));

        // Another folder and back: what is chosen is still not offered.
        d.folderList()->setFolder(texts + u"/Sub"_s);
        d.folderList()->setFolder(texts);
        // Lets a late list refresh arrive before checking that nothing chosen came back.
        QTest::qWait(200);
        QCOMPARE(files->count(), 0);
        // No message was shown anywhere in this test.
        QCOMPARE(ui.log().size(), 0);
        QTest::mouseClick(d.doneButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Word and OpenDocument texts have filters of their own; one that only looks like them
    // (a zip of something else) is refused with its name and the reason, and not chosen.
    void locFiles_wordAndOpenDocument_hostileOneRefused()
    {
        Environment env;
        QTemporaryDir dir;
        const QString texts = dir.filePath(u"Texts"_s);
        QDir().mkpath(texts);
        // A valid Word document built in memory; its first half is reused below as a damaged copy.
        const QByteArray good =
            officetest::wordDocument(u"<w:p><w:r><w:t>Interview</w:t></w:r></w:p>"_s);
        QVERIFY(morlatest::writeAll(texts + u"/a.docx"_s, good));
        QVERIFY(morlatest::writeAll(texts + u"/b.odt"_s,
                                    officetest::openDocument(u"<text:p>Notes</text:p>"_s)));
        // Cutting the bytes in half gives a file with the right extension but broken contents.
        QVERIFY(morlatest::writeAll(texts + u"/c.docx"_s, good.left(good.size() / 2)));
        QVERIFY(morlatest::writeAll(texts + u"/d.rtf"_s, "{\\rtf1 x}"));
        QDir::setCurrent(texts);
        ScriptedInteraction ui;
        // One Cancel answer for the single refusal expected.
        ui.answerButton(Interaction::Cancel);
        TextFileChooser d(ui, u"Alpha"_s, QFont());
        d.show();
        d.filter()->setCurrentIndex(d.filter()->findText(u"Word Files (*.docx)"_s));
        // Only the two .docx files are listed under the Word filter.
        QTRY_COMPARE(::texts(d.fileList()), (QStringList{u"a.docx"_s, u"c.docx"_s}));
        QTest::mouseClick(d.selectAllButton(), Qt::LeftButton);
        QCOMPARE(d.chosen(), QStringList{texts + u"/a.docx"_s});
        QCOMPARE(ui.log().size(), 1);
        // The message begins with the full path and the reason; the actual text is printed if it
        // differs.
        QVERIFY2(ui.texts().value(0).startsWith(texts + u"/c.docx: The file is a damaged"_s),
                 qPrintable(ui.texts().value(0)));
        QCOMPARE(ui.log().first().caption, u"Error"_s);
        // Switching to the OpenDocument filter keeps what was chosen earlier and lists only the
        // .odt file.
        d.filter()->setCurrentIndex(d.filter()->findText(u"OpenDocument Text Files (*.odt)"_s));
        QTRY_COMPARE(::texts(d.fileList()), QStringList{u"b.odt"_s});
        QTest::mouseClick(d.selectAllButton(), Qt::LeftButton);
        QCOMPARE(d.chosen(), (QStringList{texts + u"/a.docx"_s, texts + u"/b.odt"_s}));
    }

    // A chosen path that differs only in letter case does not hide the file, so paths are compared
    // case-sensitively.
    void locFiles_otherLetterCaseIsOfferedAgain()
    {
        Environment env;
        QTemporaryDir dir;
        const QString texts = dir.filePath(u"Texts"_s);
        projecttest::makeFiles(texts, {u"a.rtf"_s});
        QDir::setCurrent(texts);
        ScriptedInteraction ui;
        TextFileChooser d(ui, u"Alpha"_s, QFont());
        // Same file path but with the folder spelled "TEXTS", which is not the folder on disk.
        const QString otherCase = dir.filePath(u"TEXTS/a.rtf"_s);
        d.setChosen({otherCase});
        d.show();
        QTRY_COMPARE(::texts(d.fileList()), QStringList{u"a.rtf"_s});
        QTest::mouseClick(d.selectAllButton(), Qt::LeftButton);
        // Both spellings end up in chosen(), the preset one first.
        QCOMPARE(d.chosen(), (QStringList{otherCase, texts + u"/a.rtf"_s}));
    }

    // Paths of 255 characters are taken; a path of 256 is refused with a message and dropped from
    // the list.
    void locFiles_pathLengthLimit()
    {
        Environment env;
        QTemporaryDir dir;
        // A folder whose files' paths are 255 and 256 characters long.
        const QString base = dir.path() + u'/';
        // The folder path is made 245 characters long: for a base of 20 characters, 255 - 20 - 1 -
        // 9 = 225 letters, and 20 + 225 = 245.
        const QString folder = base + QString(255 - base.size() - 1 - 9, u'f');
        const QStringList names = {u"a2345.rtf"_s, u"b23456.rtf"_s};
        projecttest::makeFiles(folder, names);
        // 245 + 1 for '/' + 9 for "a2345.rtf" = 255, while "b23456.rtf" gives 256.
        QCOMPARE((folder + u'/' + names[0]).size(), 255);
        QDir::setCurrent(folder);
        ScriptedInteraction ui;
        // Answers the single "too long" message.
        ui.answerButton(Interaction::Cancel);
        TextFileChooser d(ui, u"Alpha"_s, QFont());
        d.show();
        QTRY_COMPARE(d.fileList()->count(), 2);
        QTest::mouseClick(d.selectAllButton(), Qt::LeftButton);
        QCOMPARE(d.chosen(), QStringList{folder + u'/' + names[0]});
        // Only the 256-character path is named in the message.
        QCOMPARE(ui.texts(), QStringList{u"Filename to long: "_s + folder + u'/' + names[1]});
        QCOMPARE(ui.log().first().buttons, int(Interaction::Cancel));
        // The refused file leaves the list together with the chosen one.
        QCOMPARE(d.fileList()->count(), 0);
    }

    // Double click removes one file at once and keeps the dialog open; Remove handles all
    // highlighted rows and closes; Done closes without removing.
    void remoFile_removeDoubleClickAndDone()
    {
        QList<qint32> removed;
        // The same path appears twice with different ids, so files are told apart by id, not by
        // name.
        const QList<QPair<QString, qint32>> files = {
            {u"/t/one.rtf"_s, 2}, {u"/t/two.rtf"_s, 3}, {u"/t/one.rtf"_s, 4}};
        RemoveTextFilesDialog d(
            files, [&removed](qint32 id) { removed << id; }, QFont());
        d.show();
        QListWidget *list = d.fileList();
        // Row 1 is two.rtf with id 3.
        doubleClick(list, list->item(1));
        QTRY_COMPARE(removed, QList<qint32>{3});
        QCOMPARE(list->count(), 2);
        QVERIFY(d.isVisible());
        list->clearSelection();
        // After that removal rows 0 and 1 are the two one.rtf entries, ids 2 and 4.
        list->item(0)->setSelected(true);
        list->item(1)->setSelected(true);
        QTest::mouseClick(d.removeButton(), Qt::LeftButton);
        // The callback got ids in row order after the earlier 3, and the dialog closed.
        QCOMPARE(removed, (QList<qint32>{3, 2, 4}));
        QVERIFY(!d.isVisible());

        // A fresh dialog on the same list checks that Done ignores a highlighted row.
        RemoveTextFilesDialog done(
            files, [&removed](qint32 id) { removed << id; }, QFont());
        done.show();
        done.fileList()->item(0)->setSelected(true);
        // removed still holds the three ids from before, so Done called the callback for none.
        QTest::mouseClick(done.doneButton(), Qt::LeftButton);
        QCOMPARE(removed.size(), 3);
    }

    // The remove dialog, given the main window as parent, lines up with its right frame edge and
    // sits just below the menu area.
    void remoFile_placedBelowMenuAtRightEdge()
    {
        QMainWindow main;
        main.setCentralWidget(new QWidget);
        main.menuBar()->addMenu(u"&Project"_s);
        // A fixed geometry keeps the dialog's computed place on screen.
        main.setGeometry(200, 100, 600, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        RemoveTextFilesDialog d(
            {{u"/t/one.rtf"_s, 2}}, [](qint32) {}, QFont(), &main);
        d.show();
        const QRect m = main.frameGeometry();
        QCOMPARE(d.frameGeometry().right(), m.right());
        // The expected top is the main frame's top plus everything above the central widget; with
        // a frame height of 430 and a central height of 380 that is 50 below the frame top.
        QCOMPARE(d.frameGeometry().top(), m.top() + m.height() - main.centralWidget()->height());
    }
};

MORLA_TEST(TestProjectDialogs)
#include "tst_projectdialogs.moc"

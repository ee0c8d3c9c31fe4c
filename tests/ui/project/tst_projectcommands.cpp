/*
 * Tests the main window's project commands: New, Open, Close, adding and removing text files, and
 * the fixed-line-length toggle. Fixture points HOME at a temporary folder that holds three texts,
 * and puts HOME and the current folder back afterwards. Its answer helpers queue handlers for the
 * New, file chooser and Open dialogs. Each handler rejects a dialog of another class, so a command
 * that shows an unexpected dialog sees a cancel. create runs New through its two dialogs and
 * reports whether a project ended up open. The tests then compare the session, the window title
 * and actions, the node file and the files table on disk.
 */
#include "core/nodes/nodefile.h"
#include "core/platform/settings.h"
#include "core/project/projectlock.h"
#include "core/variables/variabletable.h"
#include "support/core/projecttestutil.h"
#include "support/core/testregistry.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/project/folderlist.h"
#include "ui/project/newprojectdialog.h"
#include "ui/project/openprojectdialog.h"
#include "ui/project/removetextfilesdialog.h"
#include "ui/project/textfilechooser.h"
#include "ui/shell/mainwindow.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The main window over a temporary home folder that holds three texts.
struct Fixture
{
    // HOME is saved because the fixture points it at the temporary folder, which is where the
    // new-project dialog starts.
    QByteArray oldHome = qgetenv("HOME");
    QString oldCurrent = QDir::currentPath();
    QTemporaryDir dir;
    ScriptedInteraction ui;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> w;
    QStringList texts;

    Fixture()
    {
        qputenv("HOME", dir.path().toLocal8Bit());
        // Used below by index as the paths of a.rtf, b.rtf and c.rtf, in that order.
        texts =
            projecttest::makeFiles(dir.filePath(u"Texts"_s), {u"a.rtf"_s, u"b.rtf"_s, u"c.rtf"_s});
        settings = std::make_unique<SettingsStore>(dir.filePath(u"settings.ini"_s));
        w = std::make_unique<MainWindow>(ui, *settings);
    }
    ~Fixture()
    {
        w.reset();
        qputenv("HOME", oldHome);
        QDir::setCurrent(oldCurrent);
    }
    ProjectSession &s() { return w->state(); }
    QAction *a(const char *name) { return w->action(QString::fromLatin1(name)); }
    // A project named N is made in the home folder as the folder N.mpf.
    QString folder(const QString &name) const { return dir.filePath(name + u".mpf"_s); }

    // "Define new project" answered with this name (the list shows the home folder).
    void answerDefine(const QString &typed)
    {
        ui.answerDialog([typed](QDialog &d) {
            auto *def = qobject_cast<NewProjectDialog *>(&d);
            if (!def)
                return int(QDialog::Rejected);
            def->nameBox()->setText(typed);
            QTest::mouseClick(def->okButton(), Qt::LeftButton);
            return def->result();
        });
    }
    // The file chooser: the files named (in the Texts folder) chosen by double clicks, then
    // "&Done"; with done false it is closed otherwise.
    void answerChooser(const QStringList &names, bool done = true)
    {
        const QString textsFolder = dir.filePath(u"Texts"_s);
        ui.answerDialog([=](QDialog &d) {
            auto *loc = qobject_cast<TextFileChooser *>(&d);
            if (!loc)
                return int(QDialog::Rejected);
            // The file list may fill after the folder is set, so each name is waited for, and the
            // dialog is rejected if a name never appears.
            loc->folderList()->setFolder(textsFolder);
            for (const QString &n : names) {
                QListWidget *files = loc->fileList();
                if (!QTest::qWaitFor(
                        [&] { return !files->findItems(n, Qt::MatchExactly).isEmpty(); }))
                    return int(QDialog::Rejected);
                // Files are taken in the order given, which becomes the order of the text nodes.
                loc->takeEntry(files->findItems(n, Qt::MatchExactly).first());
            }
            if (!done)
                return int(QDialog::Rejected);
            QTest::mouseClick(loc->doneButton(), Qt::LeftButton);
            return loc->result();
        });
    }
    // "Open project" answered by opening this folder and pressing "&OK".
    void answerOpen(const QString &projectFolder)
    {
        ui.answerDialog([projectFolder](QDialog &d) {
            auto *open = qobject_cast<OpenProjectDialog *>(&d);
            if (!open || open->windowTitle() != u"Open project"_s)
                return int(QDialog::Rejected);
            open->folderList()->setFolder(projectFolder);
            QTest::mouseClick(open->okButton(), Qt::LeftButton);
            return open->result();
        });
    }
    bool create(const QString &typed, const QStringList &names)
    {
        answerDefine(typed);
        answerChooser(names);
        morlatest::trigger(w.get(), "New");
        // Success is judged only by whether a project is open afterwards.
        return s().hasProject();
    }
};

QString tree(const NodeTree &t)
{
    // The node-file text of the whole tree, in the same form as the file on disk.
    return nodeFileText(t.topNode());
}

} // namespace

class TestProjectCommands final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void new_closeAndOpen_giveSameTreeAndRows()
    {
        Fixture f;
        // The name holds a space, and b is chosen before a.
        QVERIFY(f.create(u"my project"_s, {u"b.rtf"_s, u"a.rtf"_s}));
        QCOMPARE(f.ui.pendingAnswers(), 0);
        // The space becomes an underscore in both the folder name and the base name.
        const QString folder = f.folder(u"my_project"_s);
        QCOMPARE(f.s().projectFolder, folder);
        QCOMPARE(f.s().projectBase, folder + u"/my_project"_s);
        QCOMPARE(f.w->windowTitle(), u"Velmoran Morla - using project my_project"_s);
        QCOMPARE(f.s().lastProject, folder);
        QVERIFY(f.a("Save")->isEnabled());
        QCOMPARE(f.w->selectedNode(), f.s().tree.topNode());
        QCOMPARE(f.s().currentVarNode, f.s().tree.filesNode());
        // Nodes 2 and 3 are b and a, in the order they were chosen.
        const QString expected = u"0 0 0 0 0 my_project\r\n1 1 0 8421376 8 files\r\n"_s +
                                 u"2 2 0 8421376 0 "_s + f.texts[1] + u"\r\n"_s +
                                 u"3 2 0 8421376 0 "_s + f.texts[0] + u"\r\n"_s;
        QCOMPARE(tree(f.s().tree), expected);
        // The node file on disk holds exactly the text of the tree in memory.
        QCOMPARE(QString::fromLatin1(morlatest::readAll(folder + u"/my_project.nod"_s)), expected);

        // The files table as an independent reader sees it.
        QString error;
        // The files table is read with Python's dbf reader as an independent check; its rows must
        // match below.
        const QJsonObject db1 = projecttest::readWithPythonDbf(folder + u"/db1.dbf"_s, &error);
        QVERIFY2(!db1.isEmpty(), qPrintable(error));
        QCOMPARE(db1.value(u"rows"_s).toArray(),
                 QJsonArray(
                     {QJsonArray({0, 2, f.texts[1], 1, 0}), QJsonArray({1, 3, f.texts[0], 2, 0})}));
        // Kept so the table can be compared after reopening.
        const auto rows = projecttest::rowsOf(folder + u"/db1.dbf"_s);

        morlatest::trigger(f.w.get(), "Close");
        QVERIFY(!f.s().hasProject());
        QVERIFY(f.s().tree.isEmpty());
        f.answerOpen(folder);
        morlatest::trigger(f.w.get(), "Open");
        QVERIFY(f.s().hasProject());
        QCOMPARE(f.s().projectName, u"my_project"_s);
        QCOMPARE(tree(f.s().tree), expected);
        // Closing and reopening leaves the files table row for row as it was.
        QCOMPARE(projecttest::rowsOf(folder + u"/db1.dbf"_s), rows);
        QVERIFY(variableTable(f.s().tree.filesNode())->isOpen());
        // A project that has just been opened counts as unmodified.
        QVERIFY(!f.s().tree.treeModified());
        QVERIFY(f.a("Save")->isEnabled());
    }

    void new_chooserNotDone_leavesFolderThenExists()
    {
        Fixture f;
        f.answerDefine(u"Alpha"_s);
        // The chooser is closed without Done, so New makes no project.
        f.answerChooser({u"a.rtf"_s}, false);
        morlatest::trigger(f.w.get(), "New");
        QVERIFY(!f.s().hasProject());
        QVERIFY(f.s().tree.isEmpty());
        QCOMPARE(f.w->windowTitle(), u"Velmoran Morla"_s);
        QVERIFY(!f.a("Save")->isEnabled());
        // The folder New made is left behind, empty.
        QVERIFY(QFileInfo(f.folder(u"Alpha"_s)).isDir());
        QCOMPARE(QDir(f.folder(u"Alpha"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());

        // With the leftover folder in place, the second New stops at the name check, so only the
        // error's Ok is queued and the chooser never opens.
        f.answerDefine(u"Alpha"_s);
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "New");
        QCOMPARE(f.ui.lastText(), u"Project Alpha already exist in "_s + f.folder(u"Alpha"_s));
        QCOMPARE(f.ui.log().last().caption, u"Error"_s);
        QVERIFY(!f.s().hasProject());
        QCOMPARE(f.ui.pendingAnswers(), 0);
    }

    void new_noFiles_emptyFilesNodeAndTable()
    {
        Fixture f;
        QVERIFY(f.create(u"Alpha"_s, {}));
        QCOMPARE(f.s().tree.filesNode()->childCount(), 0);
        QCOMPARE(variableTable(f.s().tree.filesNode())->rowCount(), 0);
        // Only the top node and the files node are written.
        QCOMPARE(morlatest::readAll(f.folder(u"Alpha"_s) + u"/Alpha.nod"_s),
                 QByteArray("0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"));
    }

    void newOrOpen_whileProjectOpen_closesItFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("new") << u"New"_s;
        QTest::newRow("open") << u"Open"_s;
    }
    void newOrOpen_whileProjectOpen_closesItFirst()
    {
        QFETCH(QString, command);
        Fixture f;
        QVERIFY(f.create(u"Alpha"_s, {u"a.rtf"_s}));
        // An unsaved change of the open project.
        f.s().tree.appendChild(f.s().tree.topNode(), u"Anger"_s, 0, f.s().tree.takeNextNodeId(), 0,
                               0);
        f.s().tree.setTreeModified(true);
        // The dialog of the command is cancelled.
        f.ui.answerDialog([](QDialog &) { return int(QDialog::Rejected); });
        f.w->action(command)->trigger();
        QVERIFY(!f.s().hasProject());
        QVERIFY(f.s().tree.isEmpty());
        QVERIFY(!f.a("Save")->isEnabled());
        QVERIFY(morlatest::readAll(f.folder(u"Alpha"_s) + u"/Alpha.nod"_s)
                    .contains("3 1 0 0 0 Anger\r\n"));
        // The closed project is still stored as the last project.
        QCOMPARE(f.settings->read().lastProject, f.folder(u"Alpha"_s));
        QCOMPARE(f.ui.pendingAnswers(), 0);
    }

    void open_failures_data()
    {
        QTest::addColumn<QString>("remove");  // the file taken out of the project folder
        QTest::addColumn<QString>("message"); // the start of what is shown
        // The dialog's verdict already says "contains no project" and offers no OK.
        QTest::newRow("no files table") << u"db1.dbf"_s << u"Open project"_s;
        QTest::newRow("no node file") << u"Alpha.nod"_s << u"Node file error"_s;
    }
    void open_failures()
    {
        QFETCH(QString, remove);
        QFETCH(QString, message);
        Fixture f;
        QVERIFY(f.create(u"Alpha"_s, {u"a.rtf"_s}));
        morlatest::trigger(f.w.get(), "Close");
        QVERIFY(QFile::remove(f.folder(u"Alpha"_s) + u'/' + remove));
        f.answerOpen(f.folder(u"Alpha"_s));
        // Only the node-file row shows a message that needs an Ok; in the other row the open
        // dialog itself refuses.
        if (message != u"Open project"_s)
            f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "Open");
        QCOMPARE(f.ui.pendingAnswers(), 0);
        QVERIFY2(f.ui.lastText().startsWith(message), qPrintable(f.ui.lastText()));
        QVERIFY(!f.s().hasProject());
        QVERIFY(f.s().tree.isEmpty());
        QCOMPARE(f.w->windowTitle(), u"Velmoran Morla"_s);
        QVERIFY(!f.a("Save")->isEnabled());
    }

    void open_nodeFileCutShort_changesNothingAndSaysOnlyThat()
    {
        // A node file that cannot be read whole fails the open; nothing of the project is
        // brought in line from the part that was read (the leftover of an interrupted table
        // rebuild stays for an open that reads the whole tree), and nothing but the failure
        // is said.
        Fixture f;
        QVERIFY(f.create(u"Alpha"_s, {u"a.rtf"_s}));
        morlatest::trigger(f.w.get(), "Close");
        const QString folder = f.folder(u"Alpha"_s);
        // The copy is the leftover of an interrupted rebuild the comment above speaks of; it must
        // still be there afterwards.
        QVERIFY(QFile::copy(folder + u"/db1.dbf"_s, folder + u"/_$tbl.dbf"_s));
        QByteArray nod = morlatest::readAll(folder + u"/Alpha.nod"_s);
        // An unreadable line, and after it a line that would add a node, appended to the valid
        // lines.
        nod += "not a node line\r\n5 1 0 0 0 Anger\r\n";
        morlatest::writeAll(folder + u"/Alpha.nod"_s, nod);
        // Names and contents of every file, hidden ones included, so any change, new file or
        // removal shows up.
        const auto contents = [&folder] {
            QMap<QString, QByteArray> files;
            const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            for (const QString &name : names)
                files.insert(name, morlatest::readAll(folder + u'/' + name));
            return files;
        };
        const auto before = contents();
        // The log size before the open, so the check below can see that exactly one message was
        // added.
        const qsizetype shown = f.ui.log().size();

        f.ui.answerButton(Interaction::Ok);
        // openProject is called directly, so no Open dialog is involved.
        QVERIFY(!f.w->openProject(folder));
        QCOMPARE(f.ui.pendingAnswers(), 0);
        QCOMPARE(f.ui.log().size(), shown + 1);
        QVERIFY2(f.ui.lastText().startsWith(u"Node file error"_s), qPrintable(f.ui.lastText()));
        QVERIFY(!f.s().hasProject());
        QVERIFY(f.s().tree.isEmpty());
        QCOMPARE(contents(), before);
        // The failed open leaves no lock file.
        QVERIFY(!QFileInfo::exists(ProjectLock::lockFilePath(folder)));
    }

    void open_lastProjectWithoutMpf_nameIsWholeFolder()
    {
        Fixture f;
        QVERIFY(f.create(u"Alpha"_s, {}));
        morlatest::trigger(f.w.get(), "Close");
        const QString plain = f.dir.filePath(u"Plain"_s);
        // Renamed to Plain without .mpf, with the node file renamed to match the folder.
        QVERIFY(QDir().rename(f.folder(u"Alpha"_s), plain));
        QVERIFY(QFile::rename(plain + u"/Alpha.nod"_s, plain + u"/Plain.nod"_s));
        QVERIFY(f.w->openProject(plain));
        // With no .mpf to strip, the name is the whole folder name.
        QCOMPARE(f.s().projectName, u"Plain"_s);
        QCOMPARE(f.w->windowTitle(), u"Velmoran Morla - using project Plain"_s);
    }

    void open_missingValuesTable_saidAndProjectOpens()
    {
        Fixture f;
        QVERIFY(f.create(u"Alpha"_s, {u"a.rtf"_s}));
        // Work gets id 3, after nodes 0 to 2, and is marked as having values; no values table was
        // written for it.
        Node *work = f.s().tree.appendChild(f.s().tree.topNode(), u"Work"_s, nsValues,
                                            f.s().tree.takeNextNodeId(), 0, 0);
        f.s().tree.appendChild(work, u"Paid"_s, 0, f.s().tree.takeNextNodeId(), 0, 0);
        // The close saves the two new nodes, as the reopened tree shows.
        morlatest::trigger(f.w.get(), "Close");
        f.ui.answerButton(Interaction::Ok);
        QVERIFY(f.w->openProject(f.folder(u"Alpha"_s)));
        // The message names db3.dbf; after its Ok the project still opens.
        QVERIFY2(f.ui.lastText().contains(u"db3.dbf"_s), qPrintable(f.ui.lastText()));
        Node *loaded = f.s().tree.findNodeById(3);
        // The node keeps its state but has no table, and the files table still opens.
        QVERIFY(loaded && !loaded->data.varTable);
        QCOMPARE(loaded->state(), int(nsValues));
        QVERIFY(variableTable(f.s().tree.filesNode())->isOpen());
    }

    void addFiles_appendsNodesAndRows()
    {
        Fixture f;
        QVERIFY(f.create(u"Alpha"_s, {u"b.rtf"_s}));
        const QString db1 = f.folder(u"Alpha"_s) + u"/db1.dbf"_s;
        // Row 0 gets 5 in the column setNumCod writes, to show that an existing row is kept as it
        // is.
        QVERIFY(variableTable(f.s().tree.filesNode())->setNumCod(0, 5));
        f.ui.answerDialog([&f](QDialog &d) {
            auto *loc = qobject_cast<TextFileChooser *>(&d);
            // The files of the project are shown as chosen and not offered again.
            if (!loc || loc->chosen() != QStringList{f.texts[1]})
                return int(QDialog::Rejected);
            loc->folderList()->setFolder(f.dir.filePath(u"Texts"_s));
            // b is not offered again, so only a and c are listed.
            if (!QTest::qWaitFor([loc] { return loc->fileList()->count() == 2; }))
                return int(QDialog::Rejected);
            QTest::mouseClick(loc->selectAllButton(), Qt::LeftButton);
            QTest::mouseClick(loc->doneButton(), Qt::LeftButton);
            return loc->result();
        });
        // Cleared, so the check below shows that the command itself marks the tree modified.
        f.s().tree.setTreeModified(false);
        morlatest::trigger(f.w.get(), "NamesAdd");
        QCOMPARE(f.ui.pendingAnswers(), 0);
        QCOMPARE(f.w->selectedNode(), f.s().tree.filesNode());
        QVERIFY(f.s().tree.treeModified());
        const Node *files = f.s().tree.filesNode();
        QCOMPARE(files->childCount(), 3);
        // The existing node keeps id 2; the new nodes get 3 and 4, with a before c.
        QCOMPARE(files->child(0)->data.id, 2);
        QCOMPARE(files->child(1)->name(), f.texts[0]);
        QCOMPARE(files->child(1)->data.id, 3);
        QCOMPARE(files->child(2)->data.id, 4);
        QStringList seq;
        // Each row as its file name, its number from 1 and the value setNumCod set.
        for (const QVariantList &row : projecttest::rowsOf(db1))
            seq << row[2].toString().section(u'/', -1) + u' ' + row[3].toString() + u' ' +
                       row[4].toString();
        // b keeps its 5; a and c are appended as 2 and 3, each with 0.
        QCOMPARE(seq, (QStringList{u"b.rtf 1 5"_s, u"a.rtf 2 0"_s, u"c.rtf 3 0"_s}));
    }

    void removeFiles_deletesCatalogAndNode()
    {
        Fixture f;
        QVERIFY(f.create(u"Alpha"_s, {u"a.rtf"_s, u"b.rtf"_s, u"c.rtf"_s}));
        // Dot and slashes become underscores: b.rtf in /t/Texts gives "b_rtf_" + "_t_Texts" +
        // ".cat", that is b_rtf__t_Texts.cat.
        const QString catalog = f.folder(u"Alpha"_s) + u"/b_rtf_"_s +
                                f.dir.filePath(u"Texts"_s).replace(u'/', u'_') + u".cat"_s;
        morlatest::writeAll(catalog, "x");
        f.ui.answerDialog([](QDialog &d) {
            auto *rem = qobject_cast<RemoveTextFilesDialog *>(&d);
            if (!rem || rem->fileList()->count() != 3)
                return int(QDialog::Rejected);
            // Items 1 and 2 are b and c, listed in the order they were added.
            rem->fileList()->item(1)->setSelected(true);
            rem->fileList()->item(2)->setSelected(true);
            QTest::mouseClick(rem->removeButton(), Qt::LeftButton);
            return rem->result();
        });
        f.s().tree.setTreeModified(false);
        morlatest::trigger(f.w.get(), "NamesRemove");
        QCOMPARE(f.ui.pendingAnswers(), 0);
        QCOMPARE(f.s().tree.filesNode()->childCount(), 1);
        QCOMPARE(f.s().tree.filesNode()->child(0)->name(), f.texts[0]);
        // b's catalog is deleted, but the text file b.rtf itself stays.
        QVERIFY(!QFileInfo::exists(catalog));
        QVERIFY(QFileInfo::exists(f.texts[1]));
        QVERIFY(f.s().tree.treeModified());
        // The rows go when the table is next brought in line.
        QCOMPARE(variableTable(f.s().tree.filesNode())->rowCount(), 3);
    }

    void fixedLineLength_onlyForTextFiles()
    {
        Fixture f;
        QVERIFY(f.create(u"Alpha"_s, {u"a.rtf"_s}));
        QAction *fixed = f.a("FixedLineLength");
        Node *text = f.s().tree.findNodeById(2);
        // With the top node selected, the toggle changes nothing, not even the modified flag.
        f.w->selectNode(f.s().tree.topNode());
        f.s().tree.setTreeModified(false);
        const bool checked = fixed->isChecked();
        fixed->trigger();
        QCOMPARE(fixed->isChecked(), checked);
        QCOMPARE(f.s().tree.topNode()->data.flags, 0);
        QVERIFY(!f.s().tree.treeModified());

        f.w->selectNode(text);
        fixed->trigger();
        QVERIFY(fixed->isChecked());
        // On a text node the toggle sets nfFixedLines and marks the tree modified; a second
        // trigger clears it again.
        QCOMPARE(text->data.flags, int(nfFixedLines));
        QVERIFY(f.s().tree.treeModified());
        fixed->trigger();
        QVERIFY(!fixed->isChecked());
        QCOMPARE(text->data.flags, 0);
    }
};

MORLA_TEST(TestProjectCommands)
#include "tst_projectcommands.moc"

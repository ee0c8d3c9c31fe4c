/*
 * Qt Test cases drive the main window through its named actions, public methods and key presses,
 * then check menus, captions, enabled states, settings and the bytes left on disk. Each test
 * builds its own Fixture, which owns a temporary folder, a scripted interaction that answers
 * dialogs in advance and logs what was asked, a settings store in that folder and the window.
 * Fixture::open writes the sample project with makeProject, opens it and switches project commands
 * on; tests that need a damaged or locked folder call makeProject or openProject themselves.
 * Dialog answers must be queued with answerButton or answerFont before the action that asks.
 */
#include "core/nodes/nodefile.h"
#include "core/platform/dbase/dbftable.h"
#include "core/platform/delayedwriter.h"
#include "core/platform/settings.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/shell/helpwindow.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/messagewindow.h"
#include "ui/tree/nodetreemodel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// A project folder that opens: Alpha.mpf with its node file and a files table.
QString makeProject(const QTemporaryDir &dir, const QByteArray &nodeFile)
{
    // The project is a folder ending in .mpf whose node file carries the same base name, so
    // Alpha.mpf holds Alpha.nod.
    const QString folder = dir.filePath(u"Alpha.mpf"_s);
    QDir().mkpath(folder);
    morlatest::writeAll(folder + u"/Alpha.nod"_s, nodeFile);
    // The values nodes' tables (files and Work), which opening the project opens.
    createVariableTable(folder + u"/db1.dbf"_s, nullptr);
    // db7 goes with node 7 (Work) and db1 with node 1 (files); these are the two lines of kSample
    // whose fifth field is 8.
    createVariableTable(folder + u"/db7.dbf"_s, nullptr);
    // Returns the folder path that openProject expects, not the node file path.
    return folder;
}

// Each CRLF-ended line gives an id, a depth (0 for the top, 1 for its children, 2 below), a flag,
// a colour and a further number before the name. The highest id is 11, so the tree's next id is
// 12. The flag is 1 only on node 3, which is what checks Fixed line length when that node is
// selected.
const QByteArray kSample = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                           "2 2 0 8421376 0 /home/ann/interview1.rtf\r\n"
                           "3 2 1 8421376 0 /home/ann/notes.txt\r\n"
                           "4 1 0 255 0 Emotions\r\n5 2 0 33023 0 Anger\r\n6 2 0 32768 1 Joy\r\n"
                           "7 1 0 16711680 8 Work\r\n8 2 0 0 0 Paid\r\n9 2 0 0 0 Unpaid\r\n"
                           "10 1 0 0 2 \xFETrash\r\n11 2 0 0 0 Old code\r\n";

// Members are destroyed in reverse order, so the window goes before the settings it holds a
// reference to, and the temporary folder is removed last, after everything writing into it.
struct Fixture
{
    // Holds settings.ini and every project folder; both vanish when the fixture is destroyed.
    QTemporaryDir dir;
    // Answers queued here are used by the window's message boxes and font dialog in order, and
    // each question is kept in log() for the checks.
    ScriptedInteraction ui;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> w;

    Fixture()
    {
        // settings.ini does not exist yet, so the window starts with the first-start defaults
        // checked in firstStart_defaultsAndNoLastProject.
        settings = std::make_unique<SettingsStore>(dir.filePath(u"settings.ini"_s));
        // The window receives the store by reference, which is why settings is built first and
        // outlives it.
        w = std::make_unique<MainWindow>(ui, *settings);
        // the help document as the build puts it beside the program
        w->state().programFolder = QStringLiteral(MORLA_SOURCE_DIR) + u"/resources/"_s;
    }
    // Returns the window's action of that object name; a misspelled name gives a null pointer and
    // the test crashes rather than failing.
    QAction *a(const char *name) { return w->action(QString::fromLatin1(name)); }
    // Captions of the top-level menu bar entries in order, which is how the tests tell which of
    // the window's bars is showing.
    QStringList barCaptions() const
    {
        QStringList out;
        for (QAction *x : w->menuBar()->actions())
            out << x->text();
        return out;
    }
    // Opening alone leaves commands as they were, so open() switches them on itself; tests that
    // check Save, Close or Edit rely on this.
    bool open()
    {
        const QString folder = makeProject(dir, kSample);
        // On failure the commands are left untouched, and QVERIFY(f.open()) stops the test there.
        if (!w->openProject(folder))
            return false;
        w->setCommandState(true);
        return true;
    }
};

} // namespace

class TestMainWindow final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStart_defaultsAndNoLastProject()
    {
        Fixture f;
        // With no stored settings, the window takes this default geometry.
        QCOMPARE(f.w->pos(), QPoint(200, 100));
        QCOMPARE(f.w->size(), QSize(500, 350));
        QCOMPARE(f.w->windowTitle(), u"Velmoran Morla"_s);
        // No last project is stored, so both the item and the separator above it stay hidden.
        QVERIFY(!f.a("LastProject")->isVisible());
        QVERIFY(!f.a("LastProjectSeparator")->isVisible());
        QVERIFY(!f.a("Analyze")->isEnabled());
        QCOMPARE(f.w->currentMenuBar(), MainWindow::MainMenu1);
    }

    void menuBars_captionsInOrderAndSwitching()
    {
        Fixture f;
        // The trailing entry with leading spaces is a caption that names the current bar, and "|"
        // sits as a bar entry of its own before Help.
        QCOMPARE(f.barCaptions(),
                 (QStringList{u"&Project"_s, u"&Edit"_s, u"&Code"_s, u"&Retrieve"_s, u"&Analyze"_s,
                              u"Calculate"_s, u"&Options"_s, u"|"_s, u"&Help"_s,
                              u"       <--- Main menu"_s}));
        QVERIFY(f.a("Bar")->menu() == nullptr); // "|" is a command, not a submenu
        QVERIFY(f.open());
        // Triggering Nodes swaps in the node-editing bar; Return brings the main bar back.
        morlatest::trigger(f.w.get(), "Nodes");
        QCOMPARE(f.barCaptions(), (QStringList{u"&Add"_s, u"&Delete"_s, u"&Edit"_s, u"&Tools"_s,
                                               u"&Return"_s, u"       <---  Edit node menu"_s}));
        morlatest::trigger(f.w.get(), "Return");
        QCOMPARE(f.w->currentMenuBar(), MainWindow::MainMenu1);
        // Coding mode shows a bar of three entries and a status text telling the user how to get
        // the menus back, and leaving it clears that text.
        f.w->enterCodingState();
        QCOMPARE(f.barCaptions(),
                 (QStringList{u"&Add node"_s, u"Code &using latest"_s, u"&Cancel "_s}));
        QCOMPARE(f.w->statusText(), u" To activate menues:  return from coding"_s);
        f.w->leaveCodingState();
        QCOMPARE(f.w->currentMenuBar(), MainWindow::MainMenu1);
        QCOMPARE(f.w->statusText(), QString());
    }

    // An empty hint means no status tip, and help 0 means the action has no helpContext property,
    // since toInt on a missing property gives 0. Captions are compared exactly, trailing spaces
    // included.
    void menuItems_hintsAndHelpContexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("help");
        QTest::newRow("project") << u"Project"_s << u"&Project"_s << u"Begin or end using Morla"_s
                                 << 1100;
        QTest::newRow("new") << u"New"_s << u"&New"_s << u"Define a new project"_s << 1120;
        QTest::newRow("open") << u"Open"_s << u"&Open"_s << u"Open an existing project"_s << 1130;
        QTest::newRow("save") << u"Save"_s << u"&Save"_s << u"Save everything"_s << 1145;
        QTest::newRow("close") << u"Close"_s << u"&Close"_s << u"save and close project"_s << 1140;
        QTest::newRow("exit") << u"Exit"_s << u"E&xit"_s << u"Good Bye"_s << 1150;
        QTest::newRow("bar") << u"Bar"_s << u"|"_s << u"Try this"_s << 0;
        QTest::newRow("latest") << u"CodeUsingLatest"_s << u"Code &using latest"_s << u"xxx"_s << 0;
        QTest::newRow("fixed") << u"FixedLineLength"_s << u"Fixed line length"_s << QString()
                               << 1270;
        QTest::newRow("do retrieve") << u"DoRetrieve"_s << u"Do retrieve "_s << QString() << 1454;
        QTest::newRow("spss acc") << u"SpssAccumulated"_s << u"SPSS - files accumulated"_s
                                  << QString() << 1466;
        QTest::newRow("upgrade") << u"Upgrade"_s << u"Upgrade"_s << QString() << 6300;
        QTest::newRow("sort") << u"SortSubTree"_s << u"Sort sub tree"_s << QString() << 3282;
        QTest::newRow("this and below")
            << u"ColorThisBelow"_s << u"This and below"_s << QString() << 3210;
        QTest::newRow("popup pacify") << u"PopPacify"_s << u"pacify"_s << QString() << 0;
    }
    void menuItems_hintsAndHelpContexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(int, help);
        Fixture f;
        QAction *a = f.w->action(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->statusTip(), hint);
        QCOMPARE(a->property("helpContext").toInt(), help);
    }

    void setCommandState_table_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("open") << true;
        QTest::newRow("closed") << false;
    }
    // New, Open and Exit work with or without a project, whereas Upgrade and Cleanup are offered
    // only while none is open.
    void setCommandState_table()
    {
        QFETCH(bool, open);
        Fixture f;
        f.w->setCommandState(open);
        for (const char *n : {"Save", "Close", "Edit", "Retrieve", "Calculate"})
            QCOMPARE(f.a(n)->isEnabled(), open);
        QCOMPARE(f.a("Upgrade")->isEnabled(), !open);
        QCOMPARE(f.a("Cleanup")->isVisible(), !open);
        // With a project open, Code follows the selected node (see the selection test), so it is
        // checked only for the closed case.
        if (!open)
            QVERIFY(!f.a("Code")->isEnabled());
        for (const char *n : {"New", "Open", "Exit"})
            QVERIFY(f.a(n)->isEnabled());
    }

    void selection_enablesByKindOfNode_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("analyze");
        QTest::addColumn<bool>("spssAccumulatedVisible");
        QTest::addColumn<bool>("code");
        QTest::addColumn<bool>("subNode");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<bool>("editValuesVisible");
        // Columns follow the fetch order: analyze, SPSS accumulated visible, code, sub node,
        // rename, edit values visible. Ids refer to kSample: 1 files, 7 Work, 2 a text file, 5
        // Anger, 0 the top node.
        QTest::newRow("files node") << 1 << true << false << false << false << true << true;
        QTest::newRow("other values node") << 7 << true << true << false << true << true << true;
        QTest::newRow("text-file node") << 2 << false << true << true << false << false << false;
        QTest::newRow("code node") << 5 << false << true << false << true << true << false;
        QTest::newRow("top node") << 0 << false << true << false << false << true << false;
    }
    void selection_enablesByKindOfNode()
    {
        QFETCH(int, id);
        QFETCH(bool, analyze);
        QFETCH(bool, spssAccumulatedVisible);
        QFETCH(bool, code);
        QFETCH(bool, subNode);
        QFETCH(bool, rename);
        QFETCH(bool, editValuesVisible);
        Fixture f;
        QVERIFY(f.open());
        // the other values node first, so the files node's hiding shows
        f.w->selectNode(f.w->state().tree.findNodeById(7));
        // When id is 7 the second selection repeats the first and the row checks Work alone.
        f.w->selectNode(f.w->state().tree.findNodeById(id));
        QCOMPARE(f.a("Analyze")->isEnabled(), analyze);
        QCOMPARE(f.a("SpssAccumulated")->isVisible(), spssAccumulatedVisible);
        QCOMPARE(f.a("Code")->isEnabled(), code);
        QCOMPARE(f.a("SubNode")->isEnabled(), subNode);
        QCOMPARE(f.a("PopAddSub")->isEnabled(), subNode);
        QCOMPARE(f.a("NodeName")->isEnabled(), rename);
        QCOMPARE(f.a("EditValues")->isVisible(), editValuesVisible);
    }

    void selection_statusColourAndFixedLines()
    {
        Fixture f;
        QVERIFY(f.open());
        auto *status = f.w->findChild<QLabel *>(u"StatusText"_s);
        QVERIFY(status);
        // The stored value has red in its low byte: 33023 is 0x0080FF, so red 255, green 128, blue
        // 0.
        f.w->selectNode(f.w->state().tree.findNodeById(5)); // colour 33023 = 0x0080FF
        QCOMPARE(f.w->statusColor(), QColor(255, 128, 0));
        // The label's text turns black on the light orange and white on the pure blue.
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::black));
        // 16711680 is 0xFF0000, which with red in the low byte is blue 255 and nothing else.
        f.w->selectNode(f.w->state().tree.findNodeById(7)); // pure blue
        QCOMPARE(f.w->statusColor(), QColor(0, 0, 255));
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::white));
        // Node 3 carries flag 1 in the node file and node 2 carries 0, so the check mark follows
        // whichever text node is selected.
        f.w->selectNode(f.w->state().tree.findNodeById(3));
        QVERIFY(f.a("FixedLineLength")->isChecked());
        f.w->selectNode(f.w->state().tree.findNodeById(2));
        QVERIFY(!f.a("FixedLineLength")->isChecked());
    }

    void openProject_loadsTreeCollapsesPassiveSelectsTop()
    {
        Fixture f;
        QVERIFY(f.open());
        ProjectSession &s = f.w->state();
        QCOMPARE(f.w->windowTitle(), u"Velmoran Morla - using project Alpha"_s);
        QCOMPARE(f.w->selectedNode(), s.tree.topNode());
        QCOMPARE(s.tree.trashNode(), s.tree.findNodeById(10));
        // One past the highest id in the node file, 11.
        QCOMPARE(s.tree.nextNodeId(), 12);
        // Loading alone does not mark the tree as changed.
        QVERIFY(!s.tree.treeModified());
        QCOMPARE(s.lastProject, f.dir.filePath(u"Alpha.mpf"_s));
        auto *view = f.w->treeView();
        // Node 4 sits at depth 1 and is shown expanded, while node 6 at depth 2 is left collapsed.
        QVERIFY(view->isExpanded(f.w->treeModel()->indexOf(s.tree.findNodeById(4))));
        QVERIFY(!view->isExpanded(f.w->treeModel()->indexOf(s.tree.findNodeById(6))));
    }

    void openProject_missingFilesTable_failsWithMessage()
    {
        Fixture f;
        f.ui.answerButton(Interaction::Ok);
        // The folder was never created, so the open fails before anything is loaded; the one
        // queued Ok answers the message it shows.
        QVERIFY(!f.w->openProject(f.dir.filePath(u"Nothing.mpf"_s)));
        QCOMPARE(f.ui.lastText(), u"Selected project does not exist"_s);
        QVERIFY(!f.w->state().hasProject());
        QVERIFY(f.w->state().tree.isEmpty());
    }

    void close_showsLastProjectAndWritesSettings()
    {
        Fixture f;
        QVERIFY(f.open());
        // The position is set after opening so that closing, not opening, is shown to store it.
        f.w->move(33, 44);
        QVERIFY(!f.a("LastProject")->isVisible());
        morlatest::trigger(f.w.get(), "Close");
        QVERIFY(f.a("LastProject")->isVisible());
        QCOMPARE(f.a("LastProject")->text(), f.dir.filePath(u"Alpha.mpf"_s));
        QCOMPARE(f.w->windowTitle(), u"Velmoran Morla"_s);
        QVERIFY(!f.w->state().hasProject());
        const StoredSettings s = f.settings->read();
        QCOMPARE(s.lastProject, f.dir.filePath(u"Alpha.mpf"_s));
        QCOMPARE(s.left, 33);
        QCOMPARE(s.top, 44);
        // the node file was written whole again
        QCOMPARE(morlatest::readAll(f.dir.filePath(u"Alpha.mpf/Alpha.nod"_s)), kSample);
        // and the last-project item opens it again without a dialog
        morlatest::trigger(f.w.get(), "LastProject");
        QVERIFY(f.w->state().hasProject());
        QVERIFY(f.a("Save")->isEnabled());
    }

    // A project whose node file is damaged does not open: the last-project item and the
    // caption go on naming what is really there to open.
    void openProject_damagedNodeFileLeavesTheLastProject()
    {
        Fixture f;
        QVERIFY(f.open());
        const QString alpha = f.dir.filePath(u"Alpha.mpf"_s);
        morlatest::trigger(f.w.get(), "Close");
        const QString beta = f.dir.filePath(u"Beta.mpf"_s);
        QDir().mkpath(beta);
        // The second line is not a node line, so reading the node file fails after the top node
        // has been read.
        morlatest::writeAll(beta + u"/Beta.nod"_s, "0 0 0 0 0 Beta\r\nthis is no node line\r\n");
        createVariableTable(beta + u"/db1.dbf"_s, nullptr);
        f.ui.answerButton(Interaction::Ok);
        QVERIFY(!f.w->openProject(beta));
        // Zero pending answers means the queued Ok was taken, so a message was shown for the
        // failure.
        QCOMPARE(f.ui.pendingAnswers(), 0);
        // A failed open leaves the last-project path, its menu item and the bare title as they
        // were.
        QCOMPARE(f.w->state().lastProject, alpha);
        QVERIFY(f.a("LastProject")->isVisible());
        QCOMPARE(f.a("LastProject")->text(), alpha);
        QCOMPARE(f.w->windowTitle(), u"Velmoran Morla"_s);
        morlatest::trigger(f.w.get(), "LastProject");
        QCOMPARE(f.w->state().projectFolder, alpha);
        QCOMPARE(f.w->windowTitle(), u"Velmoran Morla - using project Alpha"_s);
    }

    // The window holds the project's lock while it is open; a project another program holds
    // opens read-only when the user asks for it, and then nothing in it is written.
    void lock_takenWhileOpen_heldByAnotherOffersReadOnly_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("open read-only") << int(Interaction::OpenReadOnly);
        QTest::newRow("cancel") << int(Interaction::Cancel);
    }
    void lock_takenWhileOpen_heldByAnotherOffersReadOnly()
    {
        QFETCH(int, answer);
        Fixture f;
        QVERIFY(f.open());
        const QString folder = f.dir.filePath(u"Alpha.mpf"_s);
        const QString lockFile = folder + u"/morla.lock"_s;
        // Our lock is recognised by its pid line holding this process's id.
        const QByteArray ours =
            "pid=" + QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        QVERIFY(morlatest::readAll(lockFile).contains(ours));
        morlatest::trigger(f.w.get(), "Close");
        // Closing removes the lock file the window made.
        QVERIFY(!QFileInfo::exists(lockFile));

        // A lock written as if by another program on another host; the test afterwards checks that
        // it survives byte for byte.
        const QByteArray theirs = "Morla project lock\nuser=bob\nhost=fileserver-7\npid=4242\n"
                                  "program=morla\nsince=2026-03-01T09:15:00Z\n";
        morlatest::writeAll(lockFile, theirs);
        // Snapshot of every file in the folder, hidden ones included, by name and content, used to
        // prove the open left the folder unchanged.
        auto folderBytes = [&folder] {
            QMap<QString, QByteArray> out;
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                out.insert(name, morlatest::readAll(folder + u'/' + name));
            return out;
        };
        const auto before = folderBytes();
        f.ui.answerButton(answer);
        const bool opened = f.w->openProject(folder);
        const auto &asked = f.ui.log().last();
        // The question offers exactly two buttons, Open read-only and Cancel.
        QCOMPARE(asked.buttons, int(Interaction::OpenReadOnly | Interaction::Cancel));
        // The text must name the lock's user, host and pid as read from the lock file.
        QVERIFY2(asked.text.contains(u"in use by bob on fileserver-7 (process 4242"_s),
                 qPrintable(asked.text));
        QCOMPARE(opened, answer == Interaction::OpenReadOnly);
        if (!opened) {
            QVERIFY(!f.w->state().hasProject());
            QCOMPARE(f.w->windowTitle(), u"Velmoran Morla"_s);
        } else {
            // Even after setCommandState(true), a read-only project keeps the editing and saving
            // commands off while Retrieve stays on.
            f.w->setCommandState(true);
            QCOMPARE(f.w->windowTitle(), u"Velmoran Morla - using project Alpha (read-only)"_s);
            for (const char *name : {"Edit", "Code", "Save", "PopName", "PopAddSub"})
                QVERIFY2(!f.a(name)->isEnabled(), name);
            QVERIFY(f.a("Retrieve")->isEnabled());
            // Node 5 can normally be renamed (see the selection test), so its popup rename staying
            // off is due to read-only mode.
            f.w->selectNode(f.w->state().tree.findNodeById(5));
            QVERIFY(!f.a("PopName")->isEnabled());
            // A change made anyway is not written, neither shortly after it nor on closing.
            f.w->state().tree.setTreeModified(true);
            // Waiting twice the writer's delay gives a scheduled node-file write time to have run,
            // so finding nothing pending and the file unchanged shows none was scheduled.
            QTest::qWait(DelayedWriter::delayMs * 2);
            QVERIFY(!f.w->nodeFileWriter()->isPending());
            QCOMPARE(morlatest::readAll(folder + u"/Alpha.nod"_s), kSample);
            morlatest::trigger(f.w.get(), "Close");
            QVERIFY(!f.w->state().hasProject());
        }
        QCOMPARE(morlatest::readAll(folder + u"/Alpha.nod"_s), kSample);
        // The lock and every other file are unchanged, whether the user cancelled or opened
        // read-only and closed.
        QCOMPARE(folderBytes(), before); // their lock included
    }

    // A folder damaged by hand opens with a warning naming each finding: a text node the node
    // file lost is put back from the files table (and written on closing), a memo folder that
    // is a file is named.
    void openProject_damagedFolder_warnsAndPutsBackLostTextNode()
    {
        Fixture f;
        const QString folder = makeProject(f.dir, kSample);
        {
            // The table is closed at the end of this block, before the window opens the project
            // and reads it.
            DbfTable t;
            QVERIFY(t.open(folder + u"/db1.dbf"_s));
            QVERIFY(t.appendRow(
                {{kFieldIx, 0}, {kFieldId, 2}, {kFieldName, u"/home/ann/interview1.rtf"_s}}));
            QVERIFY(t.appendRow(
                {{kFieldIx, 1}, {kFieldId, 3}, {kFieldName, u"/home/ann/notes.txt"_s}}));
            // Id 12 is in the files table but not in the node file, so it is the lost text node.
            QVERIFY(t.appendRow(
                {{kFieldIx, 2}, {kFieldId, 12}, {kFieldName, u"/home/ann/lost.txt"_s}}));
        }
        // A plain file stands where the memo folder of node 3 would be.
        morlatest::writeAll(folder + u"/memo3"_s, "not a folder");
        // The warning listing the findings takes this Ok; the project still opens.
        f.ui.answerButton(Interaction::Ok);
        QVERIFY(f.w->openProject(folder));
        QCOMPARE(f.ui.log().last().caption, u"Warning"_s);
        const QString said = f.ui.lastText();
        QVERIFY2(said.contains(u"The node file lacked node 12 \"/home/ann/lost.txt\""_s) &&
                     said.contains(u"memo3 of the text /home/ann/notes.txt is not a folder"_s),
                 qPrintable(said));
        ProjectSession &s = f.w->state();
        const Node *lost = s.tree.findNodeById(12);
        QVERIFY(lost);
        QCOMPARE(lost->parent(), s.tree.filesNode());
        // Two text nodes came from the node file and one was put back from the table.
        QCOMPARE(s.tree.filesNode()->childCount(), 3);
        QVERIFY(s.tree.treeModified());
        // The id counter moves past the restored id, so new nodes never reuse 12.
        QVERIFY(s.tree.nextNodeId() > 12);
        f.w->setCommandState(true);
        morlatest::trigger(f.w.get(), "Close");
        QVERIFY(morlatest::readAll(folder + u"/Alpha.nod"_s)
                    .contains("12 2 0 8421376 0 /home/ann/lost.txt"));
        // The stray memo3 file is reported but never changed.
        QCOMPARE(morlatest::readAll(folder + u"/memo3"_s), QByteArray("not a folder"));
    }

    void close_nodeFileUnwritable_keepsProjectOpen()
    {
        Fixture f;
        QVERIFY(f.open());
        const QString folder = f.dir.filePath(u"Alpha.mpf"_s);
        // With the folder gone, the node file cannot be written on closing.
        QDir(folder).removeRecursively(); // the folder vanished (an unplugged disk)
        f.ui.answerButton(Interaction::Ok);
        f.w->closeProject();
        QVERIFY(f.ui.lastText().startsWith(u"Node File problem"_s));
        QCOMPARE(f.ui.log().last().caption, u"Error !"_s);
        // Because writing failed, the project and its tree stay loaded rather than being dropped.
        QVERIFY(f.w->state().hasProject());
        QVERIFY(!f.w->state().tree.isEmpty());
    }

    void closeQuery_asksWhileProjectOpen_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("yes") << int(Interaction::Yes) << true;
        QTest::newRow("no") << int(Interaction::No) << false;
    }
    void closeQuery_asksWhileProjectOpen()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        Fixture f;
        QVERIFY(f.open());
        f.w->show();
        f.ui.answerButton(answer);
        // close() returns whether the window accepted the close event, which depends on the
        // scripted answer to the exit question.
        QCOMPARE(f.w->close(), closes);
        QCOMPARE(f.ui.log().last().text, u"Exit Velmoran Morla?"_s);
        QCOMPARE(f.ui.log().last().caption, u"Question"_s);
        // Answering Yes closes the project as part of closing the window; No leaves it open.
        QCOMPARE(f.w->state().hasProject(), !closes);
    }

    void closeQuery_noProject_asksNothingWritesSettings()
    {
        Fixture f;
        f.w->show();
        QVERIFY(f.w->close());
        // With no project open, nothing is asked, yet closing still stores the geometry.
        QVERIFY(f.ui.log().isEmpty());
        QCOMPARE(f.settings->read().width, f.w->width());
        // Mwidth is the key under which the width is written in settings.ini.
        QVERIFY(morlatest::readAll(f.dir.filePath(u"settings.ini"_s)).contains("Mwidth"));
    }

    void closeQuery_codingOpen_refusedSilently()
    {
        Fixture f;
        QVERIFY(f.open());
        f.w->show();
        f.w->enterCodingState();
        // While coding, closing is refused without any question being asked.
        QVERIFY(!f.w->close());
        QVERIFY(f.ui.log().isEmpty());
    }

    void barItem_saysHello()
    {
        Fixture f;
        f.ui.answerButton(Interaction::Ok);
        // The "|" entry is an action that shows a message box, not a menu.
        morlatest::trigger(f.w.get(), "Bar");
        QCOMPARE(f.ui.log().last().text, u"How are you?"_s);
        QCOMPARE(f.ui.log().last().caption, u"Hello"_s);
    }

    void becomingActive_keepsPendingReindex()
    {
        Fixture f;
        QVERIFY(f.open());
        f.w->state().reindexPending = true;
        f.w->show();
        f.w->activateWindow();
        // The event is sent directly so that the window's activation handling runs within the
        // test.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(f.w.get(), &activate);
        // Becoming active leaves a pending reindex set rather than clearing it.
        QVERIFY(f.w->state().reindexPending);
        QVERIFY(f.a("Save")->isEnabled()); // a node is selected: project commands stay on
    }

    void runPick_dispatchesToTheModesHandler()
    {
        Fixture f;
        QVERIFY(f.open());
        Node *picked = nullptr;
        Node *anger = f.w->state().tree.findNodeById(5);
        f.w->selectNode(anger);
        // With no pick requested, runPick calls nothing.
        f.w->runPick(); // no pick requested: nothing
        QCOMPARE(picked, nullptr);
        // The callback receives the node picked; Return in the tree runs the pick on the selected
        // node, here Anger.
        f.w->requestPick(PickMode::Code, [&](Node *n) { picked = n; });
        QTest::keyClick(f.w->treeView(), Qt::Key_Return);
        QCOMPARE(picked, anger);
        picked = nullptr;
        // Cancelling resets the mode to None, after which runPick again calls nothing.
        morlatest::trigger(f.w.get(), "CancelPick");
        QCOMPARE(f.w->pickMode(), PickMode::None);
        f.w->runPick();
        QCOMPARE(picked, nullptr);
    }

    void defaultTextFont_takenByTree()
    {
        Fixture f;
        QFont chosen(u"Liberation Serif"_s, 14);
        // The queued font is returned by the next font dialog the window opens.
        f.ui.answerFont(chosen);
        morlatest::trigger(f.w.get(), "DefaultTextFont");
        QCOMPARE(f.w->defaultTextFont(), chosen);
        QCOMPARE(f.w->treeView()->font().family(), chosen.family());
        // A null answer stands for the dialog being cancelled, which leaves the previous font in
        // place.
        f.ui.answerFont(std::nullopt); // cancelled: nothing changes
        morlatest::trigger(f.w.get(), "DefaultTextFont");
        QCOMPARE(f.w->defaultTextFont(), chosen);
    }

    void help_f1OpensTopicOfFocusedWindow()
    {
        Fixture f;
        QVERIFY(f.open());
        f.w->show();
        // Key events reach the tree only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        f.w->treeView()->setFocus();
        QTest::keyClick(f.w->treeView(), Qt::Key_F1);
        // Topic 1000 is the one opened for the tree view, and the browser shows it as the fragment
        // of its source URL.
        QCOMPARE(f.w->helpWindow()->currentAnchor(), u"1000"_s);
        QVERIFY(f.w->helpWindow()->isLoaded());
        QCOMPARE(f.w->helpWindow()->browser()->source().fragment(), u"1000"_s);
        morlatest::trigger(f.w.get(), "HelpContents");
        QCOMPARE(f.w->helpWindow()->currentAnchor(), u"contents"_s);
        morlatest::trigger(f.w.get(), "HelpHowTo");
        QCOMPARE(f.w->helpWindow()->currentAnchor(), u"helponhelp"_s);
    }

    // Every help context of the menus has its topic in the help document.
    void helpDocument_hasTopicForEveryContext()
    {
        Fixture f;
        HelpWindow help(QStringLiteral(MORLA_SOURCE_DIR) + u"/resources/morla.hlp"_s);
        QVERIFY(help.isLoaded());
        const QStringList anchors = help.anchors();
        // Seeded with three contexts that no menu action carries, so their topics are checked too.
        QSet<int> contexts{1000, 1050, 3500};
        for (QAction *a : f.w->findChildren<QAction *>()) {
            // Actions without a helpContext give 0 and are skipped.
            if (const int c = a->property("helpContext").toInt())
                contexts.insert(c);
        }
        for (int c : contexts)
            QVERIFY2(anchors.contains(QString::number(c)), qPrintable(QString::number(c)));
        QVERIFY(anchors.contains(u"IDH_Upgrade"_s));
        QVERIFY(anchors.contains(u"helponhelp"_s));
        help.showSearch();
        help.searchBox()->setText(u"Trash"_s);
        // A search for a word the document contains has to list at least one topic.
        QVERIFY(help.topicList()->count() > 0);
    }
};

// Registers the class with the project's test runner.
MORLA_TEST(TestMainWindow)
#include "tst_mainwindow.moc"

// The node commands as the user reaches them: through the main window's actions, its dialogs,
// questions and colour dialog (answered by the scripted interaction), and drops on the tree.
#include "core/catalog/catalogfilename.h"
#include "core/nodes/nodefile.h"
#include "core/platform/codepage.h"
#include "core/platform/delayedwriter.h"
#include "core/platform/settings.h"
#include "core/platform/wincolor.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/progresswindow.h"
#include "ui/tree/newnodedialog.h"
#include "ui/tree/nodetreemodel.h"
#include "ui/tree/renamenodedialog.h"
#include "ui/tree/treecommands.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Alpha with two text files, Emotions (Anger, Joy passive), the values node Work (Paid,
// Unpaid) and, when asked, a Trash holding one node. Identifiers 0 to 11; next is 12.
QByteArray sampleTree(bool withTrash)
{
    QByteArray s = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                   "2 2 0 8421376 0 /home/ann/interview1.rtf\r\n"
                   "3 2 1 8421376 0 /home/ann/notes.txt\r\n"
                   "4 1 0 255 0 Emotions\r\n5 2 0 33023 0 Anger\r\n6 2 0 32768 1 Joy\r\n"
                   "7 1 0 16711680 8 Work\r\n8 2 0 0 0 Paid\r\n9 2 0 0 0 Unpaid\r\n";
    if (withTrash)
        s += "10 1 0 0 2 \xFETrash\r\n11 2 0 0 0 Old code\r\n";
    else
        s += "11 1 0 0 0 Spare\r\n";
    return s;
}

struct Fixture
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> w;
    QString folder;

    explicit Fixture(bool withTrash = true)
    {
        settings = std::make_unique<SettingsStore>(dir.filePath(u"settings.ini"_s));
        w = std::make_unique<MainWindow>(ui, *settings);
        folder = dir.filePath(u"Alpha.mpf"_s);
        QDir().mkpath(folder);
        morlatest::writeAll(folder + u"/Alpha.nod"_s, sampleTree(withTrash));
        // The variable tables of the files node and of Work, as the program makes them.
        NodeTree tables;
        QString error;
        if (!parseNodeFile(tables, sampleTree(withTrash), u"sample"_s).ok ||
            !createFilesTable(tables.filesNode(), folder, &error) ||
            !createVariableTableFor(tables.findNodeById(7), folder, 1, &error))
            qFatal("the sample's tables cannot be made: %s", qPrintable(error));
        if (!w->openProject(folder))
            qFatal("the sample project does not open");
        w->setCommandState(true);
        morlatest::trigger(w.get(), "Nodes");
    }
    ~Fixture()
    {
        if (ui.pendingAnswers() != 0)
            QTest::qFail("answers were queued that nothing asked for", __FILE__, __LINE__);
    }
    NodeTree &tree() { return w->state().tree; }
    Node *node(qint32 id) { return tree().findNodeById(id); }
    void select(qint32 id) { w->selectNode(node(id)); }
    void run(const char *action) { morlatest::trigger(w.get(), action); }
    QStringList childNames(qint32 id)
    {
        QStringList out;
        for (const auto &c : node(id)->children())
            out << c->name();
        return out;
    }
    QByteArray nodeFileOnDisk() { return morlatest::readAll(folder + u"/Alpha.nod"_s); }
    QString treeText() { return nodeFileText(tree().topNode()); }
    // Accepts "Specify new node" after checking what it shows; name empty: keep the proposal.
    void answerNewNode(const QString &name = QString(), bool changeColor = false)
    {
        ui.answerDialog([name, changeColor](QDialog &d) {
            auto &dialog = static_cast<NewNodeDialog &>(d);
            if (!name.isNull())
                dialog.nameEdit()->setText(name);
            dialog.changeColorBox()->setChecked(changeColor);
            return int(QDialog::Accepted);
        });
    }
};

QString trashName()
{
    return u"\u00feTrash"_s;
}

} // namespace

class TestTreeCommands final : public QObject
{
    Q_OBJECT

private:
    // Sends a drag of node dragged to pos over the tree's viewport; returns whether the tree
    // accepted the drop there.
    static bool dropAt(Fixture &f, Node *dragged, const QPoint &pos)
    {
        QTreeView *view = f.w->treeView();
        std::unique_ptr<QMimeData> mime(
            f.w->treeModel()->mimeData({f.w->treeModel()->indexOf(dragged)}));
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        QCoreApplication::processEvents(); // the move runs once the drag is over
        return move.isAccepted() && drop.isAccepted();
    }
    // Points over a node's picture or caption, and in the empty space right of it.
    static QPoint overCaption(Fixture &f, qint32 id)
    {
        const QRect r = f.w->treeView()->visualRect(f.w->treeModel()->indexOf(f.node(id)));
        return QPoint(r.left() + 8, r.center().y());
    }
    static QPoint rightOf(Fixture &f, qint32 id)
    {
        const QRect r = f.w->treeView()->visualRect(f.w->treeModel()->indexOf(f.node(id)));
        return QPoint(f.w->treeView()->viewport()->width() - 4, r.center().y());
    }
    static void showWindow(Fixture &f)
    {
        f.w->resize(600, 500);
        f.w->show();
        f.w->treeView()->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
    }

private Q_SLOTS:
    // Where a new node goes, what it is called and what colour it takes.
    void addNode_placementAndDefaults_data()
    {
        QTest::addColumn<bool>("withTrash");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("row");
        QTest::newRow("side of level 1, Trash: just before it")
            << true << QString(ActionId::SideNode) << 4 << 0 << 3;
        QTest::newRow("side of level 1, no Trash: last")
            << false << QString(ActionId::SideNode) << 4 << 0 << 4;
        QTest::newRow("side of the files node")
            << true << QString(ActionId::SideNode) << 1 << 0 << 3;
        QTest::newRow("sub node: last child") << true << QString(ActionId::SubNode) << 4 << 4 << 2;
        QTest::newRow("side of level 2") << true << QString(ActionId::SideNode) << 8 << 7 << 2;
        QTest::newRow("popup sub node") << true << QString(ActionId::PopAddSub) << 7 << 7 << 2;
        QTest::newRow("coding bar side node")
            << true << QString(ActionId::CodingAddSide) << 5 << 4 << 2;
    }
    void addNode_placementAndDefaults()
    {
        QFETCH(bool, withTrash);
        QFETCH(QString, command);
        QFETCH(int, selected);
        QFETCH(int, parent);
        QFETCH(int, row);
        Fixture f(withTrash);
        f.select(selected);
        const quint32 selectedColor = f.node(selected)->data.color;
        QString shownName;
        bool shownSelected = false, shownChecked = true;
        QColor shownPanel;
        f.ui.answerDialog([&](QDialog &d) {
            auto &dialog = static_cast<NewNodeDialog &>(d);
            shownName = dialog.nameEdit()->text();
            shownSelected = dialog.nameEdit()->selectedText() == shownName;
            shownChecked = dialog.changeColorBox()->isChecked();
            shownPanel = dialog.colorPanel()->palette().color(QPalette::Window);
            return int(QDialog::Accepted);
        });
        f.run(command.toLatin1().constData());
        QCOMPARE(f.ui.log().last().text, u"Specify new node"_s);
        QCOMPARE(shownName, u"Id12"_s);
        QVERIFY(shownSelected);
        QVERIFY(!shownChecked);
        QCOMPARE(shownPanel, fromWinColor(selectedColor));

        Node *added = f.node(12);
        QVERIFY(added);
        QCOMPARE(added->name(), u"Id12"_s); // the proposal kept: "Id" and its own identifier
        QCOMPARE(added->parent(), f.node(parent));
        QCOMPARE(added->row(), row);
        QCOMPARE(added->state(), 0);
        QCOMPARE(added->data.flags, 0);
        QCOMPARE(added->data.color, selectedColor);
        QCOMPARE(f.tree().nextNodeId(), 13);
        QVERIFY(f.tree().treeModified());
        QCOMPARE(f.w->selectedNode(), added);
        if (Node *trash = f.tree().trashNode())
            QCOMPARE(trash->row(), f.tree().topNode()->childCount() - 1);
    }

    // The colour dialog of a new node: a sub node's starts black, a side node's at the selected
    // node's colour, and the colour it holds when it closes is taken, even by Cancel.
    void addNode_changeColor_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QColor>("start");
        QTest::addColumn<quint32>("expected");
        const QColor anger = fromWinColor(33023);
        QTest::newRow("sub, chosen")
            << QString(ActionId::SubNode) << false << QColor(Qt::black) << 0x00FF00u;
        QTest::newRow("sub, cancelled: black")
            << QString(ActionId::SubNode) << true << QColor(Qt::black) << 0u;
        QTest::newRow("side, chosen") << QString(ActionId::SideNode) << false << anger << 0x00FF00u;
        QTest::newRow("side, cancelled: the sibling's")
            << QString(ActionId::SideNode) << true << anger << 33023u;
    }
    void addNode_changeColor()
    {
        QFETCH(QString, command);
        QFETCH(bool, cancel);
        QFETCH(QColor, start);
        QFETCH(quint32, expected);
        Fixture f;
        f.select(5); // Anger, 0x0080FF
        f.answerNewNode(u"Rage"_s, true);
        f.ui.answerColor(cancel ? std::nullopt : std::optional<QColor>(fromWinColor(0x00FF00)));
        f.run(command.toLatin1().constData());
        QCOMPARE(f.ui.log().last().kind, u"color"_s);
        QCOMPARE(f.ui.log().last().text, start.name());
        QCOMPARE(f.node(12)->name(), u"Rage"_s);
        QCOMPARE(f.node(12)->data.color, expected);
    }

    void addNode_cancelledOrRefused_addsNothing()
    {
        Fixture f;
        const QString before = f.treeText();
        f.select(4);
        f.ui.answerDialog([](QDialog &) { return int(QDialog::Rejected); });
        f.run("SubNode");
        // The top node takes no node: the menus offer none, and a side node is refused aloud.
        f.select(0);
        for (const char *a :
             {"SubNode", "SideNode", "PopAddSub", "PopAddSide", "CodingAddSub", "CodingAddSide"})
            QVERIFY(!f.w->action(QString::fromLatin1(a))->isEnabled());
        f.ui.answerButton(Interaction::Ok);
        f.w->findChild<TreeCommands *>()->addNode(TreeEditor::Place::Side);
        QCOMPARE(f.ui.log().last().text, u"Do not add a side node to the top node"_s);
        QCOMPARE(f.ui.log().last().caption, u"Information"_s);
        f.w->findChild<TreeCommands *>()->addNode(TreeEditor::Place::Sub);
        // Below the files node nothing is added, and nothing is asked.
        f.select(2);
        f.w->findChild<TreeCommands *>()->addNode(TreeEditor::Place::Side);
        f.w->findChild<TreeCommands *>()->addNode(TreeEditor::Place::Sub);
        QCOMPARE(f.ui.log().size(), 2);
        QCOMPARE(f.treeText(), before);
        QCOMPARE(f.tree().nextNodeId(), 12);
    }

    // A typed name is kept as the node file can keep it.
    void addNode_typedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("as typed") << u"Anger at work"_s << u"Anger at work"_s;
        QTest::newRow("empty") << u""_s << u""_s;
        QTest::newRow("leading spaces go") << u"   Joy "_s << u"Joy "_s;
        QTest::newRow("pasted line break") << u"two\nlines"_s << u"two lines"_s;
        QTest::newRow("outside cp1252") << u"Ärger \u4e2d"_s << u"Ärger \u4e2d"_s;
    }
    void addNode_typedName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Fixture f;
        f.select(4);
        f.ui.answerDialog([typed](QDialog &d) {
            // straight into the edit box, as a paste would put it
            static_cast<NewNodeDialog &>(d).nameEdit()->setText(typed);
            return int(QDialog::Accepted);
        });
        f.run("SubNode");
        QCOMPARE(f.node(12)->name(), kept);
        QVERIFY(f.w->writeNodeFile(false));
        QVERIFY(f.w->loadProjectTree());
        QCOMPARE(f.node(12)->name(), kept);
    }

    void rename_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new name") << true << u"Fury"_s << u"Fury"_s;
        QTest::newRow("empty: unchanged") << true << u""_s << u"Anger"_s;
        QTest::newRow("cancelled") << false << u"Fury"_s << u"Anger"_s;
    }
    void rename()
    {
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Fixture f;
        showWindow(f);
        f.select(5);
        QString present, shownNew = u"x"_s;
        bool besideMenu = false;
        f.ui.answerDialog([&](QDialog &d) {
            auto &dialog = static_cast<RenameNodeDialog &>(d);
            // Right edge on the main window's, top just below its title bar and menu.
            const QRect main = f.w->geometry();
            const int frameTop = main.top() - f.w->frameGeometry().top();
            besideMenu = d.geometry().right() == main.right() &&
                         d.geometry().top() == main.top() + f.w->menuBar()->height() + frameTop;
            present = dialog.presentName()->text();
            shownNew = dialog.nameEdit()->text();
            dialog.nameEdit()->setText(typed);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        f.run("PopName");
        QCOMPARE(f.ui.log().last().text, u"Rename node"_s);
        QVERIFY(besideMenu);
        QCOMPARE(present, u"Anger"_s);
        QCOMPARE(shownNew, QString());
        QCOMPARE(f.node(5)->name(), expected);
        QCOMPARE(f.node(5)->data.id, 5);
        QVERIFY(f.tree().treeModified());
    }

    // Which nodes a colour command reaches: the selected node is Emotions' last child in a
    // tree where it has children of its own and a following branch (Work).
    void color_reachesExactlyItsNodes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("recoloured");
        QTest::addColumn<bool>("statusFollows");
        QTest::newRow("this") << u"ColorThis"_s << QList<int>{6} << true;
        QTest::newRow("this and below") << u"PopColorThisBelow"_s << QList<int>{6, 12, 13} << true;
        QTest::newRow("below") << u"ColorBelow"_s << QList<int>{12, 13} << false;
    }
    void color_reachesExactlyItsNodes()
    {
        QFETCH(QString, command);
        QFETCH(QList<int>, recoloured);
        QFETCH(bool, statusFollows);
        Fixture f;
        f.select(6); // Joy, the last child of Emotions
        f.answerNewNode();
        f.run("SubNode"); // 12 under Joy
        f.answerNewNode();
        f.run("SubNode"); // 13 under 12
        f.select(6);
        QMap<int, quint32> before;
        for (Node *n : f.tree().nodesInOrder())
            before.insert(n->data.id, n->data.color);
        f.tree().setTreeModified(false);
        const QColor chosen(10, 20, 30);
        f.ui.answerColor(chosen);
        f.run(command.toLatin1().constData());
        QCOMPARE(f.ui.log().last().text, fromWinColor(32768).name()); // opens on Joy's colour
        for (Node *n : f.tree().nodesInOrder()) {
            const bool expectChanged = recoloured.contains(n->data.id);
            QCOMPARE(n->data.color, expectChanged ? toWinColor(chosen) : before[n->data.id]);
        }
        QVERIFY(f.tree().treeModified());
        QCOMPARE(f.w->statusColor() == chosen, statusFollows);
        QCOMPARE(f.w->selectedNode(), f.node(6));

        // Cancelled: nothing changes.
        f.tree().setTreeModified(false);
        const QString text = f.treeText();
        f.ui.answerColor(std::nullopt);
        f.run(command.toLatin1().constData());
        QCOMPARE(f.treeText(), text);
        QVERIFY(!f.tree().treeModified());
    }

    void pacifyAndActivate_stateBitAndCollapse()
    {
        Fixture f;
        QTreeView *view = f.w->treeView();
        const QModelIndex work = f.w->treeModel()->indexOf(f.node(7));
        QVERIFY(view->isExpanded(work));
        f.select(7); // a values node: state 8
        f.run("PopPacify");
        QCOMPARE(f.node(7)->state(), 9);
        QVERIFY(!view->isExpanded(work));
        QVERIFY(f.tree().treeModified());
        f.tree().setTreeModified(false);
        f.run("Activate");
        QCOMPARE(f.node(7)->state(), 8);
        QVERIFY(!view->isExpanded(work)); // stays collapsed
        QVERIFY(f.tree().treeModified());
        // Expanding and collapsing leave the tree unmodified.
        f.tree().setTreeModified(false);
        for (const char *a : {"ExpandWhole", "CollapseLower", "ExpandLower", "CollapseWhole"})
            f.run(a);
        QVERIFY(!f.tree().treeModified());
    }

    // Every edit of the tree reaches the node file shortly after it, without Save or Close: a
    // kill then loses none of it (a new node's codings keep its name and colour).
    void edits_reachTheNodeFileShortlyAfter_data()
    {
        QTest::addColumn<qint32>("selected");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("line"); // of the node file afterwards
        QTest::newRow("new node") << 4 << u"SubNode"_s << QByteArray("12 2 0 255 0 Fresh\r\n");
        QTest::newRow("rename") << 5 << u"PopName"_s << QByteArray("5 2 0 33023 0 Fury\r\n");
        QTest::newRow("colour") << 5 << u"ColorThis"_s << QByteArray("5 2 0 1971210 0 Anger\r\n");
        QTest::newRow("pacify") << 5 << u"PopPacify"_s << QByteArray("5 2 0 33023 1 Anger\r\n");
        QTest::newRow("activate") << 6 << u"Activate"_s << QByteArray("6 2 0 32768 0 Joy\r\n");
    }
    void edits_reachTheNodeFileShortlyAfter()
    {
        QFETCH(qint32, selected);
        QFETCH(QString, command);
        QFETCH(QByteArray, line);
        Fixture f;
        const QByteArray before = f.nodeFileOnDisk();
        f.select(selected);
        if (command == u"SubNode"_s)
            f.answerNewNode(u"Fresh"_s);
        else if (command == u"PopName"_s)
            f.ui.answerDialog([](QDialog &d) {
                static_cast<RenameNodeDialog &>(d).nameEdit()->setText(u"Fury"_s);
                return int(QDialog::Accepted);
            });
        else if (command == u"ColorThis"_s)
            f.ui.answerColor(QColor(10, 20, 30));
        f.run(command.toLatin1().constData());
        QVERIFY(f.tree().treeModified());
        QVERIFY(!before.contains(line));
        QTRY_VERIFY_WITH_TIMEOUT(f.nodeFileOnDisk().contains(line), 3000);
        QTRY_VERIFY(!f.tree().treeModified());
        QCOMPARE(f.nodeFileOnDisk(), storedtext::encode(f.treeText()));
    }

    // A burst of edits makes one write, and an edit while a write is under way is written
    // after it.
    void edits_burstWrittenOnce()
    {
        Fixture f;
        int writes = 0;
        connect(f.w->nodeFileWriter(), &DelayedWriter::written, this, [&writes] { ++writes; });
        for (qint32 id : {5, 6, 8, 9}) {
            f.select(id);
            f.run("PopPacify");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.w->nodeFileWriter()->isPending(), 3000);
        QCOMPARE(writes, 1);
        QCOMPARE(f.nodeFileOnDisk(), storedtext::encode(f.treeText()));
        QVERIFY(!f.tree().treeModified());
    }

    void sort_ordersOneLevelCaseSensitiveLocaleAware()
    {
        Fixture f;
        f.select(4);
        for (const QString &name : {u"beta"_s, u"Alpha"_s, u"alpha"_s, u"Ärger"_s, u"zebra"_s}) {
            f.select(4);
            f.answerNewNode(name);
            f.run("SubNode");
        }
        // A grandchild order that the sort must not touch.
        f.select(5);
        f.answerNewNode(u"z"_s);
        f.run("SubNode");
        f.answerNewNode(u"a"_s);
        f.run("SideNode");
        f.select(4);
        f.tree().setTreeModified(false);
        f.w->state().reindexPending = true;
        f.run("SortSubTree");
        // The catalogs are brought in line at once, in the progress window.
        QVERIFY(!f.w->state().reindexPending);
        QCOMPARE(f.w->progressWindow()->windowTitle(), u"Reindexing catalogs"_s);
        QVERIFY(!f.w->progressWindow()->isVisible());
        QVERIFY(QFile::exists(catalogFileName(f.folder, u"/home/ann/notes.txt"_s)));
        QCOMPARE(f.childNames(4), (QStringList{u"alpha"_s, u"Alpha"_s, u"Anger"_s, u"Ärger"_s,
                                               u"beta"_s, u"Joy"_s, u"zebra"_s}));
        QCOMPARE(f.childNames(5), (QStringList{u"z"_s, u"a"_s}));
        QVERIFY(f.tree().treeModified());

        // The top node's children stay as they are.
        const QString text = f.treeText();
        f.tree().setTreeModified(false);
        f.select(0);
        f.run("SortSubTree");
        QCOMPARE(f.treeText(), text);
        QVERIFY(!f.tree().treeModified());
    }

    // "this and all lower" outside the Trash moves the node there, making the Trash the first
    // time; inside, it asks and deletes for good.
    void deleteThis_intoTrashThenForGood()
    {
        Fixture f(false);
        QVERIFY(!f.tree().trashNode());
        f.select(5);
        f.run("DeleteThis");
        Node *trash = f.tree().trashNode();
        QVERIFY(trash);
        QCOMPARE(trash->name(), trashName());
        QCOMPARE(trash->state(), 2);
        QCOMPARE(trash->data.id, 12);
        QCOMPARE(trash->data.color, 0u);
        QCOMPARE(f.tree().nextNodeId(), 13);
        QCOMPARE(trash->parent(), f.tree().topNode());
        QCOMPARE(trash->row(), f.tree().topNode()->childCount() - 1);
        QCOMPARE(f.node(5)->parent(), trash);
        QCOMPARE(f.w->selectedNode(), f.node(4)); // the former parent
        QVERIFY(f.tree().treeModified());
        QVERIFY(!f.w->state().reindexPending);
        QVERIFY(f.ui.log().isEmpty()); // moving into the Trash asks nothing
        QVERIFY(f.treeText().endsWith(u"11 1 0 0 0 Spare\r\n12 1 0 0 2 \u00feTrash\r\n"
                                      u"5 2 0 33023 0 Anger\r\n"_s));

        // A new level-1 node now goes before the Trash.
        f.select(11);
        f.answerNewNode();
        f.run("SideNode");
        QCOMPARE(f.node(13)->row(), trash->row() - 1);

        f.select(5);
        f.ui.answerButton(Interaction::No);
        f.run("DeleteThis");
        QCOMPARE(f.ui.log().last().text, u"Do you really want to delete nodes?"_s);
        QCOMPARE(f.ui.log().last().caption, u"Warning"_s);
        QCOMPARE(f.ui.log().last().buttons, int(Interaction::Yes | Interaction::No));
        QVERIFY(f.node(5));
        QVERIFY(!f.w->state().reindexPending);

        f.tree().setTreeModified(false);
        f.ui.answerButton(Interaction::Yes);
        f.run("DeleteThis");
        QVERIFY(!f.node(5));
        QCOMPARE(f.w->selectedNode(), trash);
        QVERIFY(f.tree().treeModified());
        QVERIFY(f.w->state().reindexPending);
        QVERIFY(!f.w->state().deletingNodes);
        QCOMPARE(f.tree().nextNodeId(), 14); // identifiers are not given again
    }

    void deleteLower_movesChildrenOrEmptiesTrash()
    {
        Fixture f;
        f.select(7);
        f.run("DeleteLower");
        Node *trash = f.node(10);
        QCOMPARE(f.childNames(10), (QStringList{u"Old code"_s, u"Paid"_s, u"Unpaid"_s}));
        QVERIFY(!f.node(7)->hasChildren());
        QCOMPARE(f.w->selectedNode(), f.node(7));
        QVERIFY(f.ui.log().isEmpty());

        f.select(10);
        f.ui.answerButton(Interaction::Yes);
        f.run("DeleteLower");
        QCOMPARE(f.ui.log().last().text, u"Do you really want to delete nodes?"_s);
        QCOMPARE(f.tree().trashNode(), trash); // the Trash itself remains
        QVERIFY(!trash->hasChildren());
        QVERIFY(!f.node(8) && !f.node(9) && !f.node(11));
        QVERIFY(f.w->state().reindexPending);
        QVERIFY(f.tree().treeModified());
    }

    // The delete commands do nothing, and ask nothing, on the nodes they leave alone.
    void delete_refusedSilently_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("selected");
        QTest::newRow("this: top") << u"DeleteThis"_s << 0;
        QTest::newRow("this: files") << u"DeleteThis"_s << 1;
        QTest::newRow("this: text file") << u"DeleteThis"_s << 2;
        QTest::newRow("this: Trash") << u"DeleteThis"_s << 10;
        QTest::newRow("lower: top") << u"DeleteLower"_s << 0;
        QTest::newRow("lower: files") << u"DeleteLower"_s << 1;
    }
    void delete_refusedSilently()
    {
        QFETCH(QString, command);
        QFETCH(int, selected);
        Fixture f;
        const QString before = f.treeText();
        f.select(selected);
        f.run(command.toLatin1().constData());
        QCOMPARE(f.treeText(), before);
        QVERIFY(f.ui.log().isEmpty());
        QVERIFY(!f.tree().treeModified());
    }

    // A values node's table files go only when it is deleted for good from the Trash.
    void delete_valuesNodeTableFilesOnlyWhenPurged()
    {
        Fixture f;
        const QString dbf = f.folder + u"/db7.dbf"_s, mdx = f.folder + u"/db7.MDX"_s;
        const QString other = f.folder + u"/db1.dbf"_s;
        QVERIFY(QFile::exists(dbf) && QFile::exists(mdx));
        f.select(7);
        f.run("DeleteThis");
        QCOMPARE(f.node(7)->parent(), f.tree().trashNode());
        QVERIFY(QFile::exists(dbf) && QFile::exists(mdx));
        // Emptying the tree (writing with clear-after) leaves them as well.
        QVERIFY(f.w->writeNodeFile(true));
        QVERIFY(f.w->loadProjectTree());
        QVERIFY(QFile::exists(dbf) && QFile::exists(mdx));

        f.select(7);
        f.ui.answerButton(Interaction::Yes);
        f.run("DeleteThis");
        QVERIFY(!f.node(7));
        QVERIFY(!QFile::exists(dbf));
        QVERIFY(!QFile::exists(mdx));
        QVERIFY(QFile::exists(other));
        QVERIFY(!f.w->state().deletingNodes);
    }

    // Drops: over a caption before the node, right of it as its last child; the refusals; the
    // node file written and the tree read back.
    void drop_zonesAndRefusals_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("written");     // moved (or not), written and read back
        QTest::addColumn<QString>("expected"); // the top node's, Emotions' and Joy's children
        const QString unchanged = u"files Emotions Work \u00feTrash | Anger Joy | "_s;
        QTest::newRow("over caption: before")
            << 8 << 4 << false << true << u"files Paid Emotions Work \u00feTrash | Anger Joy | "_s;
        QTest::newRow("right of: last child")
            << 8 << 4 << true << true << u"files Emotions Work \u00feTrash | Anger Joy Paid | "_s;
        QTest::newRow("before a level-2 node")
            << 8 << 6 << false << true << u"files Emotions Work \u00feTrash | Anger Paid Joy | "_s;
        QTest::newRow("into a passive node")
            << 8 << 6 << true << true << u"files Emotions Work \u00feTrash | Anger Joy | Paid"_s;
        QTest::newRow("onto the top: last but the Trash")
            << 5 << 0 << false << true << u"files Emotions Work Anger \u00feTrash | Joy | "_s;
        QTest::newRow("out of the Trash")
            << 11 << 4 << true << true
            << u"files Emotions Work \u00feTrash | Anger Joy Old code | "_s;
        QTest::newRow("into its own subtree") << 4 << 5 << true << true << unchanged;
        QTest::newRow("onto the files node") << 8 << 1 << false << false << unchanged;
        QTest::newRow("right of a text file") << 8 << 2 << true << false << unchanged;
        QTest::newRow("onto the Trash") << 8 << 10 << true << false << unchanged;
        QTest::newRow("dragging the Trash") << 10 << 4 << false << false << unchanged;
        QTest::newRow("dragging the files node") << 1 << 4 << false << false << unchanged;
        QTest::newRow("dragging a text file") << 2 << 4 << true << false << unchanged;
    }
    void drop_zonesAndRefusals()
    {
        QFETCH(int, dragged);
        QFETCH(int, target);
        QFETCH(bool, right);
        QFETCH(bool, written);
        QFETCH(QString, expected);
        Fixture f;
        showWindow(f);
        f.select(dragged);
        const QByteArray fileBefore = f.nodeFileOnDisk();
        const QPoint at = right ? rightOf(f, target) : overCaption(f, target);
        QVERIFY(dropAt(f, f.node(dragged), at));
        const QString shape = f.childNames(0).join(u' ') + u" | "_s + f.childNames(4).join(u' ') +
                              u" | "_s + f.childNames(6).join(u' ');
        QCOMPARE(shape, expected);
        QVERIFY(!f.tree().treeModified());
        QCOMPARE(f.w->state().reindexPending, written);
        if (written) {
            // The file on disk already has the move; the tree was read back from it, fully
            // expanded but for passive nodes, with the top node selected.
            QCOMPARE(f.nodeFileOnDisk(), storedtext::encode(f.treeText()));
            QCOMPARE(f.w->selectedNode(), f.tree().topNode());
            QTreeView *view = f.w->treeView();
            QVERIFY(view->isExpanded(f.w->treeModel()->indexOf(f.node(7))));
            if (f.node(6)->hasChildren())
                QVERIFY(!view->isExpanded(f.w->treeModel()->indexOf(f.node(6))));
        } else {
            QCOMPARE(f.nodeFileOnDisk(), fileBefore);
            QCOMPARE(f.w->selectedNode(), f.node(dragged));
        }
    }

    // Only the picture, the caption and the space right of a node take a drop.
    void drop_elsewhereNotAccepted()
    {
        Fixture f;
        showWindow(f);
        QTreeView *view = f.w->treeView();
        const QRect anger = view->visualRect(f.w->treeModel()->indexOf(f.node(5)));
        const QByteArray before = f.nodeFileOnDisk();
        f.select(8);
        // the indentation left of Anger
        QVERIFY(!dropAt(f, f.node(8), QPoint(anger.left() - 10, anger.center().y())));
        // below the last node
        const QRect last = view->visualRect(f.w->treeModel()->indexOf(f.node(11)));
        QVERIFY(!dropAt(f, f.node(8), QPoint(last.left() + 8, last.bottom() + 20)));
        QCOMPARE(f.nodeFileOnDisk(), before);
        QCOMPARE(f.node(8)->parent(), f.node(7));
        // A drag of another tree's node is not taken for ours.
        QMimeData foreign;
        foreign.setData(NodeTreeModel::nodeMimeType(), "1 2 8");
        QVERIFY(!f.w->treeModel()->draggedNode(&foreign));
        // The files node and its text files cannot even start a drag.
        for (qint32 id : {1, 2}) {
            const auto flags = f.w->treeModel()->flags(f.w->treeModel()->indexOf(f.node(id)));
            QVERIFY(!(flags & Qt::ItemIsDragEnabled));
        }
        QVERIFY(f.w->treeModel()->flags(f.w->treeModel()->indexOf(f.node(5))) &
                Qt::ItemIsDragEnabled);
    }

    void rightClick_popupOnSelectedNodeSelectionKept()
    {
        Fixture f;
        showWindow(f);
        f.select(5);
        QWidget *viewport = f.w->treeView()->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, {}, overCaption(f, 8));
        // The window system follows a right click with a context menu request.
        QContextMenuEvent request(QContextMenuEvent::Mouse, overCaption(f, 8),
                                  viewport->mapToGlobal(overCaption(f, 8)));
        QCoreApplication::sendEvent(viewport, &request);
        QCOMPARE(f.w->selectedNode(), f.node(5));
        QTRY_VERIFY(f.w->popupMenu()->isVisible());
        f.w->popupMenu()->close();
        // The left button still selects.
        QTest::mouseClick(f.w->treeView()->viewport(), Qt::LeftButton, {}, overCaption(f, 8));
        QCOMPARE(f.w->selectedNode(), f.node(8));
    }

    // A node file that cannot be written keeps the move in the tree instead of reading the old
    // file back over it.
    void drop_nodeFileUnwritable_keepsMove()
    {
        Fixture f;
        showWindow(f);
        f.select(8);
        QFile::remove(f.folder + u"/Alpha.nod"_s);
        QVERIFY(QDir().mkpath(f.folder + u"/Alpha.nod"_s)); // a folder where the file should be
        f.ui.answerButton(Interaction::Ok);
        QVERIFY(dropAt(f, f.node(8), rightOf(f, 4)));
        QVERIFY(f.ui.log().last().text.startsWith(u"Node File problem"_s));
        QCOMPARE(f.node(8)->parent(), f.node(4));
        QVERIFY(f.tree().treeModified());
    }
};

MORLA_TEST(TestTreeCommands)
#include "tst_treecommands.moc"

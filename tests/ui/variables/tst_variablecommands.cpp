#include "core/platform/settings.h"
#include "core/variables/variabletablemodel.h"
#include "support/core/testregistry.h"
#include "support/core/vartestutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/shell/mainwindow.h"
#include "ui/variables/addvariablesdialog.h"
#include "ui/variables/removevariablesdialog.h"
#include "ui/variables/variablewindow.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Files (two text files), Emotions (4) with two children and no table, Work (7) a values node
// with two children, and the Trash.
const QByteArray kNodeFile = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                             "2 2 0 8421376 0 /home/ann/interview1.rtf\r\n"
                             "3 2 1 8421376 0 /home/ann/notes.txt\r\n"
                             "4 1 0 255 0 Emotions\r\n5 2 0 33023 0 Anger\r\n6 2 0 32768 1 Joy\r\n"
                             "7 1 0 16711680 8 Work\r\n8 2 0 0 0 Paid\r\n9 2 0 0 0 Unpaid\r\n"
                             "10 1 0 0 2 \xFETrash\r\n";

struct OpenMainWindow
{
    QTemporaryDir dir;
    QString folder;
    ScriptedInteraction ui;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> w;

    OpenMainWindow()
    {
        folder = dir.filePath(u"Alpha.mpf"_s);
        settings = std::make_unique<SettingsStore>(dir.filePath(u"settings.ini"_s));
        w = std::make_unique<MainWindow>(ui, *settings);
    }
    bool open()
    {
        if (!morlatest::makeProjectFolder(folder, kNodeFile) || !w->openProject(folder))
            return false;
        w->setCommandState(true);
        return true;
    }
    Node *node(qint32 id) const { return w->state().tree.findNodeById(id); }
    QAction *a(const char *name) const { return w->action(QString::fromLatin1(name)); }
    QString path(qint32 id) const { return variableTablePath(folder, id); }
    void trigger(const char *name) { a(name)->trigger(); }
};

// The window's shown headers.
QStringList headers(const VariableWindow &win)
{
    QStringList out;
    for (int c = 0; c < win.model()->columnCount(); ++c)
        out << win.model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList names(const VariableWindow &win)
{
    QStringList out;
    for (int r = 0; r < win.model()->rowCount(); ++r)
        out << win.model()->index(r, 0).data().toString();
    return out;
}

} // namespace

// The main window's commands that show a table, and Tools > "Values".
class TestVariableCommands final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileValues_selectsTheFilesNodeAndShowsItsTable()
    {
        OpenMainWindow f;
        QVERIFY(f.open());
        f.w->selectNode(f.node(4));
        QStringList shown;
        f.ui.answerWindow([&](QWidget &window) {
            auto *win = qobject_cast<VariableWindow *>(&window);
            QVERIFY(win);
            QCOMPARE(win->mode(), VariableWindow::ShowTable);
            shown = headers(*win) + names(*win);
            // "&Return" ends the modal showing.
            win->findChild<QAction *>(u"VarReturn"_s)->trigger();
            QVERIFY(!win->isVisible());
        });
        f.trigger("FileValues");
        QCOMPARE(f.ui.pendingAnswers(), qsizetype(0));
        QCOMPARE(f.ui.log().last().text, u"DataBase"_s);
        QCOMPARE(shown, (QStringList{u"Name"_s, u"SeqNum"_s, u"NumCod"_s,
                                     u"/home/ann/interview1.rtf"_s, u"/home/ann/notes.txt"_s}));
        QCOMPARE(f.w->selectedNode(), f.node(1));
        QCOMPARE(f.w->state().currentVarNode, f.node(1));
    }

    void variablesAdd_opensTheAddDialogAtOnce()
    {
        OpenMainWindow f;
        QVERIFY(f.open());
        const QList<QVariantList> before = vartest::keptFilesRows(f.path(1));
        QStringList shownAfter;
        f.ui.answerWindow([&](QWidget &window) {
            auto &win = static_cast<VariableWindow &>(window);
            QCOMPARE(win.mode(), VariableWindow::AddOnShow);
            // The dialog opens once the window is up.
            QCoreApplication::processEvents();
            QCOMPARE(win.mode(), VariableWindow::ShowTable);
            shownAfter = headers(win);
        });
        f.ui.answerDialog([](QDialog &d) {
            auto &add = static_cast<AddVariablesDialog &>(d);
            add.nameEdit()->setText(u"age"_s);
            add.addButton()->click();
            add.alphabeticalButton()->setChecked(true);
            add.sizeEdit()->setText(u"20"_s);
            add.nameEdit()->setText(u"group"_s);
            add.addButton()->click();
            add.doItButton()->click();
            return d.result();
        });
        f.trigger("VariablesAdd");
        QCOMPARE(f.ui.pendingAnswers(), qsizetype(0));
        QCOMPARE(shownAfter,
                 (QStringList{u"Name"_s, u"SeqNum"_s, u"NumCod"_s, u"age"_s, u"group"_s}));
        DbfTable t;
        QVERIFY(t.open(f.path(1)));
        QCOMPARE(t.fields().mid(5),
                 (QList<DbfField>{DbfField::integer(u"age"_s), DbfField::string(u"group"_s, 20)}));
        QCOMPARE(vartest::keptFilesRows(f.path(1)), before);
        vartest::verifyIndex(f.path(1));
    }

    void variablesRemove_opensTheRemoveDialogAtOnce_data()
    {
        QTest::addColumn<bool>("chooseOne");
        QTest::newRow("nothing to remove") << false;
        QTest::newRow("one to remove") << true;
    }
    void variablesRemove_opensTheRemoveDialogAtOnce()
    {
        QFETCH(bool, chooseOne);
        OpenMainWindow f;
        QVERIFY(f.open());
        QString error;
        QVERIFY(addVariables(*variableTable(f.node(1)), {u"a"_s, u"b"_s}, {u"0"_s, u"3"_s},
                             f.folder, &error));
        const QByteArray before = morlatest::readAll(f.path(1));
        f.ui.answerWindow([](QWidget &) { QCoreApplication::processEvents(); });
        f.ui.answerDialog([chooseOne](QDialog &d) {
            auto &r = static_cast<RemoveVariablesDialog &>(d);
            if (chooseOne)
                r.removeList()->addItem(r.keepList()->takeItem(0));
            return int(QDialog::Accepted);
        });
        f.trigger("VariablesRemove");
        QCOMPARE(f.ui.pendingAnswers(), qsizetype(0));
        QCOMPARE(f.ui.log().last().text, u"Remove variables"_s);
        if (chooseOne) {
            QCOMPARE(vartest::fieldNames(f.path(1)).mid(5), QStringList{u"b"_s});
            vartest::verifyIndex(f.path(1));
        } else {
            QCOMPARE(morlatest::readAll(f.path(1)), before);
        }
    }

    void valuesOfSelectedNode_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("node edit menu") << u"NodeValues"_s;
        QTest::newRow("main menu") << u"EditValues"_s;
    }
    void valuesOfSelectedNode()
    {
        QFETCH(QString, command);
        OpenMainWindow f;
        QVERIFY(f.open());
        f.w->selectNode(f.node(7));
        QVERIFY(f.a("NodeValues")->isEnabled() && f.a("EditValues")->isVisible());
        // A child renamed since: its row shows the new name.
        f.w->state().tree.setName(f.node(9), u"Voluntary"_s);
        QStringList shown;
        f.ui.answerWindow(
            [&](QWidget &window) { shown = names(static_cast<VariableWindow &>(window)); });
        f.w->action(command)->trigger();
        QCOMPARE(shown, (QStringList{u"Paid"_s, u"Voluntary"_s}));
        QCOMPARE(f.w->state().currentVarNode, f.node(7));
    }

    void valuesCreateAndRemove_tableAndMenuStates()
    {
        OpenMainWindow f;
        QVERIFY(f.open());
        Node *n = f.node(4);
        f.w->selectNode(n);
        QVERIFY(f.a("ToolsValues")->isEnabled());
        QVERIFY(f.a("ValuesCreate")->isEnabled() && !f.a("ValuesRemove")->isEnabled());
        QVERIFY(!f.a("NodeValues")->isEnabled());

        f.trigger("ValuesCreate");
        QCOMPARE(n->state() & nsValues, int(nsValues));
        QVERIFY(f.w->state().tree.treeModified());
        QCOMPARE(f.w->state().currentVarNode, n);
        QCOMPARE(vartest::rowsOf(f.path(4), {u"z__ix"_s, u"z__id"_s, u"SeqNum"_s, u"NumCod"_s}),
                 (QList<QVariantList>{{1, 5, 1, 0}, {2, 6, 2, 0}}));
        vartest::verifyIndex(f.path(4));
        QVERIFY(!f.a("ValuesCreate")->isEnabled() && f.a("ValuesRemove")->isEnabled());
        QVERIFY(f.a("NodeValues")->isEnabled() && f.a("EditValues")->isVisible());
        QVERIFY(f.a("SpssAccumulated")->isVisible());

        f.trigger("ValuesRemove");
        QCOMPARE(n->state() & nsValues, 0);
        QVERIFY(!QFileInfo::exists(f.path(4)));
        QVERIFY(!QFileInfo::exists(DbfTable::indexPath(f.path(4))));
        QCOMPARE(f.w->state().currentVarNode, nullptr);
        QVERIFY(f.a("ValuesCreate")->isEnabled() && !f.a("ValuesRemove")->isEnabled());
        QVERIFY(!f.a("NodeValues")->isEnabled() && !f.a("EditValues")->isVisible());
        QVERIFY(!f.a("SpssAccumulated")->isVisible());
        QVERIFY(f.ui.log().isEmpty());
    }

    void valuesNodeWithoutChildren_showsNothingAndLosesItsTable()
    {
        OpenMainWindow f;
        QVERIFY(f.open());
        Node *work = f.node(7);
        NodeTree &tree = f.w->state().tree;
        while (work->hasChildren())
            tree.removeNode(work->child(0));
        f.w->selectNode(work);
        // Nothing is queued: showing a window would fail the test.
        f.trigger("NodeValues");
        QVERIFY(f.ui.log().isEmpty());
        QVERIFY(!QFileInfo::exists(f.path(7)));
        QCOMPARE(work->state() & nsValues, 0);
        QCOMPARE(f.w->state().currentVarNode, nullptr);
        QVERIFY(!f.a("NodeValues")->isEnabled() && !f.a("EditValues")->isVisible());
    }
};
MORLA_TEST(TestVariableCommands)
#include "tst_variablecommands.moc"

/*
 * Qt Test cases for the retrieval commands, driven through a MainWindow. Fixture writes two plain
 * texts and a project, codes segments in their catalogs, and offers helpers that select nodes,
 * trigger named actions and queue scripted answers for the "Specify retrieval" and variable limit
 * dialogs. The tests then check the query being built, the pick mode and status bar, the node
 * states set by value conditions, and the report the editor shows and saves. Each answer must be
 * queued before the action that opens its dialog or message.
 */
#include "core/catalog/catalog.h"
#include "core/platform/settings.h"
#include "core/retrieval/conditions.h"
#include "core/text/loadedtext.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/editor/editorwindow.h"
#include "ui/retrieval/retrievalcommands.h"
#include "ui/retrieval/specifyretrievaldialog.h"
#include "ui/retrieval/variablelimitdialog.h"
#include "ui/shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Alpha.mpf with two plain texts (one.txt, two.txt), Emotions (4) with Anger (5), and Work (6).
// one.txt is coded Anger 0..9 and Work 5..14; two.txt Anger 0..4.
struct Fixture
{
    // Holds the texts, the project folder and the settings file for one test.
    QTemporaryDir dir;
    QString folder;
    QString one;
    QString two;
    // Declared before w so the window is destroyed before the interaction it uses.
    ScriptedInteraction ui;
    std::unique_ptr<SettingsStore> settings;
    // Declared after settings, so members are destroyed in reverse order and the window goes
    // before the settings it was built with.
    std::unique_ptr<MainWindow> w;

    // Writes the two texts with CRLF line ends and builds the window; the project is opened only
    // by open().
    Fixture()
    {
        folder = dir.filePath(u"Alpha.mpf"_s);
        one = dir.filePath(u"one.txt"_s);
        two = dir.filePath(u"two.txt"_s);
        morlatest::writeAll(one, "0123456789abcdefghij\r\nsecond line\r\n");
        morlatest::writeAll(two, "Second text.\r\n");
        settings = std::make_unique<SettingsStore>(dir.filePath(u"settings.ini"_s));
        w = std::make_unique<MainWindow>(ui, *settings);
    }
    // The query the retrieval commands are building.
    const RetrievalQuery &query() const { return w->findChild<RetrievalCommands *>()->query(); }
    // Returns false at the first step that fails: making the folder, opening it, or coding either
    // text.
    bool open()
    {
        // The lines whose first number is 2 and 3 carry the paths of one.txt and two.txt, matching
        // the file ids passed to code().
        const QByteArray nod = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                               "2 2 0 8421376 0 " +
                               one.toUtf8() +
                               "\r\n"
                               "3 2 0 8421376 0 " +
                               two.toUtf8() +
                               "\r\n"
                               "4 1 0 0 0 Emotions\r\n5 2 0 0 0 Anger\r\n6 1 0 0 0 Work\r\n";
        if (!morlatest::makeProjectFolder(folder, nod) || !w->openProject(folder))
            return false;
        w->setCommandState(true);
        // Each triple is start, end and the id of the code node, so one.txt gets Anger 0..9 and
        // Work 5..14 and two.txt Anger 0..4.
        return code(2, {{0, 9, 5}, {5, 14, 6}}) && code(3, {{0, 4, 5}});
    }
    // Opens the catalog of the file node fileId in the project, adds each segment and writes it; a
    // failed add returns before anything is written, and success needs a positive write result.
    bool code(qint32 fileId, std::initializer_list<std::array<int, 3>> segments)
    {
        CatalogContext c;
        c.tree = &w->state().tree;
        c.projectFolder = folder;
        auto cat = Catalog::openCatalog(c, node(fileId), -1, false).catalog;
        if (!cat)
            return false;
        for (const auto &s : segments) {
            if (!cat->addSegment(s[0], s[1], node(s[2])))
                return false;
        }
        return cat->writeCatalog() > 0;
    }
    Node *node(qint32 id) const { return w->state().tree.findNodeById(id); }
    // Looks the action up by its object name and fires it at once, so any dialog it opens runs
    // inside this call.
    void trigger(const char *name) { w->action(QString::fromLatin1(name))->trigger(); }
    QString report() const { return w->editor()->textArea()->toPlainText(); }

    // Picks node, answering "Specify retrieval" with item and OK (or "Cancel all").
    void pick(qint32 id, int item, bool ok = true)
    {
        // The answer is queued before runPick, because the dialog opens inside that call.
        w->selectNode(node(id));
        answerSpecify(item, ok);
        w->runPick();
    }
    void answerSpecify(int item, bool ok)
    {
        // The dialog is cast without a check, so this answer must only meet a
        // SpecifyRetrievalDialog; -1 is returned, neither accept nor reject, when it does not
        // start on choice 0.
        ui.answerDialog([item, ok](QDialog &d) {
            auto &dialog = static_cast<SpecifyRetrievalDialog &>(d);
            // Each pick starts from "end specification".
            if (dialog.choice() != 0)
                return -1;
            // Radio buttons are found by object name, "Option" followed by the item number.
            dialog.findChild<QRadioButton *>(u"Option%1"_s.arg(item))->click();
            dialog.findChild<QPushButton *>(ok ? u"OK"_s : u"CancelAll"_s)->click();
            return dialog.result();
        });
    }

    // Answers "Specify variable and limiting value" with a variable (by list row, -1 for
    // none), a relation, a value and the button named.
    void answerLimit(int row, int relation, const QString &value, const QString &button)
    {
        // Captures by value because the lambda runs later, when the limit dialog opens.
        ui.answerDialog([=](QDialog &d) {
            auto &dialog = static_cast<VariableLimitDialog &>(d);
            // A negative row leaves the variable list as the dialog set it.
            if (row >= 0)
                dialog.setVariableIndex(row);
            dialog.findChild<QRadioButton *>(u"Relation%1"_s.arg(relation))->click();
            dialog.valueBox()->setText(value);
            dialog.findChild<QPushButton *>(button)->click();
            return dialog.result();
        });
    }
};

} // namespace

// Each slot builds its own Fixture, so no project or window state carries over between tests.
class RetrievalCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "Set nodes", two picks, and the report in the editor under Output.rtf.
    void pickedChain_reportInEditor()
    {
        // Every test needs the project open and coded; a failed setup stops the test here.
        Fixture f;
        QVERIFY(f.open());
        // Unsaved text in the editor is offered for saving before the report replaces it.
        f.w->editor()->appendLine(u"an unsaved note"_s);
        f.w->editor()->setModified(true);

        // "Set nodes" starts a pick that lasts across several picks until the chain ends.
        f.trigger("SetNodes");
        QCOMPARE(f.w->statusText(), u"Select a node"_s);
        QCOMPARE(f.w->pickMode(), PickMode::Retrieval);
        // A pick with overlap adds Emotions to the chain and keeps pick mode on.
        f.pick(4, opOverlap);
        QCOMPARE(f.w->pickMode(), PickMode::Retrieval);
        QCOMPARE(f.query().chain.count(), 1);
        // Once the pick is taken, the status bar has the plain button colour again.
        QCOMPARE(f.w->statusColor(), QApplication::palette().color(QPalette::Button));

        // The last pick is done by hand so a No answer for saving the unsaved note can be queued
        // after the dialog answer.
        f.w->selectNode(f.node(6));
        f.answerSpecify(opEnd, true);
        f.ui.answerButton(Interaction::No);
        f.w->runPick();
        // Both queued answers were used, so the save question was asked.
        QCOMPARE(f.ui.pendingAnswers(), qsizetype(0));
        QCOMPARE(f.w->pickMode(), PickMode::None);
        QCOMPARE(f.w->statusText(), QString());
        QVERIFY(f.query().chain.isEmpty());

        const QString report = f.report();
        QVERIFY(report.contains(u"Nodes to determine retrieval:\nAlpha\\Emotions\noverlap\n"
                                u"Alpha\\Work\n"_s));
        QVERIFY(
            report.contains(u"Text-----  5 : 9 --- Node  Alpha\\Work : Alpha\\Emotions\\Anger"_s));
        QVERIFY(report.contains(u"\n5678\n"_s));
        QVERIFY(!report.contains(u"an unsaved note"_s));
        // two.txt has no Work segment, so the overlap finds nothing there and a message names the
        // file.
        QVERIFY(f.ui.texts().contains(u"Nothing to retrieve from "_s + f.two));

        // The editor proposes Output.rtf in the project folder, and a save goes there.
        EditorWindow *editor = f.w->editor();
        QCOMPARE(editor->editorFileName(), f.folder + u"/Output.rtf"_s);
        QCOMPARE(editor->windowTitle(), u"Output.rtf"_s);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->isModified());
        QVERIFY(editor->save());
        LoadedText saved;
        QVERIFY(saved.load(f.folder + u"/Output.rtf"_s));
        // The saved report holds the retrieved text once.
        QCOMPARE(saved.catalogText().count(u"5678"_s), 1);
        // The coded text itself is left unchanged by retrieval.
        QCOMPARE(morlatest::readAll(f.one), QByteArray("0123456789abcdefghij\r\nsecond line\r\n"));
    }

    // A saved report stays: the next retrieval proposes the next free name, and a save goes
    // there.
    void secondReport_takesTheNextFreeName()
    {
        // Two retrievals of single nodes without a chain; the first report is saved before the
        // second is made.
        Fixture f;
        QVERIFY(f.open());
        EditorWindow *editor = f.w->editor();
        // With no chain being built, "RetrieveSegments" uses the selected node alone.
        f.w->selectNode(f.node(5));
        f.trigger("RetrieveSegments");
        QCOMPARE(editor->editorFileName(), f.folder + u"/Output.rtf"_s);
        QVERIFY(editor->save());
        const QByteArray first = morlatest::readAll(f.folder + u"/Output.rtf"_s);
        f.w->selectNode(f.node(6));
        f.trigger("RetrieveSegments");
        // Output.rtf now exists, so the next name proposed is Output-2.rtf.
        QCOMPARE(editor->editorFileName(), f.folder + u"/Output-2.rtf"_s);
        QCOMPARE(editor->windowTitle(), u"Output-2.rtf"_s);
        QVERIFY(editor->save());
        // Saving the second report leaves the first file byte for byte as it was.
        QCOMPARE(morlatest::readAll(f.folder + u"/Output.rtf"_s), first);
        LoadedText second;
        QVERIFY(second.load(f.folder + u"/Output-2.rtf"_s));
        QVERIFY(second.catalogText().contains(u"Alpha\\Work"_s));
        QCOMPARE(f.ui.pendingAnswers(), 0);
    }

    // "Cancel all" on the second pick drops the whole chain, ends pick mode and shows no report.
    void cancelAll_discardsChain()
    {
        Fixture f;
        QVERIFY(f.open());
        f.trigger("SetNodes");
        f.pick(4, opPlus);
        // ok=false presses "CancelAll" instead of OK.
        f.pick(6, opEnd, false);
        QCOMPARE(f.w->pickMode(), PickMode::None);
        QVERIFY(f.query().chain.isEmpty());
        QCOMPARE(f.w->statusText(), QString());
        // The editor never opened, so no report was made.
        QVERIFY(!f.w->editor()->isVisible());
    }

    // "Text segments" runs a chain under construction; "Text and memo" always the selected
    // node alone.
    void doRetrieve_items()
    {
        // A chain still open after a "plus" pick is what "RetrieveSegments" runs.
        Fixture f;
        QVERIFY(f.open());
        f.trigger("SetNodes");
        // The plus pick leaves the chain open for "RetrieveSegments" to use.
        f.pick(5, opPlus);
        f.trigger("RetrieveSegments");
        QVERIFY(f.report().contains(u"Retrieval of text segments\nNodes to determine retrieval:\n"
                                    u"Alpha\\Emotions\\Anger\nplus\n\n"_s));
        // Both texts carry Anger, so both contribute.
        QVERIFY(f.report().contains(u"Retrieved from 2 files"_s));

        // A chain left behind with Anger must not take part in "RetrieveBoth".
        RetrievalChain left;
        appendNode(left, f.node(5), false, opOverlap);
        f.w->leaveRetrievalChain(left);
        f.w->selectNode(f.node(6));
        // Marks the earlier report as saved so no save question comes up; none is answered.
        f.w->editor()->setModified(false);
        f.trigger("RetrieveBoth");
        QVERIFY(f.report().contains(u"Retrieval of text and memos\nNodes to determine retrieval:\n"
                                    u"Alpha\\Work\n\n"_s));
        // Only one.txt carries Work.
        QVERIFY(f.report().contains(u"Retrieved from 1 files"_s));
    }

    // Two conditions joined by And; the dialog shows the chosen variable's type and name.
    void selection_marksChildren()
    {
        // Two limit dialogs are answered in turn: SeqNum with relation 4 and value 1 then "And",
        // and row 1 with greater-or-equal 0 then "End".
        Fixture f;
        QVERIFY(f.open());
        f.w->selectNode(f.node(1));
        QString shownType;
        QString shownName;
        // The first answer also records the type and name the dialog shows for the chosen
        // variable.
        f.ui.answerDialog([&](QDialog &d) {
            auto &dialog = static_cast<VariableLimitDialog &>(d);
            // The list starts with SeqNum and NumCod.
            if (dialog.variableList()->count() != 2)
                return -1;
            dialog.setVariableIndex(0);
            shownType = dialog.typeText();
            shownName = dialog.nameText();
            dialog.findChild<QRadioButton *>(u"Relation4"_s)->click();
            dialog.valueBox()->setText(u"1"_s);
            dialog.findChild<QPushButton *>(u"And"_s)->click();
            return dialog.result();
        });
        // The second dialog closes the condition list with "End".
        f.answerLimit(1, relGreaterEqual, u"0"_s, u"End"_s);
        f.trigger("Selection");
        QCOMPARE(f.ui.pendingAnswers(), qsizetype(0));
        QCOMPARE(shownType, u"integer"_s);
        QCOMPARE(shownName, u"SeqNum"_s);
        const ConditionList &c = f.query().conditions;
        // One condition is kept per dialog, in the order answered, and the last one's join is the
        // end mark.
        QCOMPARE(int(c.size()), 2);
        QCOMPARE(c[0].column, 3);
        QCOMPARE(c[0].join, int(joinAnd));
        QCOMPARE(c[1].column, 4);
        QCOMPARE(c[1].join, int(joinEnd));
        // SeqNum > 1: the first text is passive, the second active.
        QCOMPARE(f.node(2)->state(), int(nsPassive));
        QCOMPARE(f.node(3)->state(), 0);
        // Marking the texts passive does not count as a change to the tree.
        QVERIFY(!f.w->state().tree.treeModified());

        // A node picked now carries the conditions into the report.
        f.trigger("SetNodes");
        f.pick(5, opEnd);
        // The report records that value conditions were in force for the picked node.
        QVERIFY(f.report().contains(u"Alpha\\Emotions\\Anger\nVALUE CONDITION\n"_s));
        // one.txt is passive under the conditions, so the report says it was sorted out.
        QVERIFY(f.report().contains(u" ***** File "_s + f.one + u" sorted out!"_s));

        // "Cancel all" leaves no conditions: every child becomes active.
        f.w->selectNode(f.node(1));
        // The first dialog adds a condition with "And"; the second is left with "CancelAll".
        f.answerLimit(0, relLess, u"5"_s, u"And"_s);
        f.answerLimit(0, relLess, u"5"_s, u"CancelAll"_s);
        f.trigger("Selection");
        QCOMPARE(f.ui.pendingAnswers(), qsizetype(0));
        QVERIFY(f.query().conditions.empty());
        // With no conditions left, the first text is active again.
        QCOMPARE(f.node(2)->state(), 0);
    }

    void selection_valueNotANumber_saysWhich()
    {
        // A value that is not an integer is refused with a message naming the value and the
        // variable.
        Fixture f;
        QVERIFY(f.open());
        f.w->selectNode(f.node(1));
        // "x5" is the value that fails as an integer for SeqNum.
        f.answerLimit(0, relLess, u"x5"_s, u"End"_s);
        // Answers the error message.
        f.ui.answerButton(Interaction::Ok);
        f.trigger("Selection");
        QCOMPARE(f.ui.lastText(), u"\"x5\" is not a valid integer value for the variable "
                                  u"\"SeqNum\"."_s);
        // The failed condition leaves the first text active.
        QCOMPARE(f.node(2)->state(), 0);
    }

    // Entering the value box before choosing a variable asks for one.
    void limitDialog_valueBeforeVariable()
    {
        // Putting focus in the value box before any variable is chosen shows "Select variable" and
        // sends focus back to the variable list.
        Fixture f;
        QVERIFY(f.open());
        f.w->selectNode(f.node(1));
        bool focusBack = false;
        f.ui.answerDialog([&](QDialog &d) {
            auto &dialog = static_cast<VariableLimitDialog &>(d);
            // The window is activated so the focus change takes effect.
            dialog.activateWindow();
            dialog.valueBox()->setFocus();
            // Lets the focus events run before the list's focus is read.
            QCoreApplication::processEvents();
            focusBack = dialog.variableList()->hasFocus();
            dialog.findChild<QPushButton *>(u"CancelAll"_s)->click();
            return dialog.result();
        });
        f.trigger("Selection");
        // The message is shown through the interaction, where texts() records it.
        QVERIFY(f.ui.texts().contains(u"Select variable"_s));
        QVERIFY(focusBack);
    }
};

MORLA_TEST(RetrievalCommandsTest)
#include "tst_retrievalcommands.moc"

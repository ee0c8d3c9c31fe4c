/*
 * Drives the main window's analysis commands from start to finish and checks what they leave in
 * the editor, on disk and in the scripted interaction log. StudyWindow writes a study into a
 * temporary folder with writeStudy, opens it and turns the command state on. Each test then
 * selects nodes by identifier and fires commands by name through morlatest::trigger. The checks
 * cover table output appended with a fixed look, the retrieval chain the table leaves behind, free
 * report names next to earlier files, SPSS and Stata exports, and the coincidence dialog's
 * two-pick flow and placement. Every test builds its own StudyWindow, so no state carries over
 * between tests.
 */
#include "core/analysis/analysisfixture.h"
#include "core/platform/settings.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/analysis/coincidencedialog.h"
#include "ui/editor/editorwindow.h"
#include "ui/shell/mainwindow.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace analysistest;

namespace {

// The members are built in declaration order, so dir must come first: the settings file path is
// taken from it, and the window needs both ui and settings already constructed.
struct StudyWindow
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    SettingsStore settings{dir.filePath(u"s.ini"_s)};
    MainWindow w{ui, settings};
    QString folder;

    StudyWindow()
    {
        // The study must be on disk before openProject reads it, and the command state is turned
        // on before any test triggers a command.
        folder = writeStudy(dir.path());
        w.openProject(folder);
        w.setCommandState(true);
    }

    void select(qint32 id) { w.selectNode(w.state().tree.findNodeById(id)); }
    // Selecting first and then calling runPick hands that node to whatever pick mode is active;
    // the coincidence dialog collects its two nodes this way.
    void pick(qint32 id)
    {
        select(id);
        w.runPick();
    }
    QTextEdit *text() const { return w.editor()->textArea(); }
};

// Every character from position `from` on is in Courier New 10, black.
bool reportLook(QTextDocument *doc, int from, QString *why)
{
    // The walk starts at the block that holds `from` and continues through every later block to
    // the end of the document.
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Fragments that end at or before `from` are skipped, so earlier text in the same
            // block is not judged. For example, with from = 23, a fragment at 0 of length 23 ends
            // at 23 and is passed over; a fragment that straddles `from` is judged whole.
            if (it.fragment().position() + it.fragment().length() <= from)
                continue;
            // The text of the first fragment that fails is handed back through `why`, so the
            // failure message names it.
            if (!f.fontFamilies().toStringList().contains(u"Courier New"_s) ||
                f.fontPointSize() != 10 || f.foreground().color() != Qt::black) {
                *why = it.fragment().text();
                return false;
            }
        }
    }
    // This also returns true when `from` lies past the end, because findBlock then gives an
    // invalid block and the loop never runs.
    return true;
}

} // namespace

class AnalysisCommandsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableOutput_appendsTheTableAfterTheEditorsText()
    {
        StudyWindow f;
        f.w.editor()->setInsertAttributes(u"Arial"_s, Qt::blue, 14);
        f.w.editor()->appendLine(u"Notes before the table"_s);
        // characterCount includes the final paragraph separator. For "Notes before the table" (22
        // characters) it is 23, so before = 22, and before + 1 = 23 is where "Analysis" begins.
        const int before = f.text()->document()->characterCount() - 1;
        f.select(8);
        // Node 8 is a node that has a table; compare node 5 in
        // tableOutput_ofANodeWithoutTable_saysSo.
        morlatest::trigger(&f.w, "TableOutput");
        const QString text = f.text()->toPlainText();
        QVERIFY(text.startsWith(u"Notes before the table\nAnalysis of Work at "_s));
        QVERIFY(text.contains(
            u"\n Paid        file sum       2    22      2    12      1    15      0     0 \n"_s));
        QString why;
        QVERIFY2(reportLook(f.text()->document(), before + 1, &why), qPrintable(why));
        // The text that was there keeps its look.
        QCOMPARE(f.text()->document()->firstBlock().begin().fragment().charFormat().fontPointSize(),
                 14.0);
        QCOMPARE(f.w.editor()->editorFileName(), f.folder + u"/Output.rtf"_s);
        QCOMPARE(f.w.editor()->windowTitle(), u"Output.rtf"_s);
        QVERIFY(f.w.editor()->isVisible());
        // The caret is expected at the very end of the document, after the appended table.
        QCOMPARE(f.text()->textCursor().position(), f.text()->document()->characterCount() - 1);
    }

    // The table's counting leaves "last value overlap last column" for a retrieval that follows
    // without "Set nodes"; that retrieval uses it up.
    void tableOutput_leavesItsChainForTheNextRetrieval()
    {
        StudyWindow f;
        // Walks the parents up to the root and prepends each name, giving the backslash-joined
        // path that the retrieval report lists.
        const auto path = [&f](qint32 id) {
            QStringList names;
            for (const Node *n = f.w.state().tree.findNodeById(id); n; n = n->parent())
                names.prepend(n->name());
            return names.join(u'\\');
        };
        const auto retrieved = [&f] {
            f.w.editor()->setModified(false);
            // The memos alone: the study's texts are not on this disk.
            morlatest::trigger(&f.w, "RetrieveMemos");
            const QString text = f.text()->toPlainText();
            // Keeps only what follows the "Nodes to determine retrieval" heading, up to the first
            // blank line, which is the list of nodes.
            return text.section(u"Nodes to determine retrieval:\n"_s, 1).section(u"\n\n"_s, 0, 0);
        };
        f.select(8);
        morlatest::trigger(&f.w, "TableOutput");
        f.select(5);
        // Node 5 is selected, yet the first retrieval uses the chain the table left (nodes 10 and
        // 11). The second finds the chain used up and falls back to the selection.
        QCOMPARE(retrieved(), path(10) + u"\noverlap\n"_s + path(11));
        QCOMPARE(retrieved(), path(5));
    }

    // An earlier report under the proposed name stays: the report takes the next free name.
    void reports_nextToAnEarlierOneTakeTheNextFreeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("table output") << u"Output"_s;
        QTest::newRow("coincidence") << u"Coincidence"_s;
    }
    void reports_nextToAnEarlierOneTakeTheNextFreeName()
    {
        QFETCH(QString, name);
        StudyWindow f;
        const QString earlier = f.folder + u'/' + name + u".rtf"_s;
        // Plants an earlier report with known bytes under the name the command would propose.
        QVERIFY(morlatest::writeAll(earlier, "{\\rtf1 earlier\\par}"));
        if (name == u"Output"_s) {
            f.select(8);
            morlatest::trigger(&f.w, "TableOutput");
        } else {
            morlatest::trigger(&f.w, "Coincidence");
            // The coincidence report is only produced once two nodes have been picked.
            f.pick(6);
            f.pick(7);
        }
        QCOMPARE(f.w.editor()->editorFileName(), f.folder + u'/' + name + u"-2.rtf"_s);
        QCOMPARE(f.w.editor()->windowTitle(), name + u"-2.rtf"_s);
        QVERIFY(f.w.editor()->save());
        // Saving writes to the "-2" name, so the earlier file's bytes stay unchanged.
        QCOMPARE(morlatest::readAll(earlier), QByteArray("{\\rtf1 earlier\\par}"));
        QVERIFY(QFileInfo::exists(f.folder + u'/' + name + u"-2.rtf"_s));
    }

    void tableOutput_ofANodeWithoutTable_saysSo()
    {
        StudyWindow f;
        f.select(5);
        morlatest::trigger(&f.w, "TableOutput");
        // The only thing shown is one timed notice, and nothing reaches the editor.
        QCOMPARE(f.ui.log().size(), 1);
        QCOMPARE(f.ui.log().first().kind, u"timed"_s);
        QCOMPARE(f.ui.lastText(), u"No analyse based on Emotions"_s);
        QVERIFY(f.text()->toPlainText().isEmpty());
    }

    void export_writesTheChosenFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("notice");
        // A name chosen without a suffix gets the format's suffix (.sps or .do), while "sum.sps"
        // is kept as chosen.
        QTest::newRow("spss") << u"SpssOutput"_s << u"work"_s << u"work.sps"_s
                              << u"Now generated SPSS syntax file named "_s;
        QTest::newRow("spss accumulated") << u"SpssAccumulated"_s << u"sum.sps"_s << u"sum.sps"_s
                                          << u"Now generated SPSS syntax file named "_s;
        QTest::newRow("stata") << u"StataOutput"_s << u"work"_s << u"work.do"_s
                               << u"Now generated STATA do-file named "_s;
    }
    void export_writesTheChosenFile()
    {
        QFETCH(QString, command);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, notice);
        StudyWindow f;
        f.select(8);
        // Queues the path the scripted save dialog will return.
        f.ui.answerFile(f.dir.filePath(chosen));
        morlatest::trigger(&f.w, command.toLatin1().constData());
        const QString path = f.dir.filePath(written);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(f.ui.log().last().kind, u"timed"_s);
        QCOMPARE(f.ui.lastText(), notice + path);
        if (path.endsWith(u".sps"_s)) {
            // The written syntax is run through runPspp. It must finish cleanly, and the row count
            // depends on the command: 3 for accumulated output, 5 otherwise.
            const PsppRun p = runPspp(path);
            QVERIFY2(p.clean(), qPrintable(p.output));
            QCOMPARE(p.rows.size(), command == u"SpssAccumulated"_s ? 3 : 5);
        }
    }

    void export_cancelledOrUnwritable_writesNothingAndClaimsNothing()
    {
        StudyWindow f;
        f.select(1);
        // An empty answer stands for a cancelled save dialog, so only the dialog itself is logged.
        f.ui.answerFile(QString());
        morlatest::trigger(&f.w, "SpssOutput");
        QCOMPARE(f.ui.log().size(), 1); // only the save dialog

        // The folder "gone" does not exist, so the write fails. The queued Ok answers the error
        // message that follows.
        const QString unwritable = f.dir.filePath(u"gone/out.sps"_s);
        f.ui.answerFile(unwritable);
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(&f.w, "SpssOutput");
        QCOMPARE(f.ui.log().last().kind, u"message"_s);
        QCOMPARE(f.ui.log().last().caption, u"Error"_s);
        QVERIFY2(f.ui.lastText().contains(unwritable), qPrintable(f.ui.lastText()));
        // No timed notice may appear at any point, so a failed or cancelled export never reports
        // success.
        for (const auto &shown : f.ui.log())
            QVERIFY(shown.kind != u"timed"_s);
    }

    void coincidence_picksTwoNodesAndAppendsTheReport()
    {
        StudyWindow f;
        f.w.editor()->appendLine(u"Earlier report"_s);
        morlatest::trigger(&f.w, "Coincidence");
        // The dialog is a child of the main window, so findChild locates it.
        auto *dialog = f.w.findChild<CoincidenceDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), u"Calculate Coincidence Coefficient"_s);
        QCOMPARE(f.w.pickMode(), PickMode::Coincidence);

        // Node 2 is a text file's node. The pick ignores it, and the first box stays empty.
        f.pick(2); // a text file's node is passed over
        QVERIFY(dialog->firstEdit()->text().isEmpty());
        f.pick(6);
        QCOMPARE(dialog->firstEdit()->text(), u"Anger"_s);
        // The editor is left alone until the second node is picked.
        QVERIFY(f.text()->toPlainText() == u"Earlier report"_s);
        f.pick(7);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.w.pickMode(), PickMode::None);
        const QStringList lines = f.text()->toPlainText().split(u'\n');
        QCOMPARE(lines.value(0), u"Earlier report"_s);
        QCOMPARE(lines.value(2), u"Coincidence Coefficient for nodes"_s);
        // The last line pads "All files" to 50 columns and then gives the figures.
        QCOMPARE(lines.last(),
                 u"All files"_s.leftJustified(50) + u"    23    16     6     33   0.1818"_s);
        QCOMPARE(f.w.editor()->windowTitle(), u"Coincidence.rtf"_s);
        QCOMPARE(f.w.editor()->editorFileName(), f.folder + u"/Coincidence.rtf"_s);
        QVERIFY(f.w.editor()->isVisible());

        // The next command starts afresh with empty boxes.
        morlatest::trigger(&f.w, "Coincidence");
        // The same dialog object is shown again, with its boxes cleared.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->firstEdit()->text().isEmpty() && dialog->secondEdit()->text().isEmpty());
    }

    void coincidenceDialog_placedAboveAndRightOfTheMainWindow_data()
    {
        QTest::addColumn<QPoint>("main");
        QTest::addColumn<QPoint>("dialog");
        // The expected positions are 250 to the right of and 150 above the anchor. When that would
        // go negative, y is held at 0: 120 - 150 = -30 becomes 0.
        QTest::newRow("room above") << QPoint(100, 300) << QPoint(350, 150);
        QTest::newRow("at the top") << QPoint(100, 120) << QPoint(350, 0);
    }
    void coincidenceDialog_placedAboveAndRightOfTheMainWindow()
    {
        QFETCH(QPoint, main);
        QFETCH(QPoint, dialog);
        // The anchor is never shown; only its position is read.
        QWidget anchor;
        anchor.move(main);
        CoincidenceDialog d;
        d.showBeside(&anchor);
        QCOMPARE(d.pos(), dialog);
    }
};

MORLA_TEST(AnalysisCommandsTest)
#include "tst_analysiscommands.moc"

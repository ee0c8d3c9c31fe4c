/*
 * Exercises the relation matrix, code frequencies and code line windows, each opened from the main
 * window on the small "Talk" project that TalkWindow writes: two texts on disk, their catalogs, a
 * node file and a "role" variable on the files node. A test opens a window by selecting a node and
 * triggering the command, then drives it. It cancels while counting, double-clicks a matrix cell
 * into a retrieval, saves pictures and figures in several formats, renames and deletes tree nodes,
 * switches the frequency table's choices, and clicks a code-line stretch into the coding window.
 * The expected numbers follow from the segment layout in the fixture comment.
 */
#include "core/analysis/analysisfixture.h"
#include "core/catalog/catalog.h"
#include "core/charts/codelinepicture.h"
#include "core/charts/relationmatrixpicture.h"
#include "core/platform/settings.h"
#include "core/project/projectopener.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/charts/chartprogress.h"
#include "ui/charts/chartview.h"
#include "ui/charts/codefrequencieswindow.h"
#include "ui/charts/codelinewindow.h"
#include "ui/charts/relationmatrixwindow.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindow.h"
#include "ui/editor/editorwindow.h"
#include "ui/shell/mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A project "Talk" with two plain texts that exist on disk, so that the retrieval and the
// coding window can load them:
//
// Talk (0)
//   files (1)            values: role (string 10)
//     anna.txt (2)       role "staff"; 100 characters
//     bo.txt (3)         role "resident"; 50 characters
//   Mood (4)
//     Anger (5)          anna [10,30] [60,70]; bo [0,9]
//     Joy (6)            anna [20,40]; bo [5,14]
//   Work (7)             anna [0,50]
//
// Anger overlap Joy: anna [20,30], bo [5,9]: two blocks of 11 and 5 characters.
struct TalkWindow
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    SettingsStore settings{dir.filePath(u"s.ini"_s)};
    MainWindow w{ui, settings};
    QString folder;

    TalkWindow()
    {
        // The project folder is named with the .mpf suffix inside the temporary directory.
        folder = dir.filePath(u"Talk.mpf"_s);
        const QString anna = dir.filePath(u"anna.txt"_s);
        const QString bo = dir.filePath(u"bo.txt"_s);
        QByteArray annaText;
        for (int i = 0; i < 10; ++i)
            annaText += "word" + QByteArray::number(i) + "....";
        bool ok = morlatest::writeAll(anna, annaText.left(100)) &&
                  morlatest::writeAll(bo, QByteArray(50, 'b'));
        // The two text-file nodes are named by the full paths of the files just written.
        const QByteArray nodes = "0 0 0 0 0 Talk\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 " +
                                 anna.toUtf8() + "\r\n3 2 0 8421376 0 " + bo.toUtf8() +
                                 "\r\n4 1 0 255 0 Mood\r\n5 2 0 255 0 Anger\r\n"
                                 "6 2 0 65280 0 Joy\r\n7 1 0 16711680 0 Work\r\n";
        // Each step is chained on `ok`, so the first failure skips the rest and ends in the single
        // qFail below.
        ok = ok && morlatest::makeProjectFolder(folder, nodes);
        // Each segment is written as begin, end and node identifier, matching the layout in the
        // comment above: Work [0,50], Anger [10,30] and [60,70], Joy [20,40].
        ok = ok &&
             morlatest::writeAll(catalogFileName(folder, anna),
                                 analysistest::catalogBytes(
                                     100, {{0, 50, 7}, {10, 30, 5}, {20, 40, 6}, {60, 70, 5}}));
        ok = ok && morlatest::writeAll(catalogFileName(folder, bo),
                                       analysistest::catalogBytes(50, {{0, 9, 5}, {5, 14, 6}}));
        {
            // The tree is read separately, only to add the variable. Its scope ends before
            // openProject reads the folder with the values in place.
            NodeTree tree;
            ok = ok && ProjectOpener::read(folder, tree).ok;
            QString error;
            VariableTable *files = ok ? variableTable(tree.filesNode()) : nullptr;
            // Rows 0 and 1 of the files' table receive "staff" and "resident", which the tests
            // treat as anna and bo.
            ok = files && addVariables(*files, {u"role"_s}, {u"10"_s}, folder, &error) &&
                 files->dbf().updateRow(0, {{u"role"_s, u"staff"_s}}) &&
                 files->dbf().updateRow(1, {{u"role"_s, u"resident"_s}});
        }
        // qFail marks the running test as failed at this point.
        if (!ok)
            QTest::qFail("fixture not written", __FILE__, __LINE__);
        w.openProject(folder);
        w.setCommandState(true);
    }

    Node *node(qint32 id) { return w.state().tree.findNodeById(id); }
    // Returns the first child of that window type, or null when the command opened none; callers
    // QVERIFY the result.
    template <typename Window> Window *open(qint32 id, const char *command)
    {
        w.selectNode(node(id));
        morlatest::trigger(&w, command);
        return w.findChild<Window *>();
    }
};

// The centre of a rectangle of the picture, in the view's canvas.
QPoint centre(const QRectF &r)
{
    // toPoint rounds the centre to whole pixels for the mouse events.
    return r.center().toPoint();
}

} // namespace

class ChartWindowsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Cancel is handled while the texts are counted (the window's events go on), and leaves no
    // figures; the next count is whole.
    void matrix_cancelWhileCounting_leavesNoFigures()
    {
        TalkWindow f;
        auto *matrix = f.open<RelationMatrixWindow>(0, "CodeRelations");
        QVERIFY(matrix);
        // From the top node, four codes are counted. The files node and the texts are not among
        // them.
        QCOMPARE(matrix->relations().size(), 4); // Mood, Anger, Joy, Work
        QCOMPARE(matrix->relations().textsCounted, 2);

        int refreshedBeforeCancel = 0;
        // The set-up hook runs on the progress object before counting. With a refresh interval of
        // 0 the dialog updates after every text, and the zero-delay timer fires once events are
        // processed mid-count, reading the value and then cancelling.
        matrix->setProgressSetUp([&](ChartProgress &progress) {
            progress.setRefreshInterval(0);
            QTimer::singleShot(0, progress.dialog(), [&, d = progress.dialog()] {
                refreshedBeforeCancel = d->value();
                d->cancel();
            });
        });
        matrix->recalculate();
        // A value of 1 means exactly one of the two texts had been counted when the queued events
        // ran.
        QCOMPARE(refreshedBeforeCancel, 1); // the first text counted, then the events ran
        QCOMPARE(matrix->relations().size(), 0);
        QVERIFY(!matrix->view()->picture());
        QCOMPARE(matrix->statusLine()->text(), u"Canceled: no figures were counted."_s);

        // An empty hook restores the default progress, so this count runs to the end.
        matrix->setProgressSetUp({});
        matrix->recalculate();
        QCOMPARE(matrix->relations().size(), 4);
        QVERIFY(matrix->view()->picture());
    }

    // A double click on a cell retrieves "row overlap column" into the editor: the report's
    // blocks are the cell's.
    void matrix_doubleClickOnACell_retrievesThePair()
    {
        TalkWindow f;
        // Node 4 is Mood, so the matrix has just Anger and Joy.
        auto *matrix = f.open<RelationMatrixWindow>(4, "CodeRelations");
        QVERIFY(matrix);
        const CodeRelations &r = matrix->relations();
        QCOMPARE(r.size(), 2); // Anger, Joy
        // Anger overlap Joy covers anna [20,30], which is 11 characters with inclusive ends, and
        // bo [5,9], which is 5. That gives 2 blocks and 16 characters.
        QCOMPARE(r.cell(0, 1).blocks, 2);
        QCOMPARE(r.cell(0, 1).overlap, 16);
        const auto *picture = static_cast<const RelationMatrixPicture *>(matrix->view()->picture());
        QVERIFY(picture);
        // The double click lands at the centre of the Anger–Joy cell's rectangle on the canvas.
        QTest::mouseDClick(matrix->view()->canvas(), Qt::LeftButton, {},
                           centre(picture->cellRect(0, 1)));

        const QString report = f.w.editor()->textArea()->toPlainText();
        // There is one "Text-----" heading for each block, each giving that block's begin : end.
        QCOMPARE(report.count(u"Text-----"_s), 2);
        QVERIFY2(report.contains(u"Text-----  20 : 30"_s), qPrintable(report));
        QVERIFY2(report.contains(u"Text-----  5 : 9"_s), qPrintable(report));
        QVERIFY(f.w.editor()->isVisible());
    }

    // Each file is written where the user says; a name without a suffix gets the default one,
    // an unknown suffix is refused and writes nothing.
    void saving_writesThePictureAndTheFigures_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("figures");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("matrix svg")
            << u"CodeRelations"_s << false << u"m.svg"_s << u"m.svg"_s << QByteArray("<?xml");
        QTest::newRow("matrix png")
            << u"CodeRelations"_s << false << u"m"_s << u"m.png"_s << QByteArray("\x89PNG");
        // The CSV header lists the codes as backslash-joined node paths and ends with CRLF.
        QTest::newRow("matrix csv") << u"CodeRelations"_s << true << u"m"_s << u"m.csv"_s
                                    << QByteArray("code,Talk\\Mood,Talk\\Mood\\Anger,"
                                                  "Talk\\Mood\\Joy,Talk\\Work\r\n"
                                                  "Talk\\Mood,");
        QTest::newRow("frequencies svg")
            << u"CodeFrequencies"_s << false << u"f.SVG"_s << u"f.SVG"_s << QByteArray("<?xml");
        QTest::newRow("frequencies csv")
            << u"CodeFrequencies"_s << true << u"f.csv"_s << u"f.csv"_s << QByteArray("code,");
        QTest::newRow("code line png")
            << u"CodeLine"_s << false << u"l.png"_s << u"l.png"_s << QByteArray("\x89PNG");
        QTest::newRow("code line csv") << u"CodeLine"_s << true << u"l.csv"_s << u"l.csv"_s
                                       << QByteArray("code,start,end,characters\r\n");
    }
    void saving_writesThePictureAndTheFigures()
    {
        QFETCH(QString, command);
        QFETCH(bool, figures);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, starts);
        TalkWindow f;
        // The code line needs a text node (anna, node 2); the other charts use the top node.
        f.w.selectNode(command == u"CodeLine"_s ? f.node(2) : f.w.state().tree.topNode());
        morlatest::trigger(&f.w, command.toLatin1().constData());
        ChartWindow *window = f.w.findChild<ChartWindow *>();
        QVERIFY(window);
        QVERIFY(window->view()->picture());

        // The file name is queued before saving so the scripted dialog returns it.
        f.ui.answerFile(f.dir.filePath(chosen));
        figures ? window->saveFigures() : window->savePicture();
        const QByteArray bytes = morlatest::readAll(f.dir.filePath(written));
        QVERIFY2(bytes.startsWith(starts), bytes.left(80).constData());
        QCOMPARE(window->statusLine()->text(),
                 (figures ? u"The figures are saved as "_s : u"The picture is saved as "_s) +
                     f.dir.filePath(written));
        if (written.endsWith(u"svg"_s, Qt::CaseInsensitive)) {
            QVERIFY(bytes.contains("<svg"));
            // Neither the SVG nor the figures may contain the temporary folder's path.
            QVERIFY(!bytes.contains(f.dir.path().toUtf8())); // no local folder in the file
        }
        if (figures)
            QVERIFY(!bytes.contains(f.dir.path().toUtf8()));
    }

    void saving_refusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");
        QTest::newRow("jpeg") << u"m.jpg"_s
                              << u"A picture is saved as PNG (a name ending in .png) or as SVG "
                                 u"(.svg), not as \"jpg\"."_s;
        // For a folder that does not exist, the message is expected to name the path.
        QTest::newRow("no such folder") << u"nowhere/m.svg"_s << u"nowhere/m.svg"_s;
    }
    void saving_refusesWhatItCannotWrite()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        TalkWindow f;
        auto *matrix = f.open<RelationMatrixWindow>(0, "CodeRelations");
        QVERIFY(matrix);
        const QString status = matrix->statusLine()->text();
        f.ui.answerFile(f.dir.filePath(chosen));
        f.ui.answerButton(Interaction::Ok);
        matrix->savePicture();
        // Both queued answers are used up, so the file dialog was followed by a message box.
        QCOMPARE(f.ui.pendingAnswers(), 0);
        QVERIFY2(f.ui.lastText().contains(message), qPrintable(f.ui.lastText()));
        QVERIFY(!QFileInfo::exists(f.dir.filePath(chosen)));
        // A refused save leaves the status line as it was.
        QCOMPARE(matrix->statusLine()->text(), status);
    }

    // A renamed node marks the figures out of date; a deleted one takes them away at once (the
    // picture would refer to it); Recalculate counts anew without it.
    void treeChanges_markOrDropTheFigures()
    {
        TalkWindow f;
        auto *matrix = f.open<RelationMatrixWindow>(0, "CodeRelations");
        QVERIFY(matrix);
        // A rename only marks the figures out of date; the picture stays.
        f.w.state().tree.setName(f.node(7), u"Labour"_s);
        QVERIFY(matrix->isOutOfDate());
        QVERIFY(matrix->statusLine()->text().contains(u"Recalculate"_s));
        QVERIFY(matrix->view()->picture());

        // Removing Joy clears the relations at once. A double click on the empty canvas then
        // retrieves nothing.
        f.w.state().tree.removeNode(f.node(6));
        QCOMPARE(matrix->relations().size(), 0);
        QVERIFY(!matrix->view()->picture());
        QTest::mouseDClick(matrix->view()->canvas(), Qt::LeftButton, {}, QPoint(200, 200));
        QVERIFY(f.w.editor()->textArea()->toPlainText().isEmpty());

        matrix->recalculate();
        QVERIFY(!matrix->isOutOfDate());
        // Recalculating counts Mood, Anger and Work. The third entry shows Work under its new
        // name.
        QCOMPARE(matrix->relations().size(), 3);
        QCOMPARE(nodePath(matrix->relations().codes[2]), u"Talk\\Labour"_s);
    }

    // The table beside the bars shows the counts by role, and per cent of each column on
    // request.
    void frequencies_tableFollowsTheChoices()
    {
        TalkWindow f;
        auto *bars = f.open<CodeFrequenciesWindow>(4, "CodeFrequencies");
        QVERIFY(bars);
        QCOMPARE(bars->variableChoice()->currentText(), u"role"_s);
        const QAbstractItemModel *m = bars->table()->model();
        QCOMPARE(m->rowCount(), 2);
        QStringList header;
        for (int c = 0; c < m->columnCount(); ++c)
            header << m->headerData(c, Qt::Horizontal).toString();
        // Columns are found by their header text. Both indexes must be above 0 because column 0
        // holds the code names.
        const int resident = int(header.indexOf(u"resident"_s));
        const int staff = int(header.indexOf(u"staff"_s));
        QVERIFY2(resident > 0 && staff > 0, qPrintable(header.join(u'|')));
        QCOMPARE(m->index(0, 0).data().toString().trimmed(), u"Anger"_s);
        // Anger has two segments in anna (staff) and one in bo (resident); Joy has one in anna.
        QCOMPARE(m->index(0, staff).data().toString(), u"2"_s);
        QCOMPARE(m->index(0, resident).data().toString(), u"1"_s);
        QCOMPARE(m->index(1, staff).data().toString(), u"1"_s);

        bars->percentBox()->setChecked(true);
        // The staff column holds Anger 2 plus Joy 1, which is 3, so Anger's share is 2/3 = 66.7%.
        QVERIFY2(m->index(0, staff).data().toString().startsWith(u"66.7"_s),
                 qPrintable(m->index(0, staff).data().toString()));
        bars->measureChoice()->setCurrentIndex(1); // characters
        // Changing the measure keeps the percentage setting.
        QCOMPARE(bars->percentBox()->isChecked(), true);
        QVERIFY(m->index(0, staff).data().toString().contains(u'.'));
        bars->percentBox()->setChecked(false);
        // Anger in anna counts [10,30] as 21 characters plus [60,70] as 11, for 32.
        QCOMPARE(m->index(0, staff).data().toString(), u"32"_s); // 21 + 11
    }

    // A click on a coded stretch opens the text in the coding window with the stretch
    // selected; a click on a strip beside the stretches puts the caret there.
    void codeLine_clickOpensTheTextInCoding()
    {
        TalkWindow f;
        auto *line = f.open<CodeLineWindow>(2, "CodeLine");
        QVERIFY(line);
        QCOMPARE(line->line().text, f.node(2));
        const auto *picture = static_cast<const CodeLinePicture *>(line->view()->picture());
        QVERIFY(picture);
        int anger = -1;
        // The Anger strip is looked up by code, so the test does not rely on the order of the
        // strips.
        for (size_t s = 0; s < line->line().strips.size(); ++s) {
            if (line->line().strips[s].code == f.node(5))
                anger = int(s);
        }
        QVERIFY(anger >= 0);
        // spanRect(anger, 1) is Anger's second stretch in anna, [60,70].
        QTest::mouseClick(line->view()->canvas(), Qt::LeftButton, {},
                          centre(picture->spanRect(anger, 1)));
        CodingWindow *coding = f.w.findChild<CodingWindow *>();
        QVERIFY(coding);
        QVERIFY(coding->isCodingOpen());
        QCOMPARE(coding->catalog()->fileNode(), f.node(2));
        // The caret sits at 71, just past the end of [60,70], and the 11 selected characters match
        // that stretch.
        QCOMPARE(coding->caretPosition(), 71);
        QCOMPARE(coding->textPane()->textCursor().selectedText().size(), 11);
    }
};

MORLA_TEST(ChartWindowsTest)
#include "tst_chartwindows.moc"

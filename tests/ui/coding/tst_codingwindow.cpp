/*
 * Drives the unstructured coding window through CodingFixture, which builds a project around one
 * text, seeds its catalog with segments given as begin, end, node and number, and opens the window
 * on them. Each test opens the window and then acts through menu actions, node picks, list clicks
 * and keys. It checks the catalog, the segment list, the pane's colours and selection, the bar
 * margin and the files written. Any question the window puts is answered from a queue filled
 * beforehand with f.ui.answerButton, in the order the questions come, and the log of what was
 * shown is checked afterwards. Positions given to hold, seeds and catalogs are catalog positions,
 * where a line break counts two; pane positions are mapped through the loaded text where the two
 * differ.
 */
#include "codingfixture.h"
#include "support/core/officetestutil.h"

#include "core/catalog/catalogsaver.h"
#include "core/platform/dbase/dbftable.h"
#include "core/text/loadedtext.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "ui/coding/barmargin.h"
#include "ui/coding/finddialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Lines of 36, 36, 35 and then 33 characters: position 120 lies in line 4 at column 7 and 300
// in line 9 at column 12.
QByteArray linedText()
{
    QByteArray t;
    for (int len : {36, 36, 35})
        t += QByteArray(len, 'a') + "\r\n";
    for (int i = 0; i < 12; ++i)
        t += QByteArray(33, char('b' + i)) + "\r\n";
    return t;
}

} // namespace

class TestCodingWindow final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void open_refusedWithoutWindow_data()
    {
        // Each row gives a node to select, a way to spoil the text, the kind of message expected
        // and its text; %1 in the text stands for the text path.
        QTest::addColumn<int>("selectId");
        QTest::addColumn<QString>("textPath"); // empty: the fixture's text
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a text-file node")
            << 4 << QString() << u"timed"_s << u"Point at a file in the node tree"_s;
        QTest::newRow("files node")
            << 1 << QString() << u"timed"_s << u"Point at a file in the node tree"_s;
        QTest::newRow("text gone") << 2 << u"gone"_s << u"timed"_s << u"File %1 disappeared"_s;
        QTest::newRow("text unreadable")
            << 2 << u"unreadable"_s << u"message"_s << u"%1 kan ikke åbnes"_s;
    }
    void open_refusedWithoutWindow()
    {
        QFETCH(int, selectId);
        QFETCH(QString, textPath);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        CodingFixture f("some text");
        // "gone": the text file is removed before the window is opened.
        if (textPath == u"gone"_s)
            QVERIFY(QFile::remove(f.textPath));
        if (textPath == u"unreadable"_s) {
            // a folder where the text was: it exists, but cannot be read
            QVERIFY(QFile::remove(f.textPath));
            QVERIFY(QDir().mkpath(f.textPath));
            // Only the unreadable case shows a message that waits for an answer. Timed messages
            // need none, as the final pendingAnswers check shows.
            f.ui.answerButton(Interaction::Ok);
        }
        f.w->selectNode(f.node(selectId));
        // The Unstructured action is how the main window opens coding; here it has to refuse.
        morlatest::trigger(f.w.get(), "Unstructured");
        QVERIFY(!f.win->isCodingOpen());
        QVERIFY(!f.win->isVisible());
        QVERIFY(!f.w->state().codingOpen);
        QCOMPARE(f.w->currentMenuBar(), MainWindow::MainMenu1);
        const ScriptedInteraction::Shown shown = f.ui.log().last();
        QCOMPARE(shown.kind, kind);
        if (message.contains(u"%1"_s))
            message = message.arg(f.textPath);
        QVERIFY2(shown.text.startsWith(message), qPrintable(shown.text));
        // Timed messages carry "10" as their caption.
        if (kind == u"timed"_s)
            QCOMPARE(shown.caption, u"10"_s);
        // A refused open creates no catalog file.
        QVERIFY(!QFileInfo::exists(f.catalogPath()));
        QCOMPARE(f.ui.pendingAnswers(), 0);
    }

    void open_showsTextListAndCodingState()
    {
        CodingFixture f(wordText(500));
        QVERIFY(f.open());
        QVERIFY(f.win->isVisible());
        QCOMPARE(f.win->windowTitle(), u"Unstructured coding - file: "_s + f.textPath);
        QCOMPARE(f.w->currentMenuBar(), MainWindow::MainMenu3);
        QVERIFY(f.w->state().codingOpen);
        QCOMPARE(f.w->state().currentTextFile, f.textPath);
        QCOMPARE(f.w->state().currentFileNode, f.node(2));
        QVERIFY(!f.w->action(ActionId::Delete)->isEnabled());
        QVERIFY(!f.w->treeView()->dragEnabled());
        // While coding is open the main window's menus are off, and its status line says how to
        // get them back.
        QCOMPARE(f.w->statusText(), u" To activate menues:  return from coding"_s);
        QVERIFY(f.pane()->isReadOnly());
        QCOMPARE(f.pane()->toPlainText(), QString::fromLatin1(wordText(500)));
        // a fresh catalog: the main segment alone, listed and marked "@"
        QCOMPARE(f.win->catalog()->segmentCount(), 1);
        QCOMPARE(f.win->listLines().size(), 1);
        QVERIFY2(f.win->listLines().first().startsWith(u"@ (   0)  :     0/   1: 0 ->   500/"_s),
                 qPrintable(f.win->listLines().first()));
        QVERIFY(f.win->listLines().first().endsWith(u" Alpha"_s));
        QCOMPARE(f.win->statusPanel(0)->text(), u"Click here"_s);
        QCOMPARE(f.win->statusPanel(1)->text(), u"0"_s);
        QCOMPARE(f.win->statusPanel(2)->text(), u"1:0"_s);
        QCOMPARE(f.win->statusPanel(3)->text(), u"#seg=1"_s);
        // With no coded level yet the margin is 14 pixels wide, the base to which later tests add
        // 7 per level.
        QCOMPARE(f.win->barWidth(), 14);
        QCOMPARE(f.pane()->margin()->width(), 14);
        // placed inside the main window the first time
        QCOMPARE(f.win->geometry().topLeft(), f.w->geometry().topLeft() + QPoint(5, 25));
        // the main window refuses to close while the text is being coded
        QVERIFY(!f.w->close());
        QVERIFY(f.w->isVisible());
    }

    void open_wordWrapFollowsFixedLineLength_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("fixed line length") << true;
        QTest::newRow("free text") << false;
    }
    void open_wordWrapFollowsFixedLineLength()
    {
        QFETCH(bool, fixed);
        CodingFixture f(wordText(3000), fixed);
        QVERIFY(f.open());
        // Fixed line length turns word wrap off, keeps the horizontal scroll bar shown and makes
        // the numbered-text print action visible.
        QCOMPARE(f.pane()->lineWrapMode() == QTextEdit::NoWrap, fixed);
        QCOMPARE(f.pane()->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, fixed);
        QCOMPARE(f.win->action(u"PrintNumberedText"_s)->isVisible(), fixed);
        // a line that word wrap breaks counts as several
        QCOMPARE(f.pane()->lineCount() > 1, !fixed);
    }

    void open_moreOverlapsThanLevelsSaidOnce()
    {
        std::vector<CodingFixture::Seg> segs;
        // 129 segments over the same span 10-100 with node 4, numbered 1 to 129, so that each one
        // needs its own level.
        for (int i = 0; i < 129; ++i)
            segs.push_back({10, 100, 4, i + 1});
        CodingFixture f(wordText(300), true, segs);
        // The Ok answers the one error box about too many overlaps.
        f.ui.answerButton(Interaction::Ok);
        QVERIFY(f.open());
        QCOMPARE(f.ui.log().size(), 1);
        QCOMPARE(f.ui.log().last().text, u"Kvaj - brug færre niveauer"_s);
        QCOMPARE(f.ui.log().last().caption, u"Error"_s);
        // Here the margin is 127 levels wide (127 × 7 + 14), yet all 129 segments and the main one
        // are listed.
        QCOMPARE(f.win->barWidth(), 127 * 7 + 14);
        QCOMPARE(f.win->listLines().size(), 130);
    }

    // A Rich Text file cut short opens with the text there is, and the window says so.
    void open_cutRichText_warnsNamingTheFile()
    {
        CodingFixture f("{\\rtf1\\ansi First answer.\\par Second ans");
        // The Ok answers the warning about the cut text.
        f.ui.answerButton(Interaction::Ok);
        QVERIFY(f.open());
        QCOMPARE(f.ui.log().size(), 1);
        QCOMPARE(f.ui.log().last().caption, u"Warning"_s);
        QVERIFY2(
            f.ui.log().last().text.contains(f.textPath + u" ends before its groups are closed"_s),
            qPrintable(f.ui.log().last().text));
        QVERIFY(f.pane()->toPlainText().endsWith(u"Second ans"_s));
    }

    void listLine_formatOfLinesAndColumns()
    {
        CodingFixture f(linedText(), true, {{120, 300, 4, 3}});
        QVERIFY(f.open());
        const QStringList lines = f.win->listLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).mid(1),
                 u" (   3)  :   120/   4: 7 ->   300/   9:12 Alpha\\Emotions\\Anger"_s);
        // Node 4's colour is red.
        QCOMPARE(f.win->listModel()->line(1).color, QColor(255, 0, 0));
    }

    void wordWrap_linesCountAsShownAndFollowTheWidth()
    {
        CodingFixture f(wordText(2000), false, {{1500, 1510, 5, 1}});
        QVERIFY(f.open());
        auto beginLine = [&f] {
            const QString line = f.win->listLines().at(1);
            return line.mid(line.indexOf(u'/') + 1, 4).trimmed().toInt();
        };
        const int wide = beginLine();
        QVERIFY(wide > 1);
        // the pane's own layout says where 1500 lies
        QCOMPARE(wide, f.pane()->lineOf(1500) + 1);
        // Halving the width wraps the text into more lines, so the begin's line number grows.
        // finishLayout completes the layout before the number is read.
        const int half = f.win->width() / 2;
        f.win->resize(half, f.win->height());
        QTRY_COMPARE(f.win->width(), half);
        f.win->finishLayout();
        QVERIFY(beginLine() > wide);
        QCOMPARE(beginLine(), f.pane()->lineOf(1500) + 1);
    }

    void codeHeldRange_fiveFromTenStoresTenToFifteenAndShowsFive()
    {
        CodingFixture f(wordText(200));
        QVERIFY(f.open());
        // Holding a range puts the main window into code pick mode until a node is picked.
        f.hold(10, 5);
        QCOMPARE(f.w->pickMode(), PickMode::Code);
        QCOMPARE(f.win->heldStart(), 10);
        QCOMPARE(f.win->heldLength(), 5);
        f.pick(4);
        // segments() gives begin, end and node for each non-main segment: begin 10 plus 5
        // characters gives end 15.
        QCOMPARE(f.segments(), (QList<QList<int>>{{10, 15, 4}}));
        QCOMPARE(f.w->pickMode(), PickMode::None);
        QCOMPARE(f.win->selectedSegment(), f.win->catalog()->findSegment(1));
        // After coding, the selection is dropped and the caret sits at the begin, which is painted
        // in node 4's red.
        QVERIFY(!f.pane()->textCursor().hasSelection());
        QCOMPARE(f.win->caretPosition(), 10);
        QCOMPARE(f.colourAt(10), QColor(255, 0, 0));
        QCOMPARE(f.win->statusPanel(3)->text(), u"#seg=2"_s);
        // "a" marks the first segment that has a bar in view.
        QCOMPARE(f.win->listLines().at(1),
                 u"a (   1)  :    10/   1:10 ->    15/   1:15 Alpha\\Emotions\\Anger"_s);
        f.clickListLine(1);
        // Clicking the list line selects the segment's five characters again.
        QCOMPARE(f.selectedText().size(), 5);
        QCOMPARE(f.win->selectedListLine(), 1);
    }

    // Word and OpenDocument interviews in the coding window: the text as Word and Writer show
    // it (a table row a line, the speaker in bold), coded at its catalog positions.
    void codeHeldRange_document_storesCatalogPositions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("docx") << u"interview1.docx"_s
                              << officetest::wordDocument(
                                     u"<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>I:</w:t></w:r><w:r>"
                                     "<w:tab/><w:t>How did it start?</w:t></w:r></w:p><w:tbl>"
                                     "<w:tr><w:tc><w:p><w:r><w:t>Name</w:t></w:r></w:p></w:tc>"
                                     "<w:tc><w:p><w:r><w:t>Visits</w:t></w:r></w:p></w:tc></w:tr>"
                                     "</w:tbl><w:p><w:r><w:t xml:space=\"preserve\">R:\tWith "
                                     "tomatoes.</w:t></w:r></w:p>"_s);
        officetest::OpenDocumentParts odt;
        odt.automaticStyles = u"<style:style style:name=\"B\" style:family=\"text\">"
                              "<style:text-properties fo:font-weight=\"bold\"/></style:style>"_s;
        odt.body = u"<text:p><text:span text:style-name=\"B\">I:</text:span><text:tab/>How did "
                   "it start?</text:p><table:table><table:table-row><table:table-cell><text:p>"
                   "Name</text:p></table:table-cell><table:table-cell><text:p>Visits</text:p>"
                   "</table:table-cell></table:table-row></table:table><text:p>R:<text:tab/>"
                   "With tomatoes.</text:p>"_s;
        QTest::newRow("odt") << u"interview1.odt"_s << officetest::openDocument(odt);
    }
    void codeHeldRange_document_storesCatalogPositions()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        CodingFixture f(bytes, false, {}, -2, name);
        QVERIFY(f.open());
        // The catalog text has a tab between speaker and answer, a tab between table cells, and CR
        // LF between paragraphs and rows.
        const QString expected = u"I:\tHow did it start?\r\nName\tVisits\r\nR:\tWith tomatoes."_s;
        QCOMPARE(f.win->loadedText()->catalogText(), expected);
        QTextCursor speaker(f.pane()->document());
        // Position 1 falls inside "I:", which has to keep its bold.
        speaker.setPosition(1);
        QVERIFY(speaker.charFormat().fontWeight() >= QFont::Bold);
        // begin is found in the catalog text, which is what hold and segments use; clicking the
        // line then has to select the same word in the pane.
        const qint32 begin = qint32(expected.indexOf(u"tomatoes"_s));
        f.hold(begin, 8);
        f.pick(4);
        QCOMPARE(f.segments(), (QList<QList<int>>{{begin, begin + 8, 4}}));
        f.clickListLine(1);
        QCOMPARE(f.selectedText().left(8), u"tomatoes"_s);
    }

    // A segment is shown, painted and copied as it was coded, from its begin up to its end, the
    // end not included: never one character more or less, whichever way it is reached.
    void showing_coversExactlyTheSegment_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("list line") << u"list"_s;
        QTest::newRow("jump") << u"jump"_s;
        QTest::newRow("find by name") << u"find"_s;
        QTest::newRow("paint all") << u"paint"_s;
        QTest::newRow("No to a removal") << u"no"_s;
        QTest::newRow("coded, then shown") << u"coded"_s;
    }
    void showing_coversExactlyTheSegment()
    {
        QFETCH(QString, how);
        // Line b of the list: a segment 201 to 339 in a text of one line.
        CodingFixture f(wordText(500), true, {{100, 150, 5, 1}, {201, 339, 4, 2}});
        QVERIFY(f.open());
        const QString text = f.pane()->toPlainText();
        const QColor red(255, 0, 0);
        QColor outside(Qt::black);
        bool selects = true; // a jump puts the caret at the begin instead
        if (how == u"list"_s) {
            f.clickListLine(2);
        } else if (how == u"jump"_s) {
            // From the segment at 100-150, JumpNext moves on to the next segment, at 201.
            f.clickListLine(1);
            f.pane()->setFocus();
            f.trigger("JumpNext");
            selects = false;
        } else if (how == u"find"_s) {
            f.pane()->setFocus();
            // FindNextSpecified with node 4 looks for the next segment coded with that node's name
            // and finds it at 201.
            f.trigger("FindNextSpecified");
            f.pick(4);
            selects = false;
        } else if (how == u"paint"_s) {
            f.trigger("PaintAll");
            outside = QColor(128, 128, 128); // the main segment's, the top node's colour
            selects = false;
        } else if (how == u"no"_s) {
            // Answering No leaves both the segment and its selection, which the shared checks
            // below then test.
            f.clickListLine(2);
            f.ui.answerButton(Interaction::No);
            f.trigger("RemoveCode");
            QCOMPARE(f.win->catalog()->segmentCount(), 3);
        } else {
            f.hold(360, 20); // 360 to 380, coded and then shown from the list
            f.pick(4);
            // Row 3 is the new segment, which comes after the two seeded ones in begin order. Row
            // 2 is selected again so that the shared checks apply to 201-339.
            f.clickListLine(3);
            QCOMPARE(f.selectedText(), text.mid(360, 20));
            // 379 is the last painted position; 380, the end, is not painted.
            QCOMPARE(f.colourAt(379), red);
            QCOMPARE(f.colourAt(380), outside);
            f.clickListLine(2);
        }
        if (selects)
            QCOMPARE(f.selectedText(), text.mid(201, 339 - 201));
        else
            QCOMPARE(f.win->caretPosition(), how == u"paint"_s ? 0 : 201);
        // 200 and 339 lie outside the segment and 201 and 338 inside it: the end position itself
        // is never painted.
        QCOMPARE(f.colourAt(200), outside);
        QCOMPARE(f.colourAt(201), red);
        QCOMPARE(f.colourAt(338), red);
        QCOMPARE(f.colourAt(339), outside);
        QCOMPARE(f.ui.pendingAnswers(), 0);
    }

    void codeHeldRange_acrossALineBreakCountsItTwice_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain text") << QByteArray("first line\r\nsecond line");
        QTest::newRow("rich text")
            << QByteArray("{\\rtf1\\ansi {\\b first} line\\par second {\\i line}}");
    }
    void codeHeldRange_acrossALineBreakCountsItTwice()
    {
        QFETCH(QByteArray, text);
        CodingFixture f(text);
        QVERIFY(f.open());
        // The pane shows a single line break where the catalog counts CR LF, or \par in Rich Text,
        // as two characters.
        QCOMPARE(f.pane()->toPlainText(), u"first line\nsecond line"_s);
        // from "line" in the first line to "sec" in the second, as the mouse marks it
        QTextCursor c(f.pane()->document());
        // Document positions 6 to 14 hold "line", the break and "sec". That is eight characters in
        // the pane but nine in the catalog, so the held range is 6 plus 9 and the segment ends at
        // 15.
        c.setPosition(6);
        c.setPosition(14, QTextCursor::KeepAnchor);
        f.pane()->setTextCursor(c);
        // Releasing the mouse button is what takes the pane's selection as the held range.
        QTest::mouseRelease(f.pane()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(f.win->heldStart(), 6);
        QCOMPARE(f.win->heldLength(), 9);
        f.pick(5);
        QCOMPARE(f.segments(), (QList<QList<int>>{{6, 15, 5}}));
        QCOMPARE(f.win->listLines().at(1).mid(1),
                 u" (   1)  :     6/   1: 6 ->    15/   2: 3 Alpha\\Emotions\\Joy"_s);
        f.clickListLine(1);
        // The selection shows the break as U+2029, the paragraph separator that QTextCursor uses
        // in selected text.
        QCOMPARE(f.selectedText(), u"line\u2029sec"_s);
    }

    void codeHeldRange_shiftArrowsHoldTheRange()
    {
        CodingFixture f(wordText(200));
        QVERIFY(f.open());
        f.win->selectSpan(20, 0);
        auto key = [&f](QEvent::Type type, int k, Qt::KeyboardModifiers m) {
            QKeyEvent e(type, k, m);
            QApplication::sendEvent(f.pane(), &e);
        };
        // Shift held down over four arrow keys
        key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        for (int i = 0; i < 4; ++i) {
            key(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
            key(QEvent::KeyRelease, Qt::Key_Right, Qt::ShiftModifier);
        }
        // While Shift is down the selection only grows. The range is held when Shift is released:
        // from the caret at 20, over four characters.
        QCOMPARE(f.w->pickMode(), PickMode::None);
        key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(f.w->pickMode(), PickMode::Code);
        QCOMPARE(f.win->heldStart(), 20);
        QCOMPARE(f.win->heldLength(), 4);
    }

    void codeHeldRange_topOrFileNodeRefused_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("top node") << 0;
        QTest::newRow("files node") << 1;
        QTest::newRow("text-file node") << 2;
    }
    void codeHeldRange_topOrFileNodeRefused()
    {
        QFETCH(int, id);
        CodingFixture f(wordText(200));
        QVERIFY(f.open());
        f.hold(10, 5);
        f.pick(id);
        // The refusal is a timed message with caption "5"; nothing is coded and the pick mode
        // ends.
        QCOMPARE(f.ui.log().last().kind, u"timed"_s);
        QCOMPARE(f.ui.log().last().text, u"Do not use top node or file node for coding"_s);
        QCOMPARE(f.ui.log().last().caption, u"5"_s);
        QCOMPARE(f.win->catalog()->segmentCount(), 1);
        QCOMPARE(f.w->pickMode(), PickMode::None);
    }

    void codeHeldRange_newLevelWidensTheMargin()
    {
        CodingFixture f(wordText(200), true, {{10, 50, 4, 1}});
        QVERIFY(f.open());
        // One seeded level gives 1 × 7 + 14 = 21.
        QCOMPARE(f.win->barWidth(), 1 * 7 + 14);
        f.hold(20, 10);
        // 20-30 lies inside 10-50, so it needs a second level: 2 × 7 + 14 = 28, and the viewport
        // moves right by the same 28.
        f.pick(5);
        QCOMPARE(f.win->barWidth(), 2 * 7 + 14);
        QCOMPARE(f.pane()->margin()->width(), 28);
        QCOMPARE(f.pane()->viewport()->geometry().left() - f.pane()->contentsRect().left(), 28);
    }

    // Coding that shows nothing says why in the window's status bar.
    void codeHeldRange_nothingHeldOrPassiveNodeSaysWhy()
    {
        CodingFixture f(wordText(200), true);
        QVERIFY(f.open());
        // Picking with nothing held codes nothing; it only sets the status message.
        f.pick(4);
        QCOMPARE(f.win->catalog()->segmentCount(), 1);
        QCOMPARE(f.win->statusBar()->currentMessage(),
                 u"Nothing to code: mark a stretch of the text first"_s);
        f.hold(10, 5);
        f.pick(9); // Calm, below the passive node
        // The passive coding is stored, raising the count to 2, but it adds no list line.
        QCOMPARE(f.win->catalog()->segmentCount(), 2);
        QCOMPARE(f.win->listLines().size(), 1);
        QCOMPARE(f.win->statusBar()->currentMessage(),
                 u"Coded with Calm, a passive node: its segments are stored but not shown"_s);
    }

    void codeRest_codesEveryUncoveredStretch_data()
    {
        // Each existing entry is begin, end and an optional node, 4 when left out. expected lists
        // every segment's begin and end in begin order, and count is the number of rest segments
        // the message reports.
        QTest::addColumn<QList<QList<int>>>("existing");
        QTest::addColumn<QList<QList<int>>>("expected");
        QTest::addColumn<int>("count");
        // Covered stretches 100-400 leave 0-99 before them and 401-1000 after them, which makes
        // two rest segments.
        QTest::newRow("overlapping")
            << QList<QList<int>>{{100, 200}, {150, 400}}
            << QList<QList<int>>{{0, 99}, {100, 200}, {150, 400}, {401, 1000}} << 2;
        QTest::newRow("nested") << QList<QList<int>>{{100, 200}, {120, 130}}
                                << QList<QList<int>>{{0, 99}, {100, 200}, {120, 130}, {201, 1000}}
                                << 2;
        // Between 50 and 52 only position 51 is uncovered, and it is not coded; only 0-9 is.
        QTest::newRow("one-position gap left")
            << QList<QList<int>>{{10, 50}, {52, 1000}}
            << QList<QList<int>>{{0, 9}, {10, 50}, {52, 1000}} << 1;
        // The node 9 segment lies below the passive node and covers nothing, so 0-500 is coded
        // again.
        QTest::newRow("passive coding is no coverage")
            << QList<QList<int>>{{0, 500, 9}, {501, 1000}}
            << QList<QList<int>>{{0, 500}, {0, 500}, {501, 1000}} << 1;
    }
    void codeRest_codesEveryUncoveredStretch()
    {
        QFETCH(QList<QList<int>>, existing);
        QFETCH(QList<QList<int>>, expected);
        QFETCH(int, count);
        std::vector<CodingFixture::Seg> segs;
        for (const QList<int> &e : existing)
            segs.push_back({e[0], e[1], e.value(2, 4), qint32(segs.size() + 1)});
        CodingFixture f(wordText(1000), true, segs, 1000);
        QVERIFY(f.open());
        // CodeRest waits in its own pick mode for a node.
        f.trigger("CodeRest");
        QCOMPARE(f.w->pickMode(), PickMode::CodeRest);
        // The Ok answers the Information box that reports the count.
        f.ui.answerButton(Interaction::Ok);
        f.pick(5);
        QList<QList<int>> got;
        for (const QList<int> &s : f.segments())
            got << QList<int>{s[0], s[1]};
        QCOMPARE(got, expected);
        const ScriptedInteraction::Shown shown = f.ui.log().last();
        QCOMPARE(shown.text, u"Coded %1 rest segments."_s.arg(count));
        QCOMPARE(shown.caption, u"Information"_s);
        QCOMPARE(f.w->pickMode(), PickMode::None);
        QCOMPARE(f.win->heldLength(), 0);
        QVERIFY(!f.pane()->textCursor().hasSelection());
        // The list has one line per segment, main included, less one when the first seed is the
        // passive one, which is not listed.
        QCOMPARE(f.win->listLines().size(),
                 f.win->catalog()->segmentCount() - (segs.front().node == 9));
    }

    void codeRest_refusedNodeCodesNothingAndSaysSoOnce()
    {
        CodingFixture f(wordText(1000), true, {{100, 200, 4, 1}}, 1000);
        QVERIFY(f.open());
        f.trigger("CodeRest");
        // Picking the top node is refused: only the main segment and the seed remain, and the
        // refusal is logged exactly once.
        f.pick(0);
        QCOMPARE(f.win->catalog()->segmentCount(), 2);
        QCOMPARE(f.ui.log().size(), 1);
        QCOMPARE(f.ui.log().last().text, u"Do not use top node or file node for coding"_s);
    }

    void removeCode_deletesMemoAndPaintsBlack()
    {
        CodingFixture f(wordText(200), true, {{10, 20, 4, 1}, {30, 40, 5, 2}});
        QVERIFY(f.open());
        // The memo file of segment 2, the one at 30-40.
        const QString memo = f.folder + u"/memo2/mem00002.rtf"_s;
        QDir().mkpath(f.folder + u"/memo2"_s);
        morlatest::writeAll(memo, "{\\rtf1 memo\\par}");
        f.clickListLine(2);
        QCOMPARE(f.colourAt(35), QColor(0, 128, 0));
        // Answering No keeps both the segment and its memo.
        f.ui.answerButton(Interaction::No);
        f.trigger("RemoveCode");
        // The question names the node and the span.
        QCOMPARE(f.ui.log().last().text, u"Joy : 30->40"_s);
        QCOMPARE(f.ui.log().last().caption, u"Remove segment"_s);
        QCOMPARE(f.win->catalog()->segmentCount(), 3);
        QVERIFY(QFileInfo::exists(memo));
        // Yes removes the segment together with its memo, paints its stretch black and clears the
        // selection. The remaining line still shows number 1.
        f.ui.answerButton(Interaction::Yes);
        f.trigger("RemoveCode");
        QCOMPARE(f.segments(), (QList<QList<int>>{{10, 20, 4}}));
        QVERIFY(!QFileInfo::exists(memo));
        QCOMPARE(f.colourAt(35), QColor(Qt::black));
        QCOMPARE(f.win->selectedSegment(), nullptr);
        QCOMPARE(f.win->selectedListLine(), -1);
        QCOMPARE(f.win->listLines().size(), 2);
        QVERIFY(f.win->listLines().at(1).contains(u"(   1)"_s));
    }

    void removeCode_mainSegmentRefused()
    {
        CodingFixture f(wordText(200), true, {{10, 20, 4, 1}});
        QVERIFY(f.open());
        // The main segment's memo, number 0.
        const QString memo = f.folder + u"/memo2/mem00000.rtf"_s;
        QDir().mkpath(f.folder + u"/memo2"_s);
        morlatest::writeAll(memo, "{\\rtf1 whole text\\par}");
        f.clickListLine(1);
        // Clicking row 1 and then row 0 leaves the main segment selected.
        f.clickListLine(0);
        QCOMPARE(f.win->selectedSegment(), f.win->catalog()->mainSegment());
        // Both answers are queued. The removal is refused with an error, and nothing is removed.
        f.ui.answerButton(Interaction::Yes);
        f.ui.answerButton(Interaction::Ok);
        f.trigger("RemoveCode");
        QCOMPARE(f.ui.log().last().text, u"Do not remove main segment"_s);
        QCOMPARE(f.ui.log().last().caption, u"Error"_s);
        QCOMPARE(f.win->catalog()->segmentCount(), 2);
        QCOMPARE(f.win->listLines().size(), 2);
        QVERIFY(QFileInfo::exists(memo)); // the main segment's memo is not touched either
    }

    void deleteKey_inList_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("segmentsAfter");
        // Each row gives the answer to the Delete question, the list row, and the segment count
        // expected afterwards, main included.
        QTest::newRow("yes") << int(Interaction::Yes) << 1 << 2;
        QTest::newRow("no") << int(Interaction::No) << 1 << 3;
        QTest::newRow("main segment") << int(Interaction::Yes) << 0 << 3;
    }
    void deleteKey_inList()
    {
        QFETCH(int, answer);
        QFETCH(int, row);
        QFETCH(int, segmentsAfter);
        CodingFixture f(wordText(200), true, {{10, 20, 4, 1}, {30, 40, 5, 2}});
        QVERIFY(f.open());
        const QString memo = f.folder + u"/memo2/mem00001.rtf"_s;
        QDir().mkpath(f.folder + u"/memo2"_s);
        morlatest::writeAll(memo, "{\\rtf1 memo\\par}");
        // Setting the current index selects the row without a click.
        f.win->segmentList()->setCurrentIndex(f.win->listModel()->index(row));
        f.ui.answerButton(answer);
        if (row == 0)
            f.ui.answerButton(Interaction::Ok); // "Do not remove main segment"
        QTest::keyClick(f.win->segmentList(), Qt::Key_Delete);
        QCOMPARE(f.win->catalog()->segmentCount(), segmentsAfter);
        QCOMPARE(f.win->listLines().size(), segmentsAfter);
        QCOMPARE(f.win->selectedSegment(), nullptr);
        QCOMPARE(f.win->selectedListLine(), -1);
        QVERIFY(QFileInfo::exists(memo)); // the list's Delete leaves the memo
        // In every row each queued answer is used, the main-segment row included.
        QCOMPARE(f.ui.pendingAnswers(), 0);
    }

    void changeCode_thenPickOrCancel_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("picked") << false;
        QTest::newRow("cancelled") << true;
    }
    void changeCode_thenPickOrCancel()
    {
        QFETCH(bool, cancel);
        CodingFixture f(wordText(200), true, {{10, 20, 4, 1}});
        QVERIFY(f.open());
        f.clickListLine(1);
        // ChangeCode removes the segment at once and holds its span 10-20 while it waits for the
        // new node.
        f.trigger("ChangeCode");
        QCOMPARE(f.win->catalog()->segmentCount(), 1);
        QCOMPARE(f.win->selectedSegment(), nullptr);
        QCOMPARE(f.w->pickMode(), PickMode::ChangeCode);
        QCOMPARE(f.win->heldStart(), 10);
        QCOMPARE(f.win->heldLength(), 10);
        // Cancelling leaves the old segment gone and releases the held range.
        if (cancel) {
            morlatest::trigger(f.w.get(), "CancelPick");
            QCOMPARE(f.w->pickMode(), PickMode::None);
            QCOMPARE(f.win->heldLength(), 0);
            QVERIFY(!f.pane()->textCursor().hasSelection());
            QCOMPARE(f.win->catalog()->segmentCount(), 1);
            QCOMPARE(f.win->listLines().size(), 1);
        } else {
            // Picking codes the held span with node 7 as a new segment, numbered 2.
            f.pick(7);
            QCOMPARE(f.segments(), (QList<QList<int>>{{10, 20, 7}}));
            QCOMPARE(f.win->catalog()->findSegment(2), f.win->selectedSegment()); // a new number
        }
    }

    void extraCode_codesTheSameSpanAgain()
    {
        CodingFixture f(wordText(200), true, {{10, 20, 4, 1}});
        QVERIFY(f.open());
        f.clickListLine(1);
        // ExtraCode keeps the segment and codes its span again with the picked node.
        f.trigger("ExtraCode");
        QCOMPARE(f.w->pickMode(), PickMode::ExtraCode);
        f.pick(6);
        QCOMPARE(f.segments(), (QList<QList<int>>{{10, 20, 4}, {10, 20, 6}}));
    }

    void orderSwitch_firstPanelCyclesWithItsLabels()
    {
        CodingFixture f(wordText(300), true, {{10, 50, 7, 1}, {20, 30, 4, 2}, {60, 90, 5, 3}});
        QVERIFY(f.open());
        // A list line's segment number sits in characters 3 to 6, after the mark and " (".
        auto numbers = [&f] {
            QList<int> out;
            for (const QString &l : f.win->listLines())
                out << l.mid(3, 4).trimmed().toInt();
            return out;
        };
        QCOMPARE(numbers(), (QList<int>{0, 1, 2, 3}));
        // Each click moves to the next order: by end, by node, then back to begin. By end, segment
        // 3 (90) comes first, then 1 (50) and 2 (30); by node, the order 4, 5, 7 gives segments 2,
        // 3, 1.
        const QStringList labels{u"Sequence: End."_s, u"Sequence: Nod."_s, u"Sequence: Beg."_s};
        const QList<QList<int>> orders{{0, 3, 1, 2}, {0, 2, 3, 1}, {0, 1, 2, 3}};
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(f.win->statusPanel(0), Qt::LeftButton, {}, QPoint(10, 5));
            QCOMPARE(f.win->statusPanel(0)->text(), labels[i]);
            QCOMPARE(numbers(), orders[i]);
        }
        // After three clicks the list is back in begin order, which listOrder reports as 1.
        QCOMPARE(f.win->listOrder(), 1);
        // a click further right does nothing
        QTest::mouseClick(f.win->statusPanel(2), Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(f.win->listOrder(), 1);
    }

    // Codings, removals and code changes in random order on a wrapped text whose overlaps
    // deepen: after every step the list equals the list built whole, line for line, marks
    // included. (A new level narrows the text, which breaks the lines anew.)
    void listUpdate_randomStepsKeepTheListAsBuiltWhole()
    {
        CodingFixture f(paragraphText(6000), false);
        f.w->resize(700, 600);
        QVERIFY(f.open());
        // A fixed seed, so a failing step can be run again.
        QRandomGenerator random(20261214);
        const qint32 length = f.win->textLength();
        const qint32 nodes[] = {3, 4, 5, 6, 7};
        auto anyNode = [&] { return nodes[random.bounded(5)]; };
        // A row from 1 up to the listed count, skipping the main segment in row 0.
        auto anyListedSegment = [&] {
            return 1 + int(random.bounded(quint32(f.win->listModel()->count() - 1)));
        };
        for (int step = 0; step < 300; ++step) {
            const int segments = f.win->catalog()->segmentCount() - 1;
            // With fewer than three segments besides the main one every step codes. Otherwise 0-4
            // codes, 5 removes through the menu, 6 removes through the list's Delete key, 7
            // changes a code, 8 adds an extra code, and 9 scrolls and then codes.
            const int kind = segments < 3 ? 0 : int(random.bounded(10));
            QString what;
            if (kind <= 4) {
                // mostly spans inside spans coded before, so the overlaps deepen
                qint32 begin = qint32(random.bounded(length - 2));
                // begin lies in 0 to length-3 and count is at most length-begin-1 and at most 900,
                // so the end stays short of length.
                qint32 count = 1 + qint32(random.bounded(std::min(length - begin - 1, 900)));
                if (segments > 0 && kind <= 2) {
                    const Segment *s = f.win->catalog()->findSegment(
                        f.win->listModel()->line(anyListedSegment()).number);
                    QVERIFY(s);
                    // A span inside a picked segment: begin at or after its begin and before its
                    // end, and count reaching at most its end.
                    begin = s->begin() + qint32(random.bounded(std::max(1, s->end() - s->begin())));
                    count = 1 + qint32(random.bounded(std::max(1, s->end() - begin)));
                }
                what = u"code %1+%2"_s.arg(begin).arg(count);
                f.hold(begin, count);
                f.pick(anyNode());
            } else if (kind == 5) {
                const int row = anyListedSegment();
                what = u"remove row %1"_s.arg(row);
                f.clickListLine(row);
                f.ui.answerButton(Interaction::Yes);
                f.trigger("RemoveCode");
            } else if (kind == 6) {
                const int row = anyListedSegment();
                what = u"delete row %1"_s.arg(row);
                f.win->segmentList()->setCurrentIndex(f.win->listModel()->index(row));
                f.ui.answerButton(Interaction::Yes);
                QTest::keyClick(f.win->segmentList(), Qt::Key_Delete);
            } else if (kind == 7) {
                const int row = anyListedSegment();
                what = u"change row %1"_s.arg(row);
                f.clickListLine(row);
                f.trigger("ChangeCode");
                f.pick(anyNode());
            } else if (kind == 8) {
                const int row = anyListedSegment();
                what = u"extra code row %1"_s.arg(row);
                f.clickListLine(row);
                f.trigger("ExtraCode");
                f.pick(anyNode());
            } else {
                QScrollBar *bar = f.pane()->verticalScrollBar();
                what = u"scroll and code"_s;
                // A random scroll position comes first, so the list is updated while the view has
                // moved.
                bar->setValue(int(random.bounded(bar->maximum() + 1)));
                const qint32 begin = qint32(random.bounded(length - 2));
                f.hold(begin, 1 + qint32(random.bounded(std::min(length - begin - 1, 300))));
                f.pick(anyNode());
            }
            // Every queued Yes was used.
            QCOMPARE(f.ui.pendingAnswers(), 0);
            const QStringList incremental = f.win->listLines();
            // three clicks on the order panel come back to begin order with the list built whole
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(f.win->statusPanel(0), Qt::LeftButton, {}, QPoint(10, 5));
            const QStringList whole = f.win->listLines();
            if (incremental != whole) {
                for (qsizetype i = 0; i < std::max(incremental.size(), whole.size()); ++i)
                    if (incremental.value(i) != whole.value(i))
                        qWarning("line %d: %s\n   whole: %s", int(i),
                                 qPrintable(incremental.value(i)), qPrintable(whole.value(i)));
                QFAIL(qPrintable(
                    u"step %1 (%2): the list differs from the one built whole"_s.arg(step).arg(
                        what)));
            }
            // After each step the list has one line per segment, main included.
            QCOMPARE(whole.size(), f.win->catalog()->segmentCount());
        }
        // The random steps must have built at least eight overlap levels.
        QVERIFY(f.win->catalog()->maxLevel() >= 8);
    }

    void bars_visibleSegmentsLetteredAndThe27thIsPlus()
    {
        std::vector<CodingFixture::Seg> segs;
        // 28 short segments at 0, 4, 8, ..., two characters each, with nodes alternating 6 and 4,
        // all in the first lines of the text.
        for (int i = 0; i < 28; ++i)
            segs.push_back({i * 4, i * 4 + 2, i % 2 ? 4 : 6, i + 1});
        segs.push_back({2900, 2950, 5, 29}); // far below the view
        CodingFixture f(wordText(3000), false, segs);
        QVERIFY(f.open());
        // The window is resized and laid out so that segment 29, at 2900, ends up below the view.
        f.win->resize(700, 500);
        QTRY_COMPARE(f.win->width(), 700);
        f.win->finishLayout();
        QVERIFY(f.pane()->lineBelowView() < f.pane()->lineCount());
        QCOMPARE(f.win->listLines().size(), 30);
        QString marks;
        for (const QString &l : f.win->listLines())
            marks += l.at(0);
        // The first 26 segments in view get a to z, the 27th and 28th get "+", and the segment out
        // of view gets "-".
        QCOMPARE(marks, u"@abcdefghijklmnopqrstuvwxyz++-"_s);
        const std::vector<SegmentBar> &bars = f.win->barMargin()->bars();
        // Bars are made only for segments in view, here the 28 at the top.
        QCOMPARE(int(bars.size()), 28);
        QCOMPARE(bars[0].letter, QChar(u'a'));
        QCOMPARE(bars[26].letter, QChar(u'+'));
        QCOMPARE(bars[0].color, QColor(0, 0, 255));
        QCOMPARE(bars[1].color, QColor(255, 0, 0));
        // A bar's x is its level times 7.
        QCOMPARE(bars[0].x, f.win->catalog()->findSegment(1)->level() * 7);

        // scrolled to the end the first segments leave the view and the last one enters it
        f.pane()->verticalScrollBar()->setValue(f.pane()->verticalScrollBar()->maximum());
        marks.clear();
        for (const QString &l : f.win->listLines())
            marks += l.at(0);
        // At the end of the text only segment 29 is in view; it gets "a" and all the others "-".
        QCOMPARE(marks, u"@----------------------------a"_s);
        QCOMPARE(int(f.win->barMargin()->bars().size()), 1);
        QVERIFY(f.win->firstVisibleLine() > 0);
    }

    void bars_followTheTextAsItScrolls()
    {
        CodingFixture f(wordText(6000), false, {{3000, 3100, 4, 1}});
        QVERIFY(f.open());
        f.win->resize(700, 400);
        QTRY_COMPARE(f.win->width(), 700);
        f.win->finishLayout();
        // The pane line where catalog position 3000 is shown; the view is scrolled so that it lies
        // two lines below the top.
        const int lineOfBegin = f.pane()->lineOf(f.win->loadedText()->toDocument(3000));
        f.pane()->scrollToLine(lineOfBegin - 2);
        QCOMPARE(f.win->firstVisibleLine(), lineOfBegin - 2);
        QCOMPARE(int(f.win->barMargin()->bars().size()), 1);
        const SegmentBar bar = f.win->barMargin()->bars().front();
        // The bar's painted top has to equal the top of the caret rectangle at the segment's
        // begin.
        const int t = f.win->barMargin()->paintedTop(bar);
        const QRect caret = f.pane()->cursorRect([&] {
            QTextCursor c(f.pane()->document());
            c.setPosition(f.win->loadedText()->toDocument(3000));
            return c;
        }());
        QCOMPARE(t, caret.top());
        // Scrolling by 7 pixels moves the bar up by 7.
        f.pane()->verticalScrollBar()->setValue(f.pane()->verticalScrollBar()->value() + 7);
        QCOMPARE(f.win->barMargin()->paintedTop(f.win->barMargin()->bars().front()), t - 7);
        // Grabbing the margin paints it at its own size.
        QCOMPARE(f.win->barMargin()->grab().size(), f.win->barMargin()->size());
    }

    void jumps_nextPreviousAndEqualByName()
    {
        CodingFixture f(wordText(300), true,
                        {{10, 20, 4, 1}, {30, 40, 5, 2}, {50, 60, 7, 3}, {70, 80, 5, 4}});
        QVERIFY(f.open());
        // Segment 1, at 10, is selected and the pane is focused, so the jumps start from the
        // pane's caret.
        f.clickListLine(1);
        f.pane()->setFocus();
        f.trigger("JumpNextEqual"); // Anger under Work has the name of Anger under Emotions
        QCOMPARE(f.win->caretPosition(), 50);
        QCOMPARE(f.colourAt(55), QColor(0, 0, 255));
        f.trigger("JumpNext");
        QCOMPARE(f.win->caretPosition(), 70);
        // From 70, the previous-equal jumps land on 50 and then 10, the two segments named Anger.
        f.trigger("JumpPreviousEqual");
        QCOMPARE(f.win->caretPosition(), 50);
        f.trigger("JumpPreviousEqual");
        QCOMPARE(f.win->caretPosition(), 10);
        // Nothing begins before 10, so the jump lands on the main segment at 0.
        f.trigger("JumpPrevious");
        QCOMPARE(f.win->caretPosition(), 0); // the main segment
        // without the pane's focus the jump starts at the list's caret line
        f.win->segmentList()->setFocus();
        // The list caret is on row 2, segment 30-40, so the next segment begins at 50.
        f.win->segmentList()->setCurrentIndex(f.win->listModel()->index(2));
        f.trigger("JumpNext");
        QCOMPARE(f.win->caretPosition(), 50);
    }

    void jumps_specifiedFindsByPickedNodesName()
    {
        CodingFixture f(wordText(300), true, {{10, 20, 4, 1}, {30, 40, 5, 2}, {50, 60, 7, 3}});
        QVERIFY(f.open());
        f.pane()->setFocus();
        f.trigger("FindNextSpecified");
        QCOMPARE(f.w->pickMode(), PickMode::FindNext);
        // Picking node 7, which is named Anger, finds the first segment with that name: node 4's,
        // at 10.
        f.pick(7);
        QCOMPARE(f.win->caretPosition(), 10);
        QCOMPARE(f.w->pickMode(), PickMode::None);
        f.trigger("FindNextSpecified");
        // From 10 the next Anger is node 7's, at 50; searching backwards from there, node 5 is
        // found at 30.
        f.pick(4);
        QCOMPARE(f.win->caretPosition(), 50);
        f.trigger("FindPreviousSpecified");
        f.pick(5);
        QCOMPARE(f.win->caretPosition(), 30);
    }

    void jumps_previousWithNothingBeforeEndsAtMainSegment()
    {
        CodingFixture f(wordText(300), true, {{100, 120, 4, 1}});
        QVERIFY(f.open());
        // The caret is at 50, and no segment begins before it.
        f.win->selectSpan(50, 0);
        f.pane()->setFocus();
        f.trigger("JumpPrevious");
        QCOMPARE(f.win->caretPosition(), 0);
        // Ending at the main segment paints the whole text in the top node's grey.
        for (int p : {0, 150, 299})
            QCOMPARE(f.colourAt(p), QColor(128, 128, 128)); // the top node's colour
    }

    void search_findDialogWithMatchCaseAndWholeWord_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QList<int>>("found");
        // Catalog positions are 0 "Work", 5 "work", 10 "working" and 19 "WORK" (17 plus the CR
        // LF). Match case keeps 5 and 10, whole word drops 10, and both together leave only 5.
        QTest::newRow("plain") << false << false << QList<int>{0, 5, 10, 19};
        QTest::newRow("match case") << true << false << QList<int>{5, 10};
        QTest::newRow("whole word") << false << true << QList<int>{0, 5, 19};
        QTest::newRow("both") << true << true << QList<int>{5};
    }
    void search_findDialogWithMatchCaseAndWholeWord()
    {
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QList<int>, found);
        CodingFixture f("Work work working\r\nWORK", true);
        QVERIFY(f.open());
        f.trigger("SearchFromStart");
        FindDialog *d = f.win->findDialog();
        QVERIFY(d->isVisible());
        QTest::keyClicks(d->textEdit(), u"work"_s);
        d->matchCaseBox()->setChecked(matchCase);
        d->wholeWordBox()->setChecked(wholeWord);
        QList<int> got;
        // Find is clicked up to six times. The loop stops when nothing is selected or the caret
        // did not move, which is when the search finds no further match.
        for (int i = 0; i < 6; ++i) {
            const int before = f.win->caretPosition();
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            const QTextCursor c = f.pane()->textCursor();
            if (!c.hasSelection() || (i > 0 && f.win->caretPosition() == before))
                break;
            // The pane's selection start is mapped back to a catalog position, so it can be
            // compared with the rows.
            got << f.win->loadedText()->toCatalog(c.selectionStart());
        }
        QCOMPARE(got, found);
        // "from Current position" starts at the caret
        f.win->selectSpan(6, 0);
        f.trigger("SearchFromCurrent");
        // From the caret at 6, the first expected hit is the first one at or after 6.
        const auto next = std::find_if(found.begin(), found.end(), [](int p) { return p >= 6; });
        QCOMPARE(f.win->findText(u"work"_s, matchCase, wholeWord), next != found.end());
        if (next != found.end())
            QCOMPARE(f.win->loadedText()->toCatalog(f.pane()->textCursor().selectionStart()),
                     *next);
    }

    void listSelection_unknownNumberSaysSegmentNotFound()
    {
        CodingFixture f(wordText(200), true, {{10, 20, 4, 1}});
        QVERIFY(f.open());
        // the catalog loses the segment behind the list's back
        QVERIFY(f.win->catalog()->removeSegment(f.win->catalog()->findSegment(1)));
        // The Ok answers the error box that the click raises.
        f.ui.answerButton(Interaction::Ok);
        f.clickListLine(1);
        QCOMPARE(f.ui.log().last().text, u"Segment not found"_s);
        QCOMPARE(f.ui.log().last().caption, u"Error"_s);
        QCOMPARE(f.win->selectedSegment(), nullptr);
    }

    void closing_writesCatalogAndNodeFileAndLeavesCodingState_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Return") << u"return"_s;
        QTest::newRow("Escape in the list") << u"list escape"_s;
        QTest::newRow("Escape in the text") << u"text escape"_s;
        QTest::newRow("close box") << u"close"_s;
    }
    void closing_writesCatalogAndNodeFileAndLeavesCodingState()
    {
        QFETCH(QString, how);
        // The seeds are given out of begin order, so the written file shows the sorting.
        CodingFixture f(wordText(300), true, {{50, 60, 7, 1}, {10, 20, 4, 2}});
        QVERIFY(f.open());
        // only viewed, and the tree changed meanwhile
        f.w->state().tree.setTreeModified(true);
        // Each row leaves coding a different way; every way has to write the catalog and restore
        // the main window.
        if (how == u"return"_s)
            f.trigger("CodingReturn");
        else if (how == u"list escape"_s)
            QTest::keyClick(f.win->segmentList(), Qt::Key_Escape);
        else if (how == u"text escape"_s)
            QTest::keyClick(f.pane(), Qt::Key_Escape);
        else
            QVERIFY(f.win->close());
        QVERIFY(!f.win->isVisible());
        QVERIFY(!f.win->isCodingOpen());
        QVERIFY(!f.w->state().codingOpen);
        QCOMPARE(f.w->currentMenuBar(), MainWindow::MainMenu1);
        QVERIFY(f.w->action(ActionId::Delete)->isEnabled());
        QVERIFY(f.w->treeView()->dragEnabled());
        QCOMPARE(f.w->statusText(), QString());
        // Leaving coding also clears the tree's modified flag.
        QVERIFY(!f.w->state().tree.treeModified());
        // fields 5 and 6 recomputed, records in begin order
        QCOMPARE(morlatest::readAll(f.catalogPath()),
                 QByteArray(" 0 \t300 \t0 \t0 \t2 \t1 \tAlpha\r\n"
                            " 10 \t20 \t4 \t2 \t-1 \t2 \tAnger\r\n"
                            " 50 \t60 \t7 \t1 \t1 \t-1 \tAnger\r\n"));
        // The pane and the list are emptied on leaving.
        QVERIFY(f.pane()->toPlainText().isEmpty());
        QVERIFY(f.win->listLines().isEmpty());
        // and the main window closes again
        f.ui.answerButton(Interaction::No); // "Exit Velmoran Morla?"
        QVERIFY(!f.w->close());
        QCOMPARE(f.ui.log().last().text, u"Exit Velmoran Morla?"_s);
    }

    // Codings reach the catalog file shortly after they are made, with the window still open:
    // a kill then loses nothing. A burst of changes is written once.
    void autosave_changesReachTheFileWithinASecond()
    {
        CodingFixture f(wordText(300), true, {{50, 60, 7, 1}});
        QVERIFY(f.open());
        const QByteArray before = morlatest::readAll(f.catalogPath());
        f.hold(10, 5);
        f.pick(4);
        f.hold(100, 20);
        f.pick(5);
        // The two codings are pending and not yet on disk.
        QVERIFY(f.win->catalogSaver()->isPending());
        QCOMPARE(morlatest::readAll(f.catalogPath()), before);
        // Within a second the saver has written both new records, numbered 2 and 3.
        QTRY_VERIFY_WITH_TIMEOUT(!f.win->catalogSaver()->isPending(), 1000);
        QByteArray bytes = morlatest::readAll(f.catalogPath());
        QVERIFY2(bytes.contains(" 10 \t15 \t4 \t2 ") && bytes.contains(" 100 \t120 \t5 \t3 "),
                 bytes.constData());
        // a removal, and a code changed, written the same way
        f.clickListLine(3);
        f.ui.answerButton(Interaction::Yes);
        f.trigger("RemoveCode");
        f.clickListLine(1);
        f.trigger("ChangeCode");
        f.pick(6);
        QTRY_VERIFY_WITH_TIMEOUT(!f.win->catalogSaver()->isPending(), 1000);
        bytes = morlatest::readAll(f.catalogPath());
        // The file matches the catalog's own bytes exactly.
        QCOMPARE(bytes, f.win->catalog()->catalogBytes());
        QVERIFY(!bytes.contains(" 100 \t120 "));
        QVERIFY(bytes.contains(" 10 \t15 \t6 \t"));
    }

    void closing_catalogNotWritableKeepsTheWindowOnNo()
    {
        CodingFixture f(wordText(300), true, {{10, 20, 4, 1}});
        QVERIFY(f.open());
        // a folder where the catalog file was makes the write fail
        QVERIFY(QFile::remove(f.catalogPath()));
        QVERIFY(QDir().mkpath(f.catalogPath()));
        // the write after a coding fails and says so once, however often it is tried again
        f.ui.answerButton(Interaction::Ok);
        f.hold(30, 5);
        f.pick(5);
        QTRY_VERIFY_WITH_TIMEOUT(!f.win->catalogSaver()->isPending(), 1000);
        QCOMPARE(f.ui.log().last().caption, u"Can not write registrations to file"_s);
        f.hold(40, 5);
        f.pick(5);
        QTRY_VERIFY_WITH_TIMEOUT(!f.win->catalogSaver()->isPending(), 1000);
        QCOMPARE(f.ui.pendingAnswers(), 0);
        // closing still asks
        f.ui.answerButton(Interaction::Ok);
        f.ui.answerButton(Interaction::No);
        f.trigger("CodingReturn");
        QCOMPARE(f.ui.log().at(f.ui.log().size() - 2).caption,
                 u"Can not write registrations to file"_s);
        QVERIFY(f.win->isCodingOpen());
        QVERIFY(f.win->isVisible());
        // The main segment, the seed and the two new codings are all still held.
        QCOMPARE(f.win->catalog()->segmentCount(), 4);
        // With the folder gone, SaveCodings writes every segment, and the window can then close.
        QVERIFY(QDir().rmdir(f.catalogPath()));
        f.trigger("SaveCodings");
        QVERIFY(morlatest::readAll(f.catalogPath()).contains(" 10 \t20 \t4 \t1 "));
        QVERIFY(morlatest::readAll(f.catalogPath()).contains(" 40 \t45 \t5 \t3 "));
        f.trigger("CodingReturn");
        QVERIFY(!f.win->isCodingOpen());
    }

    // Codings that could not be saved and are given up are not counted in the files table.
    void closing_codingsGivenUpTakeTheirCountsWithThem()
    {
        CodingFixture f(wordText(200));
        QVERIFY(f.open());
        auto filesCount = [&f] {
            // Reads row 0's coding count from the files node's table, or -1 if the table cannot be
            // opened.
            DbfTable t;
            return t.open(variableTablePath(f.folder, 1)) ? t.value(0, kFieldNumCod).toInt() : -1;
        };
        const int stored = filesCount();
        f.hold(10, 5);
        f.pick(4);
        // The count rises as soon as a coding is made.
        QCOMPARE(filesCount(), stored + 1);
        QVERIFY(QFile::remove(f.catalogPath()));
        QVERIFY(QDir().mkpath(f.catalogPath()));
        // The Ok answers the write error and the Yes agrees to close without the codings; the
        // count then falls back to what was stored.
        f.ui.answerButton(Interaction::Ok);
        f.ui.answerButton(Interaction::Yes); // close and lose the codings
        f.trigger("CodingReturn");
        QVERIFY(!f.win->isCodingOpen());
        QCOMPARE(filesCount(), stored);
        QVERIFY(QDir().rmdir(f.catalogPath()));
    }

    void longText_scrollBarReachesExactlyTheLastLine()
    {
        // Laid out step by step, the scroll range must end at the text's end, not at Qt's
        // estimate of it.
        CodingFixture f(paragraphText(300000), false);
        QVERIFY(f.open());
        // At the bottom of the scroll range, the line below the view equals the line count and the
        // top line is well past the start.
        QScrollBar *bar = f.pane()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCOMPARE(f.win->lineBelowView(), f.pane()->lineCount());
        QVERIFY(f.win->firstVisibleLine() < f.pane()->lineCount() - 5);
        QCOMPARE(f.pane()->cursorForPosition(QPoint(0, 0)).block().blockNumber() > 0, true);
    }

    void longText_opensBeforeItIsLaidOutAndListsWhenDone()
    {
        // A text far longer than one layout step: the window is up before the list is.
        CodingFixture f(paragraphText(400000), false, {{10, 20, 4, 1}, {399000, 399990, 5, 2}});
        f.w->selectNode(f.node(2));
        // The open goes through the action here, so the window can be looked at before its list is
        // built.
        morlatest::trigger(f.w.get(), "Unstructured");
        QVERIFY(f.win->isCodingOpen());
        // The window is up and already counts three segments while the list is still being made.
        QVERIFY(f.win->isListPending());
        QCOMPARE(f.win->statusPanel(3)->text(), u"#seg=3"_s);
        // Allows up to 20 seconds for the layout and list to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!f.win->isListPending(), 20000);
        QCOMPARE(f.win->listLines().size(), 3);
        const QString last = f.win->listLines().at(2);
        QVERIFY2(last.contains(u"399000/"_s), qPrintable(last));
        QVERIFY(last.mid(last.indexOf(u"399000/"_s) + 7, 4).trimmed().toInt() > 100);
    }
};

MORLA_TEST(TestCodingWindow)
#include "tst_codingwindow.moc"

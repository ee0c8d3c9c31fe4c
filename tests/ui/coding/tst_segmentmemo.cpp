#include "codingfixture.h"

#include "core/catalog/segmentlistline.h"
#include "core/catalog/segmentmemo.h"
#include "core/text/loadedtext.h"
#include "support/core/testregistry.h"
#include "ui/editor/editorwindow.h"

#include <QRegularExpression>
#include <QTextEdit>

using namespace Qt::StringLiterals;

// The list line and memo file names on their own.
class TestSegmentListLine final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listLine_format_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the usual widths")
            << 3 << QList<int>{120, 4, 7, 300, 9, 12}
            << u"- (   3)  :   120/   4: 7 ->   300/   9:12 Alpha\\Emotions\\Anger"_s;
        QTest::newRow("wider numbers stretch the line")
            << 123456 << QList<int>{1234567, 12345, 123, 1234568, 12346, 0}
            << u"- (123456)  : 1234567/12345:123 -> 1234568/12346: 0 Alpha\\Emotions\\Anger"_s;
    }
    void listLine_format()
    {
        QFETCH(int, number);
        QFETCH(QList<int>, places);
        QFETCH(QString, expected);
        const QString line = segmentListLine(number, ListPlace{places[0], places[1], places[2]},
                                             ListPlace{places[3], places[4], places[5]},
                                             u"Alpha\\Emotions\\Anger"_s);
        QCOMPARE(line, expected);
        QCOMPARE(segmentListNumber(line), std::optional<qint32>(number));
    }

    void listNumber_linesWithoutOne()
    {
        QCOMPARE(segmentListNumber(u"- no number here"_s), std::nullopt);
        QCOMPARE(segmentListNumber(u"- ( x ) a"_s), std::nullopt);
        QCOMPARE(segmentListNumber(u"- ) ( 4"_s), std::nullopt);
    }

    void memoFileName_padsToFiveDigits_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("12") << 12 << u"mem00012.rtf"_s;
        QTest::newRow("0") << 0 << u"mem00000.rtf"_s;
        QTest::newRow("99999") << 99999 << u"mem99999.rtf"_s;
        QTest::newRow("123456") << 123456 << u"mem123456.rtf"_s;
    }
    void memoFileName_padsToFiveDigits()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(segmentMemoFileName(number), name);
        QCOMPARE(segmentMemoPath(u"/p/Alpha.mpf"_s, 7, number), u"/p/Alpha.mpf/memo7/"_s + name);
    }
};

// Segment memos and printing through the coding window.
class TestSegmentMemo final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editMemo_newMemoHeaderInFreshFolder()
    {
        CodingFixture f(wordText(200), true, {{10, 20, 4, 12}});
        QVERIFY(f.open());
        f.clickListLine(1);
        const QString path = f.folder + u"/memo2/mem00012.rtf"_s;
        QString shown;
        QString fileName;
        bool modified = false;
        f.ui.answerWindow([&](QWidget &window) {
            auto &e = static_cast<EditorWindow &>(window);
            shown = e.textArea()->toPlainText();
            fileName = e.editorFileName();
            modified = e.isModified();
            e.appendLine(u"Anger at the foreman."_s);
            QVERIFY(e.saveTo(path, nullptr));
            e.setModified(false);
        });
        f.trigger("EditMemo");
        QVERIFY(QFileInfo(f.folder + u"/memo2"_s).isDir());
        QCOMPARE(fileName, path);
        QVERIFY(modified);
        const QStringList lines = shown.split(u'\n');
        QCOMPARE(lines.value(0),
                 u"Memo for file "_s + f.textPath + u",  Segment  Anger position 10->20"_s);
        QVERIFY2(
            QRegularExpression(
                u"^Created at [A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$"_s)
                .match(lines.value(1))
                .hasMatch(),
            qPrintable(lines.value(1)));
        QCOMPARE(lines.value(2), QString()); // the stamp's own line feed
        QCOMPARE(lines.value(3), u"Name of this file: "_s + path);
        QCOMPARE(lines.value(4), QString());
        // afterwards the editor is empty and nameless again
        QVERIFY(f.w->editor()->textArea()->toPlainText().isEmpty());
        QVERIFY(!f.w->editor()->isModified());
        QCOMPARE(f.w->editor()->editorFileName(), QString());

        // the second time the saved memo comes back as it was
        QString again;
        bool againModified = true;
        f.ui.answerWindow([&](QWidget &window) {
            auto &e = static_cast<EditorWindow &>(window);
            again = e.textArea()->toPlainText();
            againModified = e.isModified();
        });
        f.trigger("EditMemo");
        QVERIFY(again.endsWith(u"Anger at the foreman."_s));
        QVERIFY(again.startsWith(lines.value(0)));
        QVERIFY(!againModified);
    }

    // A memo left under a number that comes back (its segment was removed without it) is set
    // aside, not taken for the new segment's memo.
    void newSegment_staleMemoUnderItsNumberIsSetAside()
    {
        CodingFixture f(wordText(200), true, {{10, 20, 4, 11}});
        QVERIFY(QDir().mkpath(f.folder + u"/memo2"_s));
        const QString stale = f.folder + u"/memo2/mem00012.rtf"_s;
        QVERIFY(morlatest::writeAll(stale, "{\\rtf1 old thoughts\\par}"));
        QVERIFY(f.open());
        f.hold(30, 5);
        f.pick(5);
        QCOMPARE(f.segments().size(), 2);
        QVERIFY(!QFileInfo::exists(stale));
        QCOMPARE(morlatest::readAll(f.folder + u"/memo2/unattached-mem00012.rtf"_s),
                 QByteArray("{\\rtf1 old thoughts\\par}"));
    }

    // "Change code of segment" codes the span anew under a new number; its memo goes along.
    void changeCode_memoFollowsTheNewSegment()
    {
        CodingFixture f(wordText(200), true, {{10, 20, 4, 12}});
        QVERIFY(QDir().mkpath(f.folder + u"/memo2"_s));
        QVERIFY(morlatest::writeAll(f.folder + u"/memo2/mem00012.rtf"_s, "{\\rtf1 why\\par}"));
        QVERIFY(f.open());
        f.clickListLine(1);
        f.trigger("ChangeCode");
        f.pick(7);
        const Segment *s = f.win->selectedSegment();
        QVERIFY(s);
        QCOMPARE(s->number(), 13);
        QVERIFY(!QFileInfo::exists(f.folder + u"/memo2/mem00012.rtf"_s));
        QCOMPARE(morlatest::readAll(f.folder + u"/memo2/mem00013.rtf"_s),
                 QByteArray("{\\rtf1 why\\par}"));
    }

    void editMemo_withoutSegmentMakesOnlyTheFolder()
    {
        CodingFixture f(wordText(200));
        QVERIFY(f.open());
        f.trigger("EditMemo");
        QVERIFY(QFileInfo(f.folder + u"/memo2"_s).isDir());
        QCOMPARE(f.ui.log().size(), 0);
    }

    void editMemo_folderThatCannotBeMadeIsSaidAndNothingOpens()
    {
        CodingFixture f(wordText(200), true, {{10, 20, 4, 1}});
        QVERIFY(morlatest::writeAll(f.folder + u"/memo2"_s, "a file in the way"));
        QVERIFY(f.open());
        f.clickListLine(1);
        f.w->editor()->appendLine(u"an unsaved report"_s);
        f.ui.answerButton(Interaction::Ok);
        f.trigger("EditMemo");
        QVERIFY(f.ui.log().last().text.contains(QDir::toNativeSeparators(f.folder + u"/memo2"_s)));
        QCOMPARE(f.ui.log().last().caption, u"Error"_s);
        // the editor's text is untouched
        QCOMPARE(f.w->editor()->textArea()->toPlainText(), u"an unsaved report"_s);
        QCOMPARE(morlatest::readAll(f.folder + u"/memo2"_s), QByteArray("a file in the way"));
    }

    void editMemo_unsavedEditorTextIsOfferedFirst()
    {
        CodingFixture f(wordText(200), true, {{10, 20, 4, 1}});
        QVERIFY(f.open());
        f.clickListLine(1);
        f.w->editor()->appendLine(u"an unsaved report"_s);
        f.w->editor()->setModified(true);
        f.ui.answerButton(Interaction::Cancel);
        f.trigger("EditMemo");
        QCOMPARE(f.ui.log().last().caption, u"Save file"_s);
        QCOMPARE(f.w->editor()->textArea()->toPlainText(), u"an unsaved report"_s);
    }

    void printSegment_twiceAppendsTwoCopies()
    {
        CodingFixture f("We talked about work.\r\nAnd about home.", true, {{3, 9, 4, 1}});
        QVERIFY(f.open());
        EditorWindow *e = f.w->editor();
        e->appendLine(u"before"_s);
        f.clickListLine(1);
        f.trigger("PrintSegment");
        f.trigger("PrintSegment");
        QVERIFY(e->isVisible());
        QCOMPARE(e->windowTitle(), u"Output.rtf"_s);
        QCOMPARE(e->editorFileName(), f.folder + u"/Output.rtf"_s);
        const QString block =
            u" <> <>  <>  <>  <>  <>  <> <>  <>  <>  <>  <>  <> <>  <>  <>  <>  <>  <>\n"
            u"Direct copy of segment: Anger: 3->9\n"
            u"from file "_s +
            f.textPath + u"\n \ntalked\n "_s;
        QCOMPARE(e->textArea()->toPlainText(), u"before\n"_s + block + u'\n' + block);
        QTextCursor c(e->textArea()->document());
        c.setPosition(e->textArea()->toPlainText().indexOf(u"Direct"_s) + 1);
        QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), u"Courier New"_s);
        QCOMPARE(c.charFormat().fontPointSize(), 12.0);
    }

    void printNumberedText_numbersInEditorNotInTheView()
    {
        CodingFixture f("first line\r\nsecond\r\nthird one", true);
        QVERIFY(f.open());
        const QString before = f.pane()->toPlainText();
        f.trigger("PrintNumberedText");
        EditorWindow *e = f.w->editor();
        QVERIFY(e->isVisible());
        QCOMPARE(e->textArea()->toPlainText(),
                 u"    1  first line\n    2  second\n    3  third one"_s);
        QTextCursor c(e->textArea()->document());
        c.setPosition(3);
        QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), u"Courier New"_s);
        QCOMPARE(f.pane()->toPlainText(), before);
    }

    // The editor held the interview itself (Edit > "Text"): the numbered text goes under the
    // output name, and saving leaves the interview as it was.
    void printNumberedText_intoTheEditedTextSavesAsOutput()
    {
        CodingFixture f("first line\r\nsecond\r\nthird one", true);
        const QByteArray before = morlatest::readAll(f.textPath);
        f.w->selectNode(f.node(2));
        morlatest::trigger(f.w.get(), "EditText");
        EditorWindow *e = f.w->editor();
        QCOMPARE(e->editorFileName(), f.textPath);
        QVERIFY(f.open());
        f.trigger("PrintNumberedText");
        QCOMPARE(e->editorFileName(), f.folder + u"/Output.rtf"_s);
        QVERIFY(e->textArea()->toPlainText().contains(u"    2  second"_s));
        f.ui.answerButton(Interaction::Yes); // "Save Changes?"
        QVERIFY(e->close());
        QCOMPARE(morlatest::readAll(f.textPath), before);
        QVERIFY(morlatest::readAll(f.folder + u"/Output.rtf"_s).contains("second"));
    }

    void copySegmentCodes_richOrPlainText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("rtf") << u"codes.rtf"_s << false;
        QTest::newRow("plain text") << u"codes.txt"_s << true;
        QTest::newRow("default extension") << u"codes"_s << false;
    }
    void copySegmentCodes_richOrPlainText()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        CodingFixture f(wordText(200), true, {{10, 20, 4, 1}, {30, 40, 5, 2}});
        QVERIFY(f.open());
        const QString path = f.dir.filePath(name);
        f.ui.answerFile(path);
        f.trigger("CopySegmentCodes");
        QCOMPARE(f.ui.log().last().kind, u"save"_s);
        const QString written = QFileInfo(path).suffix().isEmpty() ? path + u".rtf"_s : path;
        const QByteArray bytes = morlatest::readAll(written);
        const QStringList lines = f.win->listLines();
        if (plain) {
            QCOMPARE(bytes, (lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
        } else {
            QVERIFY(bytes.startsWith("{\\rtf1"));
            LoadedText back;
            QVERIFY(back.loadBytes(bytes));
            QCOMPARE(back.document()->toPlainText(), lines.join(u'\n'));
            QTextCursor c(back.document());
            c.setPosition(back.document()->findBlockByNumber(2).position() + 1);
            QCOMPARE(c.charFormat().foreground().color(), QColor(0, 128, 0));
        }
    }

    void copySegmentCodes_cancelWritesNothing()
    {
        CodingFixture f(wordText(200));
        QVERIFY(f.open());
        f.ui.answerFile(QString());
        f.trigger("CopySegmentCodes");
        QCOMPARE(QDir(f.dir.path()).entryList({u"*.rtf"_s, u"*.txt"_s}, QDir::Files).size(), 1);
    }
};

MORLA_TEST(TestSegmentListLine)
MORLA_TEST(TestSegmentMemo)
#include "tst_segmentmemo.moc"

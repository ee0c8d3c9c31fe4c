/*
 * Runs a whole retrieval over a small project on disk and compares the report document line by
 * line. The Fixture writes a node file and three texts, and each test adds catalogs of coded
 * segments and memo files. Each test then appends nodes with operators to the session's retrieval
 * chain and runs one mode. A LogObserver collects the timed messages, errors and status text the
 * run sends, so tests can check them beside the report. The fixed time kNow makes the stamp line
 * of every header predictable.
 */
#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectsession.h"
#include "core/retrieval/retrievalreport.h"
#include "core/text/loadedtext.h"
#include "support/core/officetestutil.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 7, 3));
// The header's stamp line for kNow; every run gets kNow, so this text must change with it.
const QString kStamp = u"Retrieval   Thu Mar 05 09:07:03 2026"_s;

// Logs what the run tells.
class LogObserver final : public RetrievalObserver
{
public:
    QStringList timed;
    QStringList errors;
    // Starts as a marker, so a test can see that the run set the status, even to an empty text.
    QString status = u"untouched"_s;
    void timedMessage(const QString &text, int seconds) override
    {
        timed << u"%1 (%2)"_s.arg(text).arg(seconds);
    }
    void statusText(const QString &text) override { status = text; }
    void error(const QString &caption, const QString &text) override
    {
        errors << caption + u": "_s + text;
    }
};

// A project Alpha with three plain texts (the second passive) and the codes Emotions > Anger
// and Work:
//
// Alpha
//   files
//     <dir>/a.txt  (2)
//     <dir>/b.txt  (3, passive)
//     <dir>/c.txt  (4)
//   Emotions (5)
//     Anger (6)
//   Work (7)
struct Fixture
{
    // Declared before session, so the folder is removed only after the session that points into it
    // is destroyed.
    QTemporaryDir dir;
    ProjectSession session;
    LogObserver observer;

    Fixture()
    {
        const QString f = dir.path();
        // Lines end in CRLF and name the texts by absolute paths in the temporary folder; b.txt
        // differs from a.txt and c.txt only in its fifth field, and the listing above calls it
        // passive.
        const QByteArray nodes = "0 0 0 0 0 Alpha\r\n"
                                 "1 1 0 8421376 8 files\r\n"
                                 "2 2 0 8421376 0 " +
                                 (f + u"/a.txt"_s).toUtf8() +
                                 "\r\n"
                                 "3 2 0 8421376 1 " +
                                 (f + u"/b.txt"_s).toUtf8() +
                                 "\r\n"
                                 "4 2 0 8421376 0 " +
                                 (f + u"/c.txt"_s).toUtf8() +
                                 "\r\n"
                                 "5 1 0 0 0 Emotions\r\n"
                                 "6 2 0 0 0 Anger\r\n"
                                 "7 1 0 0 0 Work\r\n";
        // qFatal aborts the whole run, as no test here works without the tree.
        if (!parseNodeFile(session.tree, nodes, u"alpha.nod"_s).ok)
            qFatal("sample tree");
        session.setProject(ProjectPaths::forFolder(f));
        // a.txt is 40 bytes (22 for the first line with its CRLF, 18 for the second) and c.txt 19,
        // the lengths the tests pass to code().
        morlatest::writeAll(f + u"/a.txt"_s, "0123456789abcdefghij\r\nsecond line here\r\n");
        morlatest::writeAll(f + u"/b.txt"_s, "passive text, never read\r\n");
        morlatest::writeAll(f + u"/c.txt"_s, "ccccc ddddd eeeee\r\n");
    }
    Node *node(qint32 id) const { return session.tree.findNodeById(id); }
    QString path(const QString &name) const { return dir.path() + u'/' + name; }

    // Writes the catalog of the text-file node fileId with the segments (begin, end, node).
    void code(qint32 fileId, std::initializer_list<std::array<int, 3>> segments, int length)
    {
        // A failed QVERIFY here returns from this helper only; the test is marked failed but its
        // caller keeps running.
        CatalogContext c;
        c.tree = &session.tree;
        c.projectFolder = dir.path();
        auto cat = Catalog::openCatalog(c, node(fileId), length, false).catalog;
        QVERIFY(cat);
        for (const auto &s : segments)
            QVERIFY(cat->addSegment(s[0], s[1], node(s[2])));
        QVERIFY(cat->writeCatalog() > 0);
    }
    void memo(qint32 fileId, qint32 number, const QByteArray &rtf)
    {
        // The memo folder may not exist yet, so it is made before the file is written.
        QDir().mkpath(segmentMemoFolder(dir.path(), fileId));
        morlatest::writeAll(segmentMemoPath(dir.path(), fileId, number), rtf);
    }
    RetrievalReport run(int mode) { return runRetrieval(session, mode, &observer, kNow); }
    QStringList lines(int mode)
    {
        const RetrievalReport r = run(mode);
        return r.document ? r.document->toPlainText().split(u'\n') : QStringList{u"<none>"_s};
    }
    QStringList header(const QString &modeLine, const QStringList &chain) const
    {
        // Every report begins with this rule line, the stamp, a blank, the mode line and the chain
        // heading; the chain's lines and a blank follow, so a one-node chain makes a seven-line
        // header.
        return QStringList{u"- 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 - 0 -"_s,
                           kStamp, QString(), modeLine, u"Nodes to determine retrieval:"_s} +
               chain + QStringList{QString()};
    }
    QString fileLine(const QString &name) const
    {
        // Each retrieved file starts with two spaces, 70 hyphens and its path.
        return u"  "_s + QString(70, u'-') + u"  File "_s + path(name);
    }
    QString sortedOut(const QString &name) const
    {
        // A passive file is reported as sorted out instead of read.
        return QString(70, u'-') + u" ***** File "_s + path(name) + u" sorted out!"_s;
    }
};

const QString kTail = u"- - - - - - - - - - - - - - - -"_s;

} // namespace

class RetrievalReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textSegments_wholeReport()
    {
        Fixture f;
        // a.txt: Anger 0..10 and Work 5..15 overlap in 5..10; c.txt: no Work at all.
        f.code(2, {{0, 10, 6}, {5, 15, 7}, {22, 28, 6}}, 40);
        // Emotions covers its child Anger, so a.txt gives Emotions blocks 0..10 and 22..28, of
        // which only 5..10 overlaps Work. The length line counts both ends, 10 - 5 + 1 = 6, while
        // the copied text stops before position 10, giving "56789".
        f.code(4, {{0, 5, 6}}, 19);
        appendNode(f.session.retrievalChain, f.node(5), false, opOverlap);
        appendNode(f.session.retrievalChain, f.node(7), false, opEnd);

        const QStringList expected =
            f.header(u"Retrieval of text segments"_s,
                     {u"Alpha\\Emotions"_s, u"overlap"_s, u"Alpha\\Work"_s}) +
            QStringList{f.fileLine(u"a.txt"_s),
                        u"Text-----  5 : 10 --- Node  Alpha\\Work : Alpha\\Emotions\\Anger  "
                        u"---------------------"_s,
                        u" "_s,
                        u"56789"_s,
                        u" "_s,
                        u"------------ TextSeg length 6"_s,
                        f.sortedOut(u"b.txt"_s),
                        QString(),
                        u"------------ TextSeg length 0"_s,
                        kTail,
                        u"Retrieved from 1 files"_s,
                        u"------ Total TextSeg length 6"_s};
        QCOMPARE(f.lines(retrieveText), expected);
        // c.txt has Anger but no Work, so its empty overlap shows as a blank line and length 0,
        // and the observer gets a timed message with 5 as its seconds.
        QCOMPARE(f.observer.timed,
                 QStringList{u"Nothing to retrieve from "_s + f.path(u"c.txt"_s) + u" (5)"_s});
        QVERIFY(f.observer.errors.isEmpty());
        // The run leaves the status text empty, not the observer's starting marker.
        QCOMPARE(f.observer.status, QString());
        // The run leaves the last file it read as the current one and discards the chain.
        QCOMPARE(f.session.currentFileNode, f.node(4));
        QVERIFY(f.session.retrievalChain.isEmpty());
    }

    // Memos only: no text lines, every length 0; the start memo under its header, the end
    // memo (of a different segment) after thirteen hyphens; a missing memo adds nothing.
    void segmentMemos()
    {
        Fixture f;
        // 0..10 and 8..20 overlap and make one block, shown as 0 : 20; 30..35 is a block of its
        // own.
        f.code(2, {{0, 10, 6}, {8, 20, 6}, {30, 35, 6}}, 40);
        f.memo(2, 1, "{\\rtf1 Start memo}");
        f.memo(2, 2, "{\\rtf1 End memo}");
        appendNode(f.session.retrievalChain, f.node(6), false, opEnd);
        const QStringList lines = f.lines(retrieveMemos);
        const QStringList expected =
            f.header(u"Retrieval of text memos"_s, {u"Alpha\\Emotions\\Anger"_s}) +
            QStringList{f.fileLine(u"a.txt"_s),
                        QString(),
                        u"Memo-----  0 : 20 --- Node  Alpha\\Emotions\\Anger  "
                        u"---------------------"_s,
                        u" "_s,
                        u"Start memo"_s,
                        u"-------------"_s,
                        u"End memo"_s,
                        u" "_s,
                        u" "_s,
                        u"------------ TextSeg length 0"_s,
                        f.sortedOut(u"b.txt"_s),
                        QString(),
                        u"------------ TextSeg length 0"_s,
                        kTail,
                        u"Retrieved from 1 files"_s,
                        u"------ Total TextSeg length 0"_s};
        QCOMPARE(lines, expected);
    }

    // A chain of only a text file's node: that file shows just its length line, without a
    // message; the others have nothing.
    void chainOfFileNodeOnly()
    {
        Fixture f;
        f.code(2, {{0, 10, 6}}, 40);
        f.code(4, {{0, 5, 6}}, 19);
        appendNode(f.session.retrievalChain, f.node(2), false, opEnd);
        const QStringList lines = f.lines(retrieveText);
        // mid(7) skips the seven header lines of a one-node chain.
        QCOMPARE(lines.mid(7),
                 (QStringList{u"------------ TextSeg length 0"_s, f.sortedOut(u"b.txt"_s),
                              QString(), u"------------ TextSeg length 0"_s, kTail,
                              u"Retrieved from 0 files"_s, u"------ Total TextSeg length 0"_s}));
        QCOMPARE(f.observer.timed,
                 QStringList{u"Nothing to retrieve from "_s + f.path(u"c.txt"_s) + u" (5)"_s});
    }

    // A chain that begins with a file's node retrieves that file by the rest of the chain;
    // with plus the other files give the second node's blocks, with overlap nothing.
    void chainBeginningWithFileNode_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("filesRetrieved");
        // With overlap only a.txt is retrieved; with plus c.txt adds its own Anger block too.
        QTest::newRow("overlap") << int(opOverlap) << 1;
        QTest::newRow("plus") << int(opPlus) << 2;
    }
    void chainBeginningWithFileNode()
    {
        QFETCH(int, op);
        QFETCH(int, filesRetrieved);
        Fixture f;
        f.code(2, {{0, 10, 6}}, 40);
        f.code(4, {{0, 5, 6}}, 19);
        appendNode(f.session.retrievalChain, f.node(2), false, op);
        appendNode(f.session.retrievalChain, f.node(6), false, opEnd);
        const RetrievalReport r = f.run(retrieveText);
        QCOMPARE(r.filesRetrieved, filesRetrieved);
        QVERIFY(r.document->toPlainText().contains(f.fileLine(u"a.txt"_s)));
    }

    // A plain text's blocks are copied as its document would give them: a line break's two
    // positions stand for one paragraph end, wherever a block begins or ends.
    void plainTextCopy_matchesDocument_data()
    {
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        // a.txt holds "ab", CRLF, "cd", CRLF, CRLF, "ef", 12 bytes; the line breaks lie at 2-3,
        // 6-7 and 8-9, so each pair begins or ends inside one, next to one or at the text's ends,
        // and 4-4 is a single position.
        for (const auto &[b, e] : {std::pair{0, 2},
                                   {0, 3},
                                   {0, 4},
                                   {1, 5},
                                   {2, 5},
                                   {3, 5},
                                   {6, 10},
                                   {5, 8},
                                   {5, 9},
                                   {4, 4},
                                   {0, 12},
                                   {7, 12}}) {
            QTest::addRow("%d-%d", b, e) << b << e;
        }
    }
    void plainTextCopy_matchesDocument()
    {
        QFETCH(int, begin);
        QFETCH(int, end);
        Fixture f;
        morlatest::writeAll(f.path(u"a.txt"_s), "ab\r\ncd\r\n\r\nef");
        f.code(2, {{begin, end, 6}}, 12);
        appendNode(f.session.retrievalChain, f.node(6), false, opEnd);
        const QStringList lines = f.lines(retrieveText);
        const qsizetype header = lines.indexOf(u"Text-----  "_s + QString::number(begin) +
                                               u" : "_s + QString::number(end) +
                                               u" --- Node  Alpha\\Emotions\\Anger  "_s
                                               u"---------------------"_s);
        QVERIFY(header > 0);
        // The length line counts both ends, so 0-4 gives length 5.
        const qsizetype length =
            lines.indexOf(u"------------ TextSeg length "_s + QString::number(end - begin + 1));
        // The header and the length line each have a line holding one space next to them;
        // mid(header + 2, length - header - 3) keeps just the copied lines between those.
        const QString copied = lines.mid(header + 2, length - header - 3).join(u'\n');

        LoadedText text;
        QVERIFY(text.load(f.path(u"a.txt"_s)));
        QTextCursor c(text.document());
        c.setPosition(text.toDocument(begin));
        c.setPosition(text.toDocument(end), QTextCursor::KeepAnchor);
        // QTextCursor::selectedText writes paragraph ends as U+2029, which is turned into \n to
        // match the report's split lines.
        QCOMPARE(copied, c.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
    }

    void noFilesNode_nothingToRetrieve()
    {
        Fixture f;
        // Node 1 is the files node; with it gone the run writes only the header and one line.
        f.session.tree.removeNode(f.node(1));
        appendNode(f.session.retrievalChain, f.node(6), false, opEnd);
        QCOMPARE(f.lines(retrieveText),
                 f.header(u"Retrieval of text segments"_s, {u"Alpha\\Emotions\\Anger"_s}) +
                     QStringList{u" Nothing to retrieve!"_s});
        // Without a files node the chain stays.
        QCOMPARE(f.session.retrievalChain.count(), 1);
    }

    // Copied text keeps its formatting, from Rich Text, Word and OpenDocument texts alike; the
    // report's own lines are Courier New 10 pt.
    void copiedRichText_keepsFormatting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("rich text") << QByteArray(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain \\b bold\\b0  end\\par}");
        QTest::newRow("word") << officetest::wordDocument(
            u"<w:p><w:r><w:t xml:space=\"preserve\">plain </w:t></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r><w:r>"
            "<w:t xml:space=\"preserve\"> end</w:t></w:r></w:p>"_s);
        officetest::OpenDocumentParts odt;
        odt.automaticStyles = u"<style:style style:name=\"B\" style:family=\"text\">"
                              "<style:text-properties fo:font-weight=\"bold\"/></style:style>"_s;
        odt.body = u"<text:p>plain <text:span text:style-name=\"B\">bold</text:span> end"
                   "</text:p>"_s;
        QTest::newRow("opendocument") << officetest::openDocument(odt);
    }
    void copiedRichText_keepsFormatting()
    {
        QFETCH(QByteArray, text);
        Fixture f;
        morlatest::writeAll(f.path(u"a.txt"_s), text);
        // The text reads "plain bold end", 14 characters; the segment 0..10 copies "plain bold",
        // stopping before position 10.
        f.code(2, {{0, 10, 6}}, 14);
        // Only this test appends with true, and it expects a VALUE CONDITION line in the report.
        appendNode(f.session.retrievalChain, f.node(6), true, opEnd);
        const RetrievalReport r = f.run(retrieveText);
        QVERIFY(r.document);
        QTextBlock copied;
        // The copied text is found as the block whose text is exactly "plain bold".
        for (QTextBlock b = r.document->begin(); b.isValid(); b = b.next()) {
            if (b.text() == u"plain bold"_s)
                copied = b;
        }
        QVERIFY(copied.isValid());
        bool sawBold = false;
        for (auto it = copied.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.text().contains(u"bold"_s))
                sawBold = frag.charFormat().fontWeight() >= QFont::Bold;
        }
        QVERIFY(sawBold);
        const QTextBlock first = r.document->begin();
        // The first block is the report's own rule line, so its format is the report's format.
        const QTextCharFormat own = first.begin().fragment().charFormat();
        QCOMPARE(own.fontFamilies().toStringList().value(0), u"Courier New"_s);
        QCOMPARE(own.fontPointSize(), 10.0);
        QVERIFY(r.document->toPlainText().contains(u"\nVALUE CONDITION\n"_s));
    }
};

MORLA_TEST(RetrievalReportTest)
#include "tst_retrievalreport.moc"

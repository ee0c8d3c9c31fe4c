/*
 * Exercises the catalog that records the coded segments of one text: how its file name is built,
 * how a missing, valid or damaged file is opened, how records are written back byte for byte, and
 * how segments are numbered, linked in begin, end and node order, given levels and counted. Each
 * case builds a Fixture, whose temporary folder, sample tree, recording counter and recording
 * progress are wired into one CatalogContext. The case opens the catalog through that context,
 * changes it, writes it, and then compares the file's bytes or reopens it. In most cases counts go
 * to FakeCounter's log; in two cases they go to real variable tables through VariableTableCounter
 * or PendingCounts. Damage is fed either as raw bytes written over the catalog file or through a
 * QIODevice that fails partway.
 */
#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "core/catalog/cataloglines.h"
#include "core/catalog/pendingcounts.h"
#include "core/catalog/variabletablecounter.h"
#include "core/variables/variabletable.h"
#include "support/core/catalogtestutil.h"
#include "support/core/fulldisk.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The text every fixture codes; the catalog's file name, the counter's log lines and the files
// table's row name all derive from this path.
const QString kText = u"/t/interview1.rtf"_s;

// A project folder with the sample tree; the catalog codes /t/interview1.rtf.
struct Fixture
{
    // Removed with the fixture, so each case starts from a project folder that holds no catalog
    // file.
    QTemporaryDir dir;
    NodeTree tree;
    // Records each count call as a line in log, such as "set files <text> 1"; cases compare that
    // log or clear it before the step they check.
    FakeCounter counter;
    // Keeps the last maximum and position and the number of steps the reader reports while reading
    // records.
    FakeProgress progress;
    // Cases may change its fields after construction, such as createMissing, counter or
    // projectFolder, but must do so before they open the catalog.
    CatalogContext context;
    // The text-file node the catalog belongs to, node 2 of the sample tree.
    Node *file = nullptr;

    // Aborts the whole run through qFatal if the sample tree cannot be built, since every case
    // looks nodes up in it by id.
    Fixture()
    {
        if (!buildCodingTree(tree))
            qFatal("sample tree");
        file = tree.findNodeById(2);
        context.tree = &tree;
        context.projectFolder = dir.path();
        context.counter = &counter;
        context.progress = &progress;
    }
    // Gives null for an id the tree lacks, which recordNodeIds_areTheReadersRecords uses to tell
    // known ids from unknown ones.
    Node *node(qint32 id) const { return tree.findNodeById(id); }
    // Joins the project folder and the base name that catalogBaseName gives for kText.
    QString catalogPath() const { return catalogFileName(dir.path(), kText); }
    // A missing or unopenable file reads as an empty array, the same as an empty file, so cases
    // that must tell these apart check QFile::exists or QFileInfo instead.
    QByteArray fileBytes() const
    {
        QFile f(catalogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening WriteOnly truncates, so the given bytes become the whole catalog file.
    void writeFile(const QByteArray &bytes) const
    {
        QFile f(catalogPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A length of -1 stands for a text that is not loaded; updateCounts makes the open report the
    // text's count to the counter.
    Catalog::OpenResult open(qint32 length = 1000, bool updateCounts = false)
    {
        return Catalog::openCatalog(context, file, length, updateCounts);
    }
};

// The segments' numbers along the raw links of an order, main segment included.
QList<int> numbersIn(const Catalog &cat, int order)
{
    QList<int> out;
    for (const Segment *s = cat.mainSegment(); s; s = s->next(order))
        out << s->number();
    return out;
}

// Starts after the main segment, so its level 0 is left out and the list has one entry per added
// segment.
QList<int> levelsInBeginOrder(const Catalog &cat)
{
    QList<int> out;
    for (const Segment *s = cat.mainSegment()->nextByBegin(); s; s = s->nextByBegin())
        out << s->level();
    return out;
}

using Spans = QList<QPair<int, int>>;

} // namespace

// Each private slot is one QTest case; a slot ending in _data supplies the rows that the slot of
// the same name without that suffix fetches.
class TestSegmentColl final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows show the rule: the file name with its dots turned into underscores, an underscore,
    // then the folder with each separator and only the first colon turned into underscores, then
    // ".cat". For "/a.b/file" that is "file", "_" and "_a_b", giving "file__a_b.cat"; a path with
    // no separator uses the name for both parts.
    void catalogFileName_rule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("unix path")
            << u"/home/ann/Texts/interview1.rtf"_s << u"interview1_rtf__home_ann_Texts.cat"_s;
        QTest::newRow("stored windows path")
            << u"C:\\Data\\Texts\\interview1.rtf"_s << u"interview1_rtf_C__Data_Texts.cat"_s;
        QTest::newRow("no separator: name twice") << u"notes.txt"_s << u"notes_txt_notes_txt.cat"_s;
        QTest::newRow("last dot is in a folder") << u"/a.b/file"_s << u"file__a_b.cat"_s;
        QTest::newRow("only the first colon") << u"C:\\x:y\\f.txt"_s << u"f_txt_C__x:y.cat"_s;
    }
    void catalogFileName_rule()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(catalogBaseName(path), name);
        // The full path puts the base name inside the project folder, here a folder whose own name
        // ends in .mpf.
        QCOMPARE(catalogFileName(u"/p/A.mpf"_s, path), u"/p/A.mpf/"_s + name);
    }

    void openCatalog_missingFile_writesFreshCatalog_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("line");
        // A fresh catalog holds only the main record, written with plain spaces: begin 0, the
        // text's length as its end, then zeros; a text that is not loaded keeps -1 as the end.
        QTest::newRow("loaded text") << 2051 << QByteArray("0 2051 0  0 0 0\r\n");
        QTest::newRow("text not loaded") << -1 << QByteArray("0 -1 0  0 0 0\r\n");
    }
    void openCatalog_missingFile_writesFreshCatalog()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, line);
        Fixture f;
        // With counts on, opening a missing file both writes the fresh file and reports the count
        // for it.
        auto r = f.open(length, true);
        QVERIFY(r.catalog);
        QVERIFY(r.created);
        QVERIFY(r.message.isEmpty());
        QCOMPARE(f.fileBytes(), line);
        const Catalog &cat = *r.catalog;
        // Numbering starts at 1 because the main segment holds 0.
        QCOMPARE(cat.segmentCount(), 1);
        QCOMPARE(cat.nextNumber(), 1);
        QCOMPARE(cat.mainSegment()->begin(), 0);
        QCOMPARE(cat.mainSegment()->end(), length);
        // The main segment codes the tree's top node, and when it is alone it is both the current
        // and the last segment.
        QCOMPARE(cat.mainSegment()->node(), f.tree.topNode());
        QCOMPARE(cat.lastSegment(), cat.mainSegment());
        QCOMPARE(cat.currentSegment(), cat.mainSegment());
        // A new catalog counts as one that is read: its main segment.
        QCOMPARE(f.counter.log, QStringList{u"set files /t/interview1.rtf 1"_s});

        // The fresh line reads back as the same main segment.
        auto again = f.open(length);
        QVERIFY(again.catalog);
        QVERIFY(!again.created);
        QCOMPARE(again.catalog->mainSegment()->end(), length);
        QCOMPARE(again.catalog->segmentCount(), 1);
    }

    void openCatalog_missingFileLookOnly_writesNothing()
    {
        Fixture f;
        // With createMissing off, the catalog lives only in memory and no file appears in the
        // folder.
        f.context.createMissing = false;
        auto r = f.open(300);
        QVERIFY(r.catalog);
        QVERIFY(!QFile::exists(f.catalogPath()));
        // catalogText shows the written record form: each number set between a leading space and a
        // trailing space and tab, in the order begin, end, node id, number, two link fields with
        // -1 for none, and last the node's name taken from the tree.
        QCOMPARE(r.catalog->catalogText(), u" 0 \t300 \t0 \t0 \t-1 \t-1 \tAlpha\r\n"_s);
    }

    void writeCatalog_example_isByteExact()
    {
        Fixture f;
        auto r = f.open(2051);
        Catalog &cat = *r.catalog;
        // The two segments overlap, so their end and node links differ from their begin order.
        QVERIFY(cat.addSegment(100, 140, f.node(7)));
        QVERIFY(cat.addSegment(120, 300, f.node(12)));
        // writeCatalog returns the number of records written, main included.
        QCOMPARE(cat.writeCatalog(), 3);
        QCOMPARE(f.fileBytes(), QByteArray(" 0 \t2051 \t0 \t0 \t2 \t1 \tAlpha\r\n"
                                           " 100 \t140 \t7 \t1 \t-1 \t2 \tAnger\r\n"
                                           " 120 \t300 \t12 \t2 \t1 \t-1 \tWork\r\n"));
        // After the write the first segment after the main record has orderIndex 1, its line index
        // in the file.
        QCOMPARE(cat.mainSegment()->nextByBegin()->orderIndex(), 1);
    }

    void writeCatalog_nameOutsideCp1252_writesUtf8WithBom()
    {
        Fixture f;
        // The name with Ω, which code page 1252 cannot hold, makes the writer use UTF-8 behind a
        // byte-order mark.
        f.tree.setName(f.node(12), u"Arbejde Ω"_s);
        auto r = f.open(500);
        QVERIFY(r.catalog->addSegment(10, 20, f.node(12)));
        QVERIFY(r.catalog->addSegment(30, 40, f.node(7)));
        QCOMPARE(r.catalog->writeCatalog(), 3);
        const QByteArray bytes = f.fileBytes();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF 0 \t500 \t0 \t"));
        QVERIFY(bytes.contains(u"\tArbejde Ω\r\n"_s.toUtf8()));
        // Reading back through the mark gives all three segments and no warnings.
        auto back = f.open(500);
        QCOMPARE(back.catalog->segmentCount(), 3);
        QVERIFY(back.warnings.isEmpty());
    }

    void numbers_neverReused()
    {
        // First session: numbers 1, 2 and 3 are handed out, 2 is removed and the remaining two are
        // stored.
        Fixture f;
        {
            auto r = f.open(1000);
            Catalog &cat = *r.catalog;
            Segment *a = cat.addSegment(10, 20, f.node(7));
            Segment *b = cat.addSegment(30, 40, f.node(7));
            Segment *c = cat.addSegment(50, 60, f.node(12));
            QCOMPARE(QList<int>({a->number(), b->number(), c->number()}), QList<int>({1, 2, 3}));
            QVERIFY(cat.removeSegment(b));
            QCOMPARE(cat.writeCatalog(), 3);
        }
        // Second session reads the file fresh: number 2 stays unused and the next new segment gets
        // 4.
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        QCOMPARE(numbersIn(cat, byBegin), QList<int>({0, 1, 3}));
        QCOMPARE(cat.nextNumber(), 4);
        QCOMPARE(cat.addSegment(5, 8, f.node(12))->number(), 4);
        QCOMPARE(cat.findSegment(3)->begin(), 50);
        // findSegment gives null for a number that no segment holds, and number 0 finds the main
        // segment.
        QCOMPARE(cat.findSegment(2), nullptr);
        QCOMPARE(cat.findSegment(0), cat.mainSegment());
    }

    void openCatalog_vanishedNode_droppedAtNextWrite()
    {
        Fixture f;
        // Node 99 is not in the sample tree.
        f.writeFile(" 0 \t1000 \t0 \t0 \t-1 \t-1 \tAlpha\r\n"
                    " 10 \t20 \t7 \t1 \t-1 \t-1 \tAnger\r\n"
                    " 15 \t30 \t99 \t2 \t-1 \t-1 \tGone\r\n"
                    " 40 \t50 \t12 \t3 \t-1 \t-1 \tWork\r\n");
        auto r = f.open(1000);
        // The record for the missing node is dropped silently: it counts in droppedCount but gives
        // no warning; with 1 and 3 kept, nextNumber is 4.
        QCOMPARE(r.droppedCount, 1);
        QVERIFY(r.warnings.isEmpty());
        QCOMPARE(r.catalog->segmentCount(), 3);
        QCOMPARE(r.catalog->nextNumber(), 4);
        // The write leaves the dropped record out: the main record and two segments.
        QCOMPARE(r.catalog->writeCatalog(), 3);
        QVERIFY(!f.fileBytes().contains("Gone"));
        QVERIFY(!f.fileBytes().contains(" 15 "));
    }

    void roundTrip_sameLinesExceptOrderFields()
    {
        Fixture f;
        // Fields 5 and 6 are wrong on purpose, the names are stale and the separators are
        // plain spaces: reading ignores all of that.
        f.writeFile("0 900 0 3 0 0 Old name\r\n"
                    "10 40 7 4 0 0\n"
                    "10 20 12 2 0 0 x\r\n"
                    "10 20 7 6 0 0 y\r\n"
                    "25 600 8 5 0 0 z\r\n"
                    "25 30 10 1 9 9");
        // Mixed CRLF and LF ends, a record without a name and a last line without an ending all
        // read without a warning; length -1 keeps the stored main end of 900.
        auto r = f.open(-1);
        QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(u'\n')));
        // The main record's fourth field, 3 here, is read as prestructuredCount and written back
        // unchanged.
        QCOMPARE(r.catalog->prestructuredCount(), qint16(3));
        // Every name is written fresh from the tree, so "Old name", "x", "y" and "z" give way to
        // the nodes' names.
        QCOMPARE(r.catalog->writeCatalog(), 6);
        const QByteArray once = f.fileBytes();
        // Equal begins keep their file order; in node order the second Anger segment with
        // begin 10 was placed right before the first (the walk came from Work's side).
        QCOMPARE(once, QByteArray(" 0 \t900 \t0 \t3 \t4 \t3 \tAlpha\r\n"
                                  " 10 \t40 \t7 \t4 \t5 \t2 \tAnger\r\n"
                                  " 10 \t20 \t12 \t2 \t3 \t4 \tWork\r\n"
                                  " 10 \t20 \t7 \t6 \t-1 \t1 \tAnger\r\n"
                                  " 25 \t600 \t8 \t5 \t1 \t5 \tChild\r\n"
                                  " 25 \t30 \t10 \t1 \t2 \t-1 \tOld\r\n"));
        // A second read and write gives the very same bytes, so the written form is a fixed point
        // of reading.
        auto again = f.open(-1);
        QCOMPARE(again.catalog->writeCatalog(), 6);
        QCOMPARE(f.fileBytes(), once);
    }

    void openCatalog_mainEnd_data()
    {
        QTest::addColumn<QByteArray>("mainLine");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("end");
        // An end of 0 or below is replaced by the length when the text is loaded; a stored end is
        // kept even past the length, here 700 against 500.
        QTest::newRow("end 0 takes the length") << QByteArray("0 0 0 0 0 0") << 500 << 500;
        QTest::newRow("negative end takes the length") << QByteArray("0 -7 0 0 0 0") << 500 << 500;
        QTest::newRow("not loaded keeps -1") << QByteArray("0 0 0 0 0 0") << -1 << -1;
        QTest::newRow("stored end stays") << QByteArray("0 700 0 0 0 0") << 500 << 700;
    }
    void openCatalog_mainEnd()
    {
        QFETCH(QByteArray, mainLine);
        QFETCH(int, length);
        QFETCH(int, end);
        Fixture f;
        // The rows give the main line without an ending, so CRLF is added here.
        f.writeFile(mainLine + "\r\n");
        auto r = f.open(length);
        QCOMPARE(r.catalog->mainSegment()->end(), end);
    }

    // A segment whose begin equals others goes right after the first of them when the current
    // segment lies before them, and after the last of them when it lies after them.
    void addSegment_equalBegins_placeDependsOnCurrent()
    {
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        Node *anger = f.node(7);
        cat.addSegment(100, 110, anger); // 1
        cat.addSegment(100, 120, anger); // 2: current 1 has the same begin: right after it
        cat.addSegment(100, 130, anger); // 3: right after 2
        QCOMPARE(numbersIn(cat, byBegin), QList<int>({0, 1, 2, 3}));
        cat.addSegment(50, 60, anger);   // 4, current before the run
        cat.addSegment(100, 140, anger); // 5: after the first of the run
        QCOMPARE(numbersIn(cat, byBegin), QList<int>({0, 4, 1, 5, 2, 3}));
        cat.addSegment(200, 210, anger); // 6, current after the run
        cat.addSegment(100, 150, anger); // 7: after the last of the run
        QCOMPARE(numbersIn(cat, byBegin), QList<int>({0, 4, 1, 5, 2, 3, 7, 6}));
        // Removing the current segment makes the main segment current, which lies before
        // every begin; removing another leaves the current segment as it is.
        QVERIFY(cat.removeSegment(cat.findSegment(6)));
        // Removing 6, which is not current, leaves 7 current; lastSegment is the tail of the begin
        // order 0, 4, 1, 5, 2, 3, 7.
        QCOMPARE(cat.currentSegment()->number(), 7);
        QCOMPARE(cat.lastSegment()->number(), 7);
        QVERIFY(cat.removeSegment(cat.findSegment(7)));
        QCOMPARE(cat.currentSegment(), cat.mainSegment());
        // With 7 gone the begin order ends with 2 and 3, so lastSegment is 3.
        QCOMPARE(cat.lastSegment()->number(), 3);
        cat.addSegment(100, 160, anger); // 8: after the first of the run
        QCOMPARE(numbersIn(cat, byBegin), QList<int>({0, 4, 1, 8, 5, 2, 3}));
        cat.addSegment(0, 5, anger); // 9: back from 8 to the main segment
        cat.addSegment(0, 6, anger); // 10: right after 9, the current one
        QCOMPARE(numbersIn(cat, byBegin).mid(0, 4), QList<int>({0, 9, 10, 4}));
        // An empty string from checkConsistency means the links it checks agree.
        QCOMPARE(cat.checkConsistency(), QString());
    }

    void addSegment_endAndNodeOrders()
    {
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        cat.addSegment(10, 300, f.node(12)); // 1 Work
        cat.addSegment(20, 300, f.node(7));  // 2 Anger, same end: after 1
        cat.addSegment(30, 1000, f.node(7)); // 3 ends with the text: after the main segment
        cat.addSegment(5, 300, f.node(12));  // 4 same end again: after 2
        cat.addSegment(40, 50, f.node(7));   // 5
        // The end order runs from the highest end down, and segments with the same end keep the
        // order they were added in, here 1, 2 and 4 at 300.
        QCOMPARE(numbersIn(cat, byEnd), QList<int>({0, 3, 1, 2, 4, 5}));
        // Node order: Anger before Work in the tree; by begin within a node.
        QCOMPARE(numbersIn(cat, byNode), QList<int>({0, 2, 3, 5, 4, 1}));
        // firstOfNode gives the node's segment with the lowest begin, 4 at 5 for Work, null for a
        // node with none, and the main segment for the top node.
        QCOMPARE(cat.firstOfNode(f.node(12))->number(), 4);
        QCOMPARE(cat.firstOfNode(f.node(5)), nullptr);
        QCOMPARE(cat.firstOfNode(f.tree.topNode()), cat.mainSegment());
        // An end past the main segment's (a text that grew) still leaves the main segment first.
        cat.addSegment(60, 1500, f.node(12)); // 6
        // Segment 6 ends at 1500, above the main end of 1000, yet the main segment stays first.
        QCOMPARE(numbersIn(cat, byEnd).mid(0, 2), QList<int>({0, 6}));
        QCOMPARE(cat.checkConsistency(), QString());
    }

    void nodeOrder_followsTreeAfterNodeAdded()
    {
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        cat.addSegment(10, 20, f.node(12)); // 1 Work
        cat.addSegment(10, 20, f.node(7));  // 2 Anger
        // A new node placed before Emotions shifts every later tree position.
        Node *fresh =
            f.tree.insertNode(f.tree.topNode(), 1, std::make_unique<Node>(u"New"_s, 0, 40, 0, 0));
        cat.addSegment(10, 20, fresh);     // 3
        cat.addSegment(5, 20, f.node(12)); // 4
        // Node order follows the tree after the insertion: New's segment, then Anger's, then
        // Work's two by begin, 4 at 5 before 1 at 10.
        QCOMPARE(numbersIn(cat, byNode), QList<int>({0, 3, 2, 4, 1}));
        QCOMPARE(cat.checkConsistency(), QString());
    }

    void assignLevels_cases_data()
    {
        QTest::addColumn<Spans>("spans");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<int>("maxLevel");
        // Levels go to segments in begin order, each taking the lowest level not held by a segment
        // that has not yet ended. An end counts as inside, so spans touching at 20 need two
        // levels, while 20 and 21 can share one.
        QTest::newRow("two overlapping, a third after the first ended")
            << Spans{{10, 50}, {20, 80}, {60, 70}} << QList<int>{1, 2, 1} << 2;
        QTest::newRow("touching ends stand side by side")
            << Spans{{10, 20}, {20, 30}} << QList<int>{1, 2} << 2;
        QTest::newRow("one past the end frees the level")
            << Spans{{10, 20}, {21, 30}} << QList<int>{1, 1} << 1;
        QTest::newRow("nested") << Spans{{0, 100}, {10, 20}, {30, 40}, {35, 90}}
                                << QList<int>{1, 2, 2, 3} << 3;
        // Traced: 0-10 takes 1, 1-100 takes 2, 2-30 takes 3; at 20 the first has ended, so 20-40
        // takes level 1 and the maximum stays 3.
        QTest::newRow("lowest free level is reused")
            << Spans{{0, 10}, {1, 100}, {2, 30}, {20, 40}} << QList<int>{1, 2, 3, 1} << 3;
    }
    void assignLevels_cases()
    {
        QFETCH(Spans, spans);
        QFETCH(QList<int>, levels);
        QFETCH(int, maxLevel);
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        for (const auto &[b, e] : spans)
            QVERIFY(cat.addSegment(b, e, f.node(7)));
        QCOMPARE(levelsInBeginOrder(cat), levels);
        QCOMPARE(cat.maxLevel(), maxLevel);
        QCOMPARE(cat.mainSegment()->level(), 0);
        QCOMPARE(cat.unleveledCount(), 0);

        // Added in one batch, with a segment added and removed again in between, the levels
        // come out the same once the batch ends.
        Fixture g;
        auto batched = g.open(1000);
        {
            // The batch lives until the closing brace; levels are compared only after it is
            // destroyed.
            Catalog::LevelBatch batch(*batched.catalog);
            Segment *gone = nullptr;
            for (const auto &[b, e] : spans) {
                QVERIFY(batched.catalog->addSegment(b, e, g.node(7)));
                // Only the first span adds the extra Work segment, five longer, and it is removed
                // again before the batch ends.
                if (!gone)
                    gone = batched.catalog->addSegment(b, e + 5, g.node(12));
            }
            QVERIFY(batched.catalog->removeSegment(gone));
        }
        QCOMPARE(levelsInBeginOrder(*batched.catalog), levels);
        QCOMPARE(batched.catalog->maxLevel(), maxLevel);
        // levelsChanged is true because the maximum rose from 0 during the batch.
        QVERIFY(batched.catalog->levelsChanged());
        QCOMPARE(batched.catalog->checkConsistency(), QString());
    }

    void assignLevels_beyond127_getMinusOne()
    {
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        // Begins 0 to 126 with a shared end of 500 keep all 127 segments open at once, so they
        // take levels 1 to 127.
        for (int i = 0; i < 127; ++i)
            QVERIFY(cat.addSegment(i, 500, f.node(7)));
        QCOMPARE(cat.maxLevel(), 127);
        QCOMPARE(cat.unleveledCount(), 0);
        // A begin of 200 lies inside every one of them, so no level is free: the segment gets -1
        // and is counted as unleveled, while maxLevel stays 127 and levelsChanged reports nothing.
        Segment *extra = cat.addSegment(200, 300, f.node(12));
        QCOMPARE(extra->level(), -1);
        QCOMPARE(cat.unleveledCount(), 1);
        QCOMPARE(cat.maxLevel(), 127);
        QVERIFY(!cat.levelsChanged());
        // The message is compared exactly as the program stores it.
        QCOMPARE(Catalog::levelsExhaustedText(), u"Kvaj - brug færre niveauer"_s);
        // A segment beginning after all have ended gets level 1 again.
        QCOMPARE(cat.addSegment(600, 700, f.node(12))->level(), 1);
        // Levels are given out again in begin order: segments beginning at 1 to 126 now take 1 to
        // 126, and the one at 200 takes 127 instead of the freed level 1.
        QVERIFY(cat.removeSegment(cat.findSegment(1)));
        QCOMPARE(extra->level(), 127);
        QCOMPARE(cat.unleveledCount(), 0);
    }

    void assignLevels_levelsChanged()
    {
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        cat.addSegment(10, 50, f.node(7));
        QVERIFY(cat.levelsChanged()); // 0 -> 1
        Segment *b = cat.addSegment(20, 30, f.node(7));
        QVERIFY(cat.levelsChanged()); // 1 -> 2
        // 60-70 starts after both others have ended and reuses level 1, so the maximum stays 2.
        cat.addSegment(60, 70, f.node(7));
        QVERIFY(!cat.levelsChanged());
        // Removing the level-2 segment drops the maximum to 1, which levelsChanged reports as
        // well.
        cat.removeSegment(b);
        QVERIFY(cat.levelsChanged());
        QCOMPARE(cat.maxLevel(), 1);
    }

    void countByNode_countsMainSegmentForTopNode()
    {
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        cat.addSegment(10, 20, f.node(7));
        cat.addSegment(30, 35, f.node(7));
        cat.addSegment(40, 40, f.node(5)); // below a passive node: still counted
        f.node(12)->data.segCount = 9;     // left over from an earlier count
        cat.countByNode();
        QCOMPARE(f.tree.topNode()->data.segCount, 1);
        // Lengths count both ends: the main segment 0-1000 gives 1001, Anger gives 11 for 10-20
        // plus 6 for 30-35, and the empty-looking span 40-40 gives 1.
        QCOMPARE(f.tree.topNode()->data.segLength, 1001);
        QCOMPARE(f.node(7)->data.segCount, 2);
        QCOMPARE(f.node(7)->data.segLength, 11 + 6);
        QCOMPARE(f.node(5)->data.segCount, 1);
        QCOMPARE(f.node(5)->data.segLength, 1);
        // The stale 9 is cleared because no segment codes node 12.
        QCOMPARE(f.node(12)->data.segCount, 0);
        QCOMPARE(f.node(12)->data.segLength, 0);
    }

    void nextSegment_skipsDisregardedNodes_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("byBegin") << int(byBegin);
        QTest::newRow("byEnd") << int(byEnd);
        QTest::newRow("byNode") << int(byNode);
    }
    void nextSegment_skipsDisregardedNodes()
    {
        QFETCH(int, order);
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        // Spans chosen so that every order puts the two disregarded segments between 1 and 4.
        Segment *a = cat.addSegment(10, 900, f.node(7));  // Anger
        cat.addSegment(20, 800, f.node(5));               // Calm, below the passive node
        cat.addSegment(30, 700, f.node(10));              // Old, in the Trash
        Segment *d = cat.addSegment(40, 600, f.node(12)); // Work
        // Main, Anger and Work are visited in every order, and the Calm and Old segments are
        // passed over.
        QCOMPARE(cat.mainSegment()->nextSegment(order), a);
        QCOMPARE(a->nextSegment(order), d);
        QCOMPARE(d->nextSegment(order), nullptr);
        QCOMPARE(d->previousSegment(order), a);
        QCOMPARE(a->previousSegment(order), cat.mainSegment());
        // The main segment has no predecessor in any of the three orders.
        QCOMPARE(cat.mainSegment()->previousSegment(order), nullptr);
        // The raw links still hold them.
        QCOMPARE(a->next(order)->node(), f.node(5));
    }
    void nextSegment_otherOrder_none()
    {
        Fixture f;
        auto r = f.open(1000);
        r.catalog->addSegment(10, 20, f.node(7));
        // Order values 0, 4 and -1 select no order here, so both directions give null.
        QCOMPARE(r.catalog->mainSegment()->nextSegment(0), nullptr);
        QCOMPARE(r.catalog->mainSegment()->nextSegment(4), nullptr);
        QCOMPARE(r.catalog->lastSegment()->previousSegment(-1), nullptr);
    }

    void removeSegment_main_refused()
    {
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        cat.addSegment(10, 20, f.node(7));
        f.counter.log.clear();
        QString error;
        // The refusal comes back through the optional error string, and nothing is removed or
        // counted.
        QVERIFY(!cat.removeSegment(cat.mainSegment(), &error));
        QCOMPARE(error, u"Do not remove main segment"_s);
        QCOMPARE(cat.segmentCount(), 2);
        QVERIFY(f.counter.log.isEmpty());
    }

    void addSegment_refused_data()
    {
        QTest::addColumn<int>("nodeId");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        // Ids 0, 1 and 2 are the top, files and text-file nodes of the sample tree, and none of
        // them may code a segment.
        const QString topOrFile = u"Do not use top node or file node for coding"_s;
        QTest::newRow("top node") << 0 << 10 << 20 << topOrFile;
        QTest::newRow("files node") << 1 << 10 << 20 << topOrFile;
        QTest::newRow("text-file node") << 2 << 10 << 20 << topOrFile;
        QTest::newRow("begin before the text")
            << 7 << -1 << 20 << u"The segment's begin -1 lies before the start of the text."_s;
        QTest::newRow("end before begin")
            << 7 << 30 << 20 << u"The segment's end 20 lies before its begin 30."_s;
    }
    void addSegment_refused()
    {
        QFETCH(int, nodeId);
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(QString, message);
        Fixture f;
        auto r = f.open(1000);
        QString error;
        QCOMPARE(r.catalog->addSegment(begin, end, f.node(nodeId), &error), nullptr);
        QCOMPARE(error, message);
        QCOMPARE(r.catalog->segmentCount(), 1);
        // A refused segment uses up no number, so nextNumber stays 1, and nothing reaches the
        // counter.
        QCOMPARE(r.catalog->nextNumber(), 1);
        QVERIFY(f.counter.log.isEmpty());
    }

    void counts_followAddRemoveAndOpen()
    {
        Fixture f;
        {
            auto r = f.open(1000, true);
            Catalog &cat = *r.catalog;
            Segment *child = cat.addSegment(10, 20, f.node(8)); // parent Values is a values node
            cat.addSegment(30, 40, f.node(7));                  // parent Emotions is not
            QVERIFY(cat.removeSegment(child));
            // Each add to a node whose parent is a values node logs an exact-case add for that
            // variable plus a case-insensitive add to the files row; a node elsewhere logs only
            // the files add. The removal logs the same calls with -1.
            QCOMPARE(f.counter.log,
                     QStringList({u"set files /t/interview1.rtf 1"_s, u"add Values Child exact 1"_s,
                                  u"add files /t/interview1.rtf nocase 1"_s,
                                  u"add files /t/interview1.rtf nocase 1"_s,
                                  u"add Values Child exact -1"_s,
                                  u"add files /t/interview1.rtf nocase -1"_s}));
            // Stores main plus the Anger segment, so a later read with counts sets the files count
            // to 2.
            cat.writeCatalog();
        }
        f.counter.log.clear();
        // Opening without counts logs nothing.
        f.open(1000, false);
        QVERIFY(f.counter.log.isEmpty());
        f.open(-1, true);
        QCOMPARE(f.counter.log, QStringList({u"set files /t/interview1.rtf 2"_s}));
    }

    void counts_reachTheVariableTables()
    {
        Fixture f;
        QString error;
        QVERIFY2(createFilesTable(f.node(1), f.dir.path(), &error), qPrintable(error));
        QVERIFY2(createVariableTableFor(f.node(6), f.dir.path(), 1, &error), qPrintable(error));
        // The real counter writes counts into the tables just created in the project folder.
        VariableTableCounter counter(f.dir.path());
        f.context.counter = &counter;
        // The values table is kept open by its node, the files table is closed: it is opened
        // for each update and closed again.
        variableTable(f.node(1))->close();
        {
            auto r = f.open(1000, true);
            r.catalog->addSegment(10, 20, f.node(8));
            r.catalog->addSegment(30, 40, f.node(8));
            // Adding and removing the same segment at once nets zero in every count.
            r.catalog->removeSegment(r.catalog->addSegment(50, 60, f.node(7)));
            QCOMPARE(r.catalog->writeCatalog(), 3);
        }
        // After its updates the files table is closed again, while the values table stays open.
        QVERIFY(!variableTable(f.node(1))->isOpen());
        QVERIFY(variableTable(f.node(6))->isOpen());
        // Opens the table only when it was closed and restores that state afterwards, so reading a
        // count does not change which tables are open.
        auto numCod = [](Node *owner, const QString &name) {
            VariableTable *t = variableTable(owner);
            const bool wasOpen = t->isOpen();
            if (!wasOpen)
                t->open();
            const int v = t->dbf().value(t->findRowByName(name), kFieldNumCod).toInt();
            if (!wasOpen)
                t->close();
            return v;
        };
        // Two Child segments remain, 10-20 and 30-40.
        QCOMPARE(numCod(f.node(6), u"Child"_s), 2);
        // The new catalog's main segment, and the two segments.
        QCOMPARE(numCod(f.node(1), kText), 3);
        // Reading with the flag sets the file's count to the segments read, main included.
        {
            VariableTable *t = variableTable(f.node(1));
            QVERIFY(t->open());
            // A stale 7 is stored first; reading with the flag must bring it back to 3, the main
            // record plus two segments.
            QVERIFY(t->setNumCod(t->findRowByName(kText), 7));
            t->close();
        }
        f.open(-1, true);
        QCOMPARE(numCod(f.node(1), kText), 3);
    }

    // A change of a catalog sets the text's count to what was read, then adds what changed.
    // Held until the catalog is stored, the changes reach each table in one write: a table
    // written once per change could be left, by a kill in between, with a count that is
    // neither the old nor the new one.
    void deferredCounts_oneWritePerTable()
    {
        Fixture f;
        QString error;
        QVERIFY2(createFilesTable(f.node(1), f.dir.path(), &error), qPrintable(error));
        QVERIFY2(createVariableTableFor(f.node(6), f.dir.path(), 1, &error), qPrintable(error));
        variableTable(f.node(1))->close();
        VariableTable *values = variableTable(f.node(6)); // kept open by its node
        QVERIFY(values->isOpen());
        const int numCodField = values->dbf().fieldIndex(kFieldNumCod);
        const quint64 stampBefore = values->dbf().changeStamp(numCodField);

        VariableTableCounter tables(f.dir.path());
        PendingCounts counts(tables, f.tree, PendingCounts::Mode::Deferred);
        // Child: set to 5, then -1 through the case-insensitive name "CHILD", then +3, ending at
        // 7; the add to a row that does not exist is passed over without making commit fail.
        counts.setCount(f.node(6), u"Child"_s, 5);
        counts.addToCount(f.node(1), kText.toUpper(), Qt::CaseInsensitive, 1);
        counts.addToCount(f.node(6), u"CHILD"_s, Qt::CaseInsensitive, -1);
        counts.addToCount(f.node(6), u"No such row"_s, Qt::CaseSensitive, 7);
        counts.addToCount(f.node(6), u"Child"_s, Qt::CaseSensitive, 3);
        // Files row: +1 through the upper-case path, then a set to 9 that replaces it, then -2,
        // ending at 7.
        counts.setCount(f.node(1), kText, 9);
        counts.addToCount(f.node(1), kText, Qt::CaseSensitive, -2);
        QCOMPARE(counts.commit(), QString());

        // A single step of the NumCod field's change stamp means one write carried all three
        // changes to Child.
        QCOMPARE(values->dbf().changeStamp(numCodField), stampBefore + 1);
        QCOMPARE(values->dbf().value(values->findRowByName(u"Child"_s), kFieldNumCod).toInt(), 7);
        // The files table is closed, so a new VariableTable on its path reads what commit wrote to
        // disk.
        VariableTable files(variableTablePath(f.dir.path(), 1));
        QVERIFY(files.open());
        QCOMPARE(files.dbf().value(files.findRowByName(kText), kFieldNumCod).toInt(), 7);
    }

    void openCatalog_unusableStart_leavesFileUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("empty file") << QByteArray() << u"is empty"_s;
        QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n") << u"is empty"_s;
        QTest::newRow("first record codes a node")
            << QByteArray("100 140 7 1 -1 -1 Anger\r\n0 2051 0 0 0 0\r\n")
            << u"its first record (line 1) is not the main segment's record"_s;
        QTest::newRow("garbage first line")
            << QByteArray("hello\r\n0 2051 0 0 0 0\r\n")
            << u"its first record (line 1) is not the main segment's record: it is not a catalog "
               u"record"_s;
        QTest::newRow("short first line after a blank one")
            << QByteArray("\r\n0 2051 0\r\n") << u"(line 2)"_s;
    }
    void openCatalog_unusableStart_leavesFileUntouched()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        Fixture f;
        f.writeFile(bytes);
        // Unlike a missing file, an unusable one is not replaced: the same bytes are read back and
        // no count is made even with counts on.
        auto r = f.open(1000, true);
        QCOMPARE(r.catalog, nullptr);
        QVERIFY2(r.message.contains(why), qPrintable(r.message));
        QVERIFY(r.message.contains(QDir::toNativeSeparators(f.catalogPath())));
        QCOMPARE(r.caption, u"Error"_s);
        QCOMPARE(f.fileBytes(), bytes);
        QVERIFY(f.counter.log.isEmpty());
    }

    void openCatalog_badRecords_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("warning");
        QTest::newRow("garbage") << QByteArray("%%$ junk") << false
                                 << u"line 3: it is not a catalog record; the line was left out"_s;
        QTest::newRow("too few numbers")
            << QByteArray("20 30 7") << false << u"it has 3 of the 6 numbers"_s;
        QTest::newRow("number glued to text")
            << QByteArray("20 30x 7 5 0 0") << false << u"field 2 is not a number"_s;
        QTest::newRow("begin out of range") << QByteArray("99999999999 30 7 5 0 0") << false
                                            << u"field 1 (99999999999) is out of range"_s;
        QTest::newRow("negative node id")
            << QByteArray("20 30 -7 5 0 0") << false << u"field 3 (-7) is out of range"_s;
        QTest::newRow("negative begin")
            << QByteArray("-5 30 7 5 0 0") << false << u"the begin -5 lies before the text"_s;
        QTest::newRow("second main record")
            << QByteArray("0 30 0 0 0 0") << false << u"a second main segment's record"_s;
        QTest::newRow("end before begin")
            << QByteArray("40 30 7 5 0 0") << true << u"the end 30 lies before the begin 40"_s;
        QTest::newRow("past the text") << QByteArray("20 1200 7 5 0 0") << true
                                       << u"reaches past the end of the text (length 1000)"_s;
        // The explicit length of 15 keeps the NUL and the bytes after it in the array.
        QTest::newRow("NUL inside")
            << QByteArray("20 30 7\0 5 0 0", 15) << false << u"field 3 is not a number"_s;
    }
    void openCatalog_badRecords()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, kept);
        QFETCH(QString, warning);
        Fixture f;
        // Work segment 2 follows the bad line, so the reader must go on past it.
        f.writeFile("0 1000 0 0 0 0\r\n10 20 12 1 0 0 Work\r\n" + line +
                    "\r\n50 60 12 2 0 0 Work\r\n");
        auto r = f.open(1000);
        QVERIFY(r.catalog);
        // Main, the two Work segments, and the bad record when it is kept.
        QCOMPARE(r.catalog->segmentCount(), kept ? 4 : 3);
        // The warning, and that the file is kept as it is before it is next written.
        QCOMPARE(r.warnings.size(), 2);
        QVERIFY2(r.warnings.first().contains(warning), qPrintable(r.warnings.first()));
        // The second warning says the file will be kept under a .damaged- name before the next
        // write.
        QVERIFY2(r.warnings.last().contains(u".damaged-<date>"_s), qPrintable(r.warnings.last()));
        QVERIFY(r.warnings.first().contains(QDir::toNativeSeparators(f.catalogPath())));
        QCOMPARE(r.catalog->findSegment(2)->begin(), 50); // the line after is read
        QCOMPARE(r.catalog->checkConsistency(), QString());
    }

    void openCatalog_badNumbers_getNewNumbers()
    {
        Fixture f;
        f.writeFile("0 1000 0 0 0 0\r\n"
                    "10 20 7 0 0 0\r\n" // number 0 is the main segment's
                    "30 40 7 5 0 0\r\n"
                    "50 60 7 5 0 0\r\n" // 5 again
                    "70 80 7 -3 0 0\r\n");
        auto r = f.open(1000);
        QCOMPARE(r.warnings.size(), 4); // three numbers, and the file kept before a write
        // Number 0, the second 5 and -3 are replaced by 6, 8 and 7, as listed in begin order; the
        // first 5 keeps its number, and nextNumber follows at 9.
        QCOMPARE(numbersIn(*r.catalog, byBegin), QList<int>({0, 6, 5, 8, 7}));
        QCOMPARE(r.catalog->nextNumber(), 9);
        // Every segment can be found and removed by its number now.
        QVERIFY(r.catalog->removeSegment(r.catalog->findSegment(6)));
    }

    void openCatalog_manyBadLines_warningsStayFew()
    {
        Fixture f;
        QByteArray bytes = "0 1000 0 0 0 0\r\n";
        // 500 junk lines follow a valid main record.
        for (int i = 0; i < 500; ++i)
            bytes += "junk\r\n";
        f.writeFile(bytes);
        auto r = f.open(1000);
        // 50 line warnings, then one that sums up the other 450, then the damaged-file notice: 52
        // in all.
        QCOMPARE(r.warnings.size(), 52);
        QVERIFY(r.warnings.at(50).contains(u"450 more lines with problems"_s));
    }

    void openCatalog_longLine_isReadByItsStart()
    {
        Fixture f;
        // A 200000-character name does not keep the following record from being read.
        f.writeFile("0 1000 0 0 0 0\r\n10 20 7 1 0 0 " + QByteArray(200000, 'x') +
                    "\r\n30 40 7 2 0 0\r\n");
        auto r = f.open(1000);
        QVERIFY(r.warnings.isEmpty());
        QCOMPARE(r.catalog->segmentCount(), 3);
    }

    void openCatalog_drivesSegmentsBar_data()
    {
        QTest::addColumn<QByteArray>("mainLine");
        QTest::addColumn<int>("maximum");
        // The progress maximum comes from the main record's fifth field, 4 here, and is raised to
        // 1 when that field is 0.
        QTest::newRow("field 5 gives the maximum") << QByteArray("0 100 0 0 4 1") << 4;
        QTest::newRow("at least 1") << QByteArray("0 100 0 0 0 0") << 1;
    }
    void openCatalog_drivesSegmentsBar()
    {
        QFETCH(QByteArray, mainLine);
        QFETCH(int, maximum);
        Fixture f;
        // Node 99 is not in the tree, so two of the three records are stepped.
        f.writeFile(mainLine + "\r\n10 20 7 1 0 0\r\n30 40 99 2 0 0\r\n50 60 12 3 0 0\r\n");
        f.open(100);
        QCOMPARE(f.progress.maximum, maximum);
        QCOMPARE(f.progress.position, 0);
        QCOMPARE(f.progress.steps, 2); // the dropped record is not stepped
    }

    void writeCatalog_unwritable_keepsOldFileAndSegments()
    {
        Fixture f;
        auto r = f.open(1000);
        Catalog &cat = *r.catalog;
        cat.addSegment(10, 20, f.node(7));
        QCOMPARE(cat.writeCatalog(), 2);
        cat.addSegment(30, 40, f.node(7));
        // Nothing can be renamed over a folder.
        QVERIFY(QFile::remove(f.catalogPath()));
        QVERIFY(QDir().mkdir(f.catalogPath()));
        QString error;
        // The write reports -1, and the segments in memory stay, 3 in all.
        QCOMPARE(cat.writeCatalog(&error), -1);
        // The file's name first, then why.
        QVERIFY2(error.startsWith(QDir::toNativeSeparators(f.catalogPath()) + u"\n\n"_s) &&
                     error.contains(u"not a regular file"_s),
                 qPrintable(error));
        QCOMPARE(Catalog::writeFailedCaption(), u"Can not write registrations to file"_s);
        QCOMPARE(cat.segmentCount(), 3);
        QVERIFY(QDir().rmdir(f.catalogPath()));
        // Once the folder is gone, the same catalog writes all three records.
        QCOMPARE(cat.writeCatalog(), 3);
    }

    void readCatalog_readErrorMidway_noCatalog()
    {
        // A device that hands out the main record and one segment, then fails.
        class FailingDevice final : public QIODevice
        {
        public:
            QByteArray data = "0 100 0 0 0 0\r\n10 20 7 1 0 0\r\n";
            // Copies up to max bytes and drops them from data; once data is empty, each call sets
            // the error string and returns -1, which QIODevice treats as a read error.
            qint64 readData(char *out, qint64 max) override
            {
                if (data.isEmpty()) {
                    setErrorString(u"disk gone"_s);
                    return -1;
                }
                const qint64 n = std::min<qint64>(max, data.size());
                memcpy(out, data.constData(), size_t(n));
                data.remove(0, n);
                return n;
            }
            // Writing is refused; the device is only opened for reading.
            qint64 writeData(const char *, qint64) override { return -1; }
        } device;
        device.open(QIODevice::ReadOnly);
        Fixture f;
        // readCatalog takes any open device; the failure comes after two whole records, yet
        // neither a catalog nor a count results.
        auto r = Catalog::readCatalog(f.context, f.file, 100, true, device);
        QCOMPARE(r.catalog, nullptr);
        QVERIFY2(r.message.contains(u"cannot be read (disk gone)"_s), qPrintable(r.message));
        QVERIFY(f.counter.log.isEmpty());
    }

    void openCatalog_unreadableExisting_notReplaced()
    {
        Fixture f;
        // A folder in the catalog's place exists but cannot be read as a file.
        QVERIFY(QDir().mkdir(f.catalogPath()));
        auto r = f.open(1000);
        QCOMPARE(r.catalog, nullptr);
        QVERIFY(r.message.contains(u"cannot be read"_s));
        // The folder is not replaced by a fresh catalog file.
        QVERIFY(QFileInfo(f.catalogPath()).isDir());
    }

    // Catalogs read whole though not as written: every record is read, and it is said how.
    void openCatalog_damagedButReadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QString>("warning");
        QTest::newRow("CR-only line ends")
            << QByteArray("0 1000 0 0 0 0\r10 20 12 1 0 0 Work\r30 40 7 2 0 0 Anger\r") << 3
            << u"lines end in CR alone; they were read as lines"_s;
        QTest::newRow("CR-only line ends without the last")
            << QByteArray("0 1000 0 0 0 0\r10 20 12 1 0 0 Work\r30 40 7 2 0 0 Anger") << 3
            << u"lines end in CR alone"_s;
        // Fields 5 and 6 are the link fields; a bad one draws a warning, but the record is kept.
        QTest::newRow("a link field damaged")
            << QByteArray("0 1000 0 0 0 0\r\n10 20 12 1 x 0 Work\r\n30 40 7 2 0 0 Anger\r\n") << 3
            << u"line 2: field 5 is not a number, which the program does not need; the "
               u"record was kept"_s;
        QTest::newRow("the last link field out of range")
            << QByteArray("0 1000 0 0 0 0\r\n10 20 12 1 0 99999999999999 Work\r\n") << 2
            << u"field 6 (99999999999999) is out of range"_s;
    }
    void openCatalog_damagedButReadable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, segments);
        QFETCH(QString, warning);
        Fixture f;
        f.writeFile(bytes);
        auto r = f.open(1000);
        QVERIFY(r.catalog);
        QCOMPARE(r.catalog->segmentCount(), segments);
        const QString all = r.warnings.join(u'\n');
        QVERIFY2(all.contains(warning), qPrintable(all));
        QVERIFY2(all.contains(u".damaged-<date>"_s), qPrintable(all));

        // The first write keeps the file as it was beside it, and writes every record.
        QVERIFY(r.catalog->writeCatalog() == segments);
        const QStringList kept = QDir(f.dir.path()).entryList({u"*.cat.damaged-*"_s}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(morlatest::readAll(f.dir.filePath(kept.first())), bytes);
        auto again = f.open(1000);
        // The rewritten file reads with no warnings and the same number of segments.
        QVERIFY2(again.warnings.isEmpty(), qPrintable(again.warnings.join(u'\n')));
        QCOMPARE(again.catalog->segmentCount(), segments);
    }

    // The node identifiers that the checks at a project's opening read from a catalog are
    // those of the records the reader reads, whatever wrote the file.
    void recordNodeIds_areTheReadersRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qint64>>("ids");
        // Ids come in file order; "10 x 3" with a bad end and "30 40" with too few numbers are no
        // records, a bad link field still leaves one, and 99 is listed though the tree lacks it.
        QTest::newRow("UTF-8 behind its mark")
            << QByteArray("\xEF\xBB\xBF 0 \t3 \t0 \t0 \t1 \t1 \tAlpha\r\n 0 \t2 \t12 \t1 \t-1 \t-1 "
                          "\t\xD0\x93\xD0\xBD\xD0\xB5\xD0\xB2\r\n")
            << QList<qint64>{0, 12};
        QTest::newRow("LF line ends")
            << QByteArray("0 1000 0 0 0 0\n10 20 12 1 0 0 Work\n30 40 7 2 "
                          "0 0 Anger\n")
            << QList<qint64>{0, 12, 7};
        QTest::newRow("CR-only line ends")
            << QByteArray("0 1000 0 0 0 0\r10 20 12 1 0 0 Work\r30 40 7 2 0 0 Anger")
            << QList<qint64>{0, 12, 7};
        QTest::newRow("damaged lines")
            << QByteArray("0 1000 0 0 0 0\r\n10 x 3 1 0 0 Work\r\n10 20 12 1 x 0 Work\r\n30 40")
            << QList<qint64>{0, 12};
        QTest::newRow("a node the tree lacks")
            << QByteArray("0 1000 0 0 0 0\r\n10 20 99 1 0 0 Gone\r\n30 40 7 2 0 0 Anger\r\n")
            << QList<qint64>{0, 99, 7};
    }
    void recordNodeIds_areTheReadersRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qint64>, ids);
        Fixture f;
        f.writeFile(bytes);
        QList<qint64> found;
        // The same ids come from a file path and from bytes in memory.
        cataloglines::forEachRecordNodeId(f.catalogPath(), [&](qint64 id) { found << id; });
        QCOMPARE(found, ids);
        found.clear();
        cataloglines::forEachRecordNodeId(QByteArrayView(bytes), [&](qint64 id) { found << id; });
        QCOMPARE(found, ids);
        // The reader codes with each of them that the tree has, and drops the others.
        auto r = f.open(1000);
        QVERIFY(r.catalog);
        // 0 stands for the main record; each segment's node id is added, and both lists are sorted
        // because begin order and file order can differ.
        QList<qint64> read{0};
        for (const Segment *s = r.catalog->mainSegment()->nextByBegin(); s; s = s->nextByBegin())
            read << s->node()->data.id;
        std::sort(read.begin(), read.end());
        QList<qint64> known;
        for (qint64 id : std::as_const(ids)) {
            if (id == 0 || f.node(qint32(id)))
                known << id;
        }
        std::sort(known.begin(), known.end());
        QCOMPARE(read, known);
        // Each id the tree lacks counts once in droppedCount, here 1 for the row with node 99.
        QCOMPARE(r.droppedCount, int(ids.size() - known.size()));
    }

    void writeCatalog_fullDisk_failsNamingFileAndKeepsIt()
    {
        morlatest::FullDisk disk;
        MORLA_REQUIRE_FULL_DISK(disk);
        Fixture f;
        // The catalog now lives on the disk object's path, so filling that disk blocks the
        // catalog's write.
        f.context.projectFolder = disk.path();
        const QString path = catalogFileName(disk.path(), kText);
        const QByteArray before("0 1000 0 0 0 0\r\n10 20 12 1 0 0 Work\r\n");
        QVERIFY(morlatest::writeAll(path, before));
        auto r = f.open(1000);
        QVERIFY(r.catalog);
        // 200 more records make the new file far larger than the two-line old one.
        for (int i = 0; i < 200; ++i)
            QVERIFY(r.catalog->addSegment(30 + i, 40 + i, f.node(7)));
        QVERIFY(disk.fill());
        QString error;
        QCOMPARE(r.catalog->writeCatalog(&error), -1);
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        // After the failed write, the old two-line file is still there byte for byte.
        QCOMPARE(morlatest::readAll(path), before);
    }
};

// Registers the test class through the macro from the test registry header.
MORLA_TEST(TestSegmentColl)
#include "tst_catalog.moc"

// The coding session on a project folder made with the program's own core: what each edit
// tells its views, the memo rules, the uncoded rest, the jumps, and when the catalog and the
// counts reach the disk in each way of saving.
#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "core/catalog/catalogsaver.h"
#include "core/catalog/codingsession.h"
#include "core/catalog/segmentmemo.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Alpha.mpf over one text of 69 catalog positions, the codes Anger (3), Work (4) with its
// child Paid (5), Passive (6, passive) with Calm (7), the files table and Work's table.
struct Project
{
    // The temporary folder is declared first, so it exists before the paths below are built from
    // it and is the last member destroyed; the whole project vanishes with the Project.
    QTemporaryDir dir;
    QString folder;
    QString text;
    NodeTree tree;

    Project()
    {
        folder = dir.filePath(u"Alpha.mpf"_s);
        // Only a path: nothing here writes this file. It becomes node 2's name, and numCod later
        // uses it as that node's row name in table 1.
        text = dir.filePath(u"interview1.txt"_s);
        QDir().mkpath(folder);
        // Node 2's line takes the text's full path as its name. The files node and Work (4) carry
        // the value 8 in the column that Work's table and the files table go with.
        const QByteArray nod = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 " +
                               text.toUtf8() +
                               "\r\n3 1 0 0 0 Anger\r\n4 1 0 0 8 Work\r\n5 2 0 0 0 Paid\r\n"
                               "6 1 0 0 1 Passive\r\n7 2 0 0 0 Calm\r\n";
        QString error;
        // The steps run in order: parse, then the files table, then Work's table. The first
        // failure stops the rest and only warns, so a broken fixture shows up as later failed
        // checks.
        if (!parseNodeFile(tree, nod, u"sample"_s).ok ||
            !createFilesTable(tree.filesNode(), folder, &error) ||
            !createVariableTableFor(tree.findNodeById(4), folder, 1, &error))
            qWarning("%s", qPrintable(error));
        // The node file is written after the tables, so the folder on disk matches the tree parsed
        // above.
        morlatest::writeAll(folder + u"/Alpha.nod"_s, nod);
    }
    Node *node(qint32 id) { return tree.findNodeById(id); }
    Node *file() { return node(2); }
    // Reads the catalog file from disk, not from the session, so tests see only what was actually
    // written. It is keyed by the text's path.
    QByteArray catalog() const { return morlatest::readAll(catalogFileName(folder, text)); }
    int numCod(qint32 tableId, const QString &row) const
    {
        // A fresh table is opened on every call, so the count is the one on disk at that moment;
        // -1 tells a table that could not be opened apart from a count of 0.
        VariableTable t(variableTablePath(folder, tableId));
        if (!t.open())
            return -1;
        return t.dbf().value(t.findRowByName(row), kFieldNumCod).toInt();
    }
    // Memo paths of the text-file node 2, one file per segment number.
    QString memo(qint32 number) const { return segmentMemoPath(folder, 2, number); }
    void writeMemo(qint32 number, const QByteArray &bytes) const
    {
        // The memo folder may not exist before the first memo, so it is created on every write.
        QDir().mkpath(segmentMemoFolder(folder, 2));
        morlatest::writeAll(memo(number), bytes);
    }
};

// Every signal of a session, as one line each.
struct Recorder
{
    QStringList log;
    // Only signals emitted after construction are logged, so tests build one after their setup
    // edits. Each edit below logs its own lines and then one "edited".
    explicit Recorder(CodingSession &s)
    {
        QObject::connect(&s, &CodingSession::segmentAdded, [this](Segment *seg) {
            log << u"added %1 %2-%3"_s.arg(seg->number()).arg(seg->begin()).arg(seg->end());
        });
        QObject::connect(&s, &CodingSession::segmentAboutToBeRemoved,
                         [this](Segment *seg) { log << u"removing %1"_s.arg(seg->number()); });
        QObject::connect(&s, &CodingSession::segmentRemoved,
                         [this](qint32 n) { log << u"removed %1"_s.arg(n); });
        QObject::connect(&s, &CodingSession::segmentsReset, [this] { log << u"reset"_s; });
        QObject::connect(&s, &CodingSession::edited, [this] { log << u"edited"_s; });
    }
};

// The catalog's segments other than the main one as "begin-end:node#number", in begin order.
QStringList segments(const Catalog &c)
{
    QStringList out;
    // Starts after the main segment and follows the byBegin chain, so the main segment is never
    // listed. For example, Paid on 10..40 numbered 1 reads "10-40:5#1".
    for (const Segment *s = c.mainSegment()->next(byBegin); s; s = s->next(byBegin))
        out << u"%1-%2:%3#%4"_s.arg(s->begin())
                   .arg(s->end())
                   .arg(s->node()->data.id)
                   .arg(s->number());
    return out;
}

} // namespace

class TestCodingSession final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void edits_tellWhatChanged()
    {
        Project p;
        CodingSession s(p.tree, p.folder);
        QVERIFY(s.open(p.file(), 69, CodingSession::Saving::OnSave).ok);
        Recorder r(s);
        // Paid (5) on 10..40; the Edit reports the new segment's number and the segment itself.
        CodingSession::Edit e = s.code(10, 40, p.node(5));
        QVERIFY(e.done);
        QCOMPARE(e.number, 1);
        QCOMPARE(e.segment->number(), 1);
        e = s.code(20, 30, p.node(3));
        QCOMPARE(e.number, 2);
        // Keep leaves the memo file; the Edit reports the removed number.
        e = s.uncode(1, CodingSession::MemoRule::Keep);
        QVERIFY(e.done);
        QCOMPARE(e.number, 1);
        // A change of code removes segment 2 and adds a new one on the same stretch. The number
        // goes on from 2 to 3: segment 1's freed number is not reused within the session. The log
        // shows the removal first, then the addition.
        e = s.changeCode(2, p.node(5));
        QVERIFY(e.done);
        QCOMPARE(e.number, 3);
        QCOMPARE(r.log,
                 (QStringList{u"added 1 10-40"_s, u"edited"_s, u"added 2 20-30"_s, u"edited"_s,
                              u"removing 1"_s, u"removed 1"_s, u"edited"_s, u"removing 2"_s,
                              u"removed 2"_s, u"edited"_s, u"added 3 20-30"_s, u"edited"_s}));
        QCOMPARE(segments(*s.catalog()), QStringList{u"20-30:5#3"_s});
        // An empty string means the catalog found nothing inconsistent.
        QCOMPARE(s.catalog()->checkConsistency(), QString());
    }

    // What is refused changes nothing and tells nothing.
    void refusals_changeNothing_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("refusal");
        // Nodes 0, 1 and 2 are the top, files and text-file nodes; none can be a segment's code.
        QTest::newRow("top node") << u"code 0"_s << Catalog::topOrFileNodeText();
        QTest::newRow("files node") << u"code 1"_s << Catalog::topOrFileNodeText();
        QTest::newRow("text-file node") << u"code 2"_s << Catalog::topOrFileNodeText();
        QTest::newRow("change to the top node") << u"change 0"_s << Catalog::topOrFileNodeText();
        // Number 0 is the main segment, which cannot be removed.
        QTest::newRow("main segment") << u"uncode 0"_s << Catalog::mainSegmentText();
        QTest::newRow("no such segment") << u"uncode 9"_s << u"Segment not found"_s;
        QTest::newRow("change of no segment") << u"change 9"_s << u"Segment not found"_s;
        // Coding the rest with a file node is refused with the same text as coding with it.
        QTest::newRow("rest with a file node") << u"rest 2"_s << Catalog::topOrFileNodeText();
    }
    void refusals_changeNothing()
    {
        QFETCH(QString, edit);
        QFETCH(QString, refusal);
        Project p;
        CodingSession s(p.tree, p.folder);
        QVERIFY(s.open(p.file(), 69, CodingSession::Saving::OnSave).ok);
        // Segment 1 and its memo exist, so a refusal that still touched the catalog or the memos
        // would show in the checks at the end.
        QVERIFY(s.code(5, 9, p.node(3)).done);
        p.writeMemo(1, "memo one");
        // Taken before the Recorder exists, so the setup edit is neither in the snapshot diff nor
        // in the log.
        const QByteArray before = s.catalog()->catalogBytes();
        Recorder r(s);
        const QStringList words = edit.split(u' ');
        const qint32 arg = words.at(1).toInt();
        QString said;
        // Code rows try 0..5 with the node named by the row. Uncode uses Delete, the rule that
        // removes memos. "change 0" changes the existing segment 1 to the top node; other change
        // rows give segment arg Anger (3).
        if (words.at(0) == u"code"_s)
            said = s.code(0, 5, p.node(arg)).refusal;
        else if (words.at(0) == u"uncode"_s)
            said = s.uncode(arg, CodingSession::MemoRule::Delete).refusal;
        else if (words.at(0) == u"change"_s)
            said = s.changeCode(arg == 0 ? 1 : arg, p.node(arg == 0 ? 0 : 3)).refusal;
        else
            said = s.codeRest(p.node(arg)).refusal;
        QCOMPARE(said, refusal);
        QCOMPARE(r.log, QStringList());
        QCOMPARE(s.catalog()->catalogBytes(), before);
        QCOMPARE(morlatest::readAll(p.memo(1)), QByteArray("memo one"));
    }

    // A memo goes with its segment's removal or stays as asked; a memo left under a number
    // is never taken by a new segment with that number; a code given anew keeps its memo.
    void memoRules()
    {
        Project p;
        // A trailing slash so memo file names can be appended directly.
        const QString memos = segmentMemoFolder(p.folder, 2) + u'/';
        {
            CodingSession s(p.tree, p.folder);
            QVERIFY(s.open(p.file(), 69, CodingSession::Saving::OnSave).ok);
            // Numbers are handed out 1, 2, 3 in coding order.
            QVERIFY(s.code(0, 10, p.node(3)).done);  // 1
            QVERIFY(s.code(10, 20, p.node(3)).done); // 2
            QVERIFY(s.code(20, 30, p.node(3)).done); // 3
            p.writeMemo(1, "one");
            p.writeMemo(2, "two");
            p.writeMemo(3, "three");
            QVERIFY(s.uncode(1, CodingSession::MemoRule::Delete).done);
            QVERIFY(!QFileInfo::exists(p.memo(1)));
            // The new segment takes the next number, 4, and segment 2's memo is moved to it.
            // Nothing is reported in problems.
            const CodingSession::Edit changed = s.changeCode(2, p.node(5));
            QCOMPARE(changed.number, 4);
            QCOMPARE(changed.problems, QStringList());
            QVERIFY(!QFileInfo::exists(p.memo(2)));
            QCOMPARE(morlatest::readAll(p.memo(4)), QByteArray("two"));
            // The last segment removed with its memo kept: its number comes back when the
            // catalog is read again.
            QVERIFY(s.uncode(4, CodingSession::MemoRule::Keep).done);
            QVERIFY(s.save().stored);
        }
        // A new session reads the catalog as saved; segments 3 and 5 are gone from it, and the
        // highest stored number is 3.
        CodingSession s(p.tree, p.folder);
        QVERIFY(s.open(p.file(), 69, CodingSession::Saving::OnSave).ok);
        // Reloading starts numbering after the highest stored segment. Number 4, dropped with its
        // memo kept, is handed out again.
        QCOMPARE(s.catalog()->nextNumber(), 4);
        const CodingSession::Edit fresh = s.code(40, 50, p.node(7));
        QCOMPARE(fresh.number, 4);
        // By the time segment 4 is made anew, the kept memo lies under the unattached name shown
        // below, so the new segment starts without a memo.
        QVERIFY(!QFileInfo::exists(p.memo(4)));
        QCOMPARE(morlatest::readAll(memos + u"unattached-mem00004.rtf"_s), QByteArray("two"));
        QCOMPARE(morlatest::readAll(p.memo(3)), QByteArray("three"));
    }

    // The rest is every stretch between the shown segments; a passive node's segment leaves
    // its stretch to the rest.
    void codeRest_codesTheGaps_data()
    {
        // Each entry is split at '-' and ':' into begin, end and node id, e.g. "10-20:5" gives 10,
        // 20, 5.
        QTest::addColumn<QStringList>("coded"); // begin-end:node
        QTest::addColumn<QStringList>("after");
        // With nothing coded, the whole text 0..69 becomes one Anger segment.
        QTest::newRow("nothing coded") << QStringList{} << QStringList{u"0-69:3#1"_s};
        // Ends are inclusive: 10..20 leaves the gaps 0..9 and 21..69, numbered after the coded
        // segment in begin order.
        QTest::newRow("one in the middle")
            << QStringList{u"10-20:5"_s}
            << QStringList{u"0-9:3#2"_s, u"10-20:5#1"_s, u"21-69:3#3"_s};
        // 5..10 lies inside 0..30 and 31..40 starts right after it, so only 41..69 is left.
        QTest::newRow("nested and touching")
            << QStringList{u"0-30:5"_s, u"5-10:5"_s, u"31-40:5"_s}
            << QStringList{u"0-30:5#1"_s, u"5-10:5#2"_s, u"31-40:5#3"_s, u"41-69:3#4"_s};
        QTest::newRow("whole text") << QStringList{u"0-69:5"_s} << QStringList{u"0-69:5#1"_s};
        // Calm belongs to the passive node, so its stretch does not count as coded; the rest spans
        // the whole text, over it.
        QTest::newRow("passive passed over")
            << QStringList{u"10-20:7"_s} << QStringList{u"0-69:3#2"_s, u"10-20:7#1"_s};
    }
    void codeRest_codesTheGaps()
    {
        QFETCH(QStringList, coded);
        QFETCH(QStringList, after);
        Project p;
        CodingSession s(p.tree, p.folder);
        QVERIFY(s.open(p.file(), 69, CodingSession::Saving::OnSave).ok);
        for (const QString &c : std::as_const(coded)) {
            const QStringList parts = c.split(QRegularExpression(u"[-:]"_s));
            QVERIFY(s.code(parts[0].toInt(), parts[1].toInt(), p.node(parts[2].toInt())).done);
        }
        // Attached after the setup coding, so only codeRest's own signals are logged.
        Recorder r(s);
        const CodingSession::RestEdit rest = s.codeRest(p.node(3));
        QCOMPARE(segments(*s.catalog()), after);
        // The number of segments codeRest added, e.g. 3 in "one in the middle" (3 after, 1 coded)
        // minus... 4 after less 1 coded gives 3 for "nested and touching" — more plainly:
        // after.size() minus coded.size().
        const qsizetype added = after.size() - coded.size();
        QCOMPARE(qsizetype(rest.segments.size()), added);
        // Told once, as a whole, or not at all when nothing was left.
        QCOMPARE(r.log, added > 0 ? (QStringList{u"reset"_s, u"edited"_s}) : QStringList());
        QCOMPARE(s.catalog()->checkConsistency(), QString());
    }

    void jumpTarget_data()
    {
        QTest::addColumn<qint32>("from");
        QTest::addColumn<bool>("forward");
        // 0 means any code; it is passed on as a null node.
        QTest::addColumn<qint32>("node");  // 0: any
        QTest::addColumn<qint32>("found"); // the number, 0 the main segment, -1 none
        // Segments: 1 Anger 10-20, 2 Paid 30-40, 3 Calm (passive) 35-45, 4 Anger 50-60.
        QTest::newRow("next from the start") << 0 << true << 0 << 1;
        // The search starts strictly after the given position, so the segment beginning at 10 is
        // passed.
        QTest::newRow("next skips the begin itself") << 10 << true << 0 << 2;
        // Calm at 35 is passive and is skipped; the next begin after 31 is 50.
        QTest::newRow("passive passed over") << 31 << true << 0 << 4;
        QTest::newRow("next of a node") << 11 << true << 3 << 4;
        QTest::newRow("none after the last") << 50 << true << 0 << -1;
        // Backwards from 50, Calm at 35 is skipped as well, so Paid at 30 is found.
        QTest::newRow("previous") << 50 << false << 0 << 2;
        QTest::newRow("previous of a node") << 50 << false << 3 << 1;
        // Backwards with no code given, the main segment (number 0) is the last target.
        QTest::newRow("previous reaches the main segment") << 10 << false << 0 << 0;
        // With a code given, the main segment is not a target, so nothing is found.
        QTest::newRow("none of the node before") << 10 << false << 3 << -1;
    }
    void jumpTarget()
    {
        QFETCH(qint32, from);
        QFETCH(bool, forward);
        QFETCH(qint32, node);
        QFETCH(qint32, found);
        Project p;
        CodingSession s(p.tree, p.folder);
        QVERIFY(s.open(p.file(), 69, CodingSession::Saving::OnSave).ok);
        QVERIFY(s.code(10, 20, p.node(3)).done);
        QVERIFY(s.code(30, 40, p.node(5)).done);
        QVERIFY(s.code(35, 45, p.node(7)).done);
        QVERIFY(s.code(50, 60, p.node(3)).done);
        const Segment *target = s.jumpTarget(from, forward, node ? p.node(node) : nullptr);
        // -1 stands for no target, so a null result can be compared with found.
        QCOMPARE(target ? target->number() : -1, found);
    }

    // Saved on demand: nothing reaches the disk before save(), the counts only with the
    // catalog, and codings given up are never counted.
    void onSave_writesOnlyWhenSaved()
    {
        Project p;
        CodingSession s(p.tree, p.folder);
        QVERIFY(s.open(p.file(), 69, CodingSession::Saving::OnSave).ok);
        // The catalog file as it stands right after open, the baseline for the next check.
        const QByteArray fresh = p.catalog();
        QVERIFY(s.code(10, 40, p.node(5)).done);
        QCOMPARE(p.catalog(), fresh);
        QCOMPARE(p.numCod(4, u"Paid"_s), 0);
        const CodingSession::SaveResult saved = s.save();
        QVERIFY(saved.stored);
        QCOMPARE(saved.countError, QString());
        // The saved catalog line carries begin 10, end 40 and node 5.
        QVERIFY(p.catalog().contains(" 10 \t40 \t5 "));
        QCOMPARE(p.numCod(4, u"Paid"_s), 1);
        // The text's row in the files table counts 2: the main segment and the new one.
        QCOMPARE(p.numCod(1, p.text), 2); // the main segment and the new one
        QVERIFY(s.code(0, 5, p.node(5)).done);
        // An empty string means giving up met no error. The unsaved 0..5 coding is neither counted
        // nor written.
        QCOMPARE(s.giveUp(), QString());
        s.close();
        QVERIFY(!s.isOpen());
        QCOMPARE(p.numCod(4, u"Paid"_s), 1);
        QVERIFY(!p.catalog().contains(" 0 \t5 \t5 "));
    }

    // In the background: the catalog follows a change within moments, the counts at once; the
    // counts of codings given up unsaved are taken back.
    void background_followsEveryChange()
    {
        Project p;
        CodingSession s(p.tree, p.folder);
        // In Background mode the counts change with each edit and the saver writes the catalog
        // after it.
        QVERIFY(s.open(p.file(), 69, CodingSession::Saving::Background).ok);
        QSignalSpy written(s.saver(), &CatalogSaver::written);
        QVERIFY(s.code(10, 40, p.node(5)).done);
        QCOMPARE(p.numCod(4, u"Paid"_s), 1);
        // Waits up to 5000 ms for the saver to report a write.
        QVERIFY(written.wait(5000));
        QVERIFY(p.catalog().contains(" 10 \t40 \t5 "));
        QVERIFY(s.code(0, 5, p.node(5)).done);
        // The count rises at once, before any write of this coding.
        QCOMPARE(p.numCod(4, u"Paid"_s), 2);
        s.saver()->settle();
        QCOMPARE(s.giveUp(), QString());
        s.close();
        // Giving up took back the unsaved coding's count, leaving the one of the written coding.
        QCOMPARE(p.numCod(4, u"Paid"_s), 1);
        QVERIFY(!p.catalog().contains(" 0 \t5 \t5 "));
    }
};

MORLA_TEST(TestCodingSession)
#include "tst_codingsession.moc"

/*
 * Tests TextBlockSet, a position-ordered list of blocks built from coded segments, with the
 * functions that combine two sets, collect a node's blocks and fold a retrieval chain. Data tables
 * write spans as "5-10 11-20" and compare the resulting blocks written the same way. A random test
 * feeds identical segments to a set and to the linked-list transcription in namespace reference.
 * It compares their blocks, with the segments each starts and ends at, after every insertion and
 * for both combining operators. Each Fixture opens one catalog for node 2 of the sample coding
 * tree in a temporary folder, and every segment is coded into it.
 */
#include "core/catalog/catalog.h"
#include "core/retrieval/textblockset.h"
#include "support/core/catalogtestutil.h"
#include "support/core/testregistry.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A straight transcription of the block arithmetic on singly linked lists, one allocation per
// block, against which the set is checked on random input.
namespace reference {

// One block of the reference: positions start and end, the segments they come from, and the link
// to the next block in position order.
struct Blok
{
    qint32 start;
    qint32 end;
    const Segment *startSeg;
    const Segment *endSeg;
    Blok *next = nullptr;
};

// Owns its blocks and frees them on destruction; copying is disabled so no block is freed twice.
struct Coll
{
    Blok *first = nullptr;
    Coll() = default;
    Coll(const Coll &) = delete;
    Coll &operator=(const Coll &) = delete;
    ~Coll()
    {
        while (first) {
            Blok *n = first->next;
            delete first;
            first = n;
        }
    }
    // Walks from first to the end on each call; an empty list gives null.
    Blok *last() const
    {
        Blok *b = first;
        while (b && b->next)
            b = b->next;
        return b;
    }
    void append(const Segment *from, const Segment *to)
    {
        // The new block spans from's begin to to's end, keeping both segments for the comparison.
        Blok *b = new Blok{from->begin(), to->end(), from, to};
        if (Blok *l = last())
            l->next = b;
        else
            first = b;
    }
};

Blok *makeBlok(const Segment *s)
{
    return new Blok{s->begin(), s->end(), s, s};
}

// Extends t, whose end s reaches or passes, over the following blocks. Blocks ending before s ends
// are freed; t then ends at s if none remain or s stops before the next block, and otherwise t
// takes that block's end and end segment. With t = 10-20, then 25-27 and 29-40, and s = 8-30,
// 25-27 goes, 29-40 is reached and t becomes 8-40 ending at 29-40's segment.
void absorb(Blok *t, const Segment *s)
{
    Blok *c = t->next;
    while (c && s->end() > c->end) {
        Blok *n = c->next;
        delete c;
        c = n;
    }
    // With no block left s gives the end; on equal ends this makes s, the newer segment, the end
    // segment.
    if (!c) {
        t->end = s->end();
        t->endSeg = s;
        t->next = nullptr;
    } else if (s->end() < c->start) {
        t->end = s->end();
        t->endSeg = s;
        t->next = c;
    } else {
        t->end = c->end;
        t->endSeg = c->endSeg;
        t->next = c->next;
        delete c;
    }
}

void insertSegment(Coll &set, const Segment *s)
{
    if (!set.first) {
        set.first = makeBlok(s);
        return;
    }
    Blok *p = nullptr;
    Blok *b = set.first;
    // Blocks ending before s begins are skipped; a block ending exactly where s begins stops the
    // walk, so 5-10 and 10-20 make 5-20, while 5-10 and 11-20 stay apart.
    while (b && s->begin() > b->end) {
        p = b;
        b = b->next;
    }
    // p is set here, since the list was not empty and the walk passed every block.
    if (!b) {
        p->next = makeBlok(s);
        return;
    }
    if (s->begin() < b->start) {
        // s lies wholly in the gap before b and becomes a block of its own; an end equal to b's
        // start joins instead.
        if (b->start > s->end()) {
            Blok *n = makeBlok(s);
            n->next = b;
            (p ? p->next : set.first) = n;
            return;
        }
        b->start = s->begin();
        b->startSeg = s;
        // A block already reaching past s's end needs no more change; on an equal end absorb runs
        // and moves the end segment to s.
        if (s->end() < b->end)
            return;
        absorb(b, s);
    } else {
        if (s->end() < b->end)
            return;
        absorb(b, s);
    }
}

// Combines two sorted lists into r. x begins with the list whose first block starts earlier, b's
// on a tie, and y with the other. When one list is empty, x is the other's first block and y is
// null, so overlap yields nothing and plus copies the nonempty list.
void combine(const Coll &a, const Coll &b, int op, Coll &r)
{
    const Blok *x = nullptr;
    const Blok *y = nullptr;
    if (!a.first || !b.first) {
        x = a.first ? a.first : b.first;
    } else if (a.first->start < b.first->start) {
        x = a.first;
        y = b.first;
    } else {
        x = b.first;
        y = a.first;
    }
    if (op == opOverlap) {
        while (x && y) {
            bool ranOut = false;
            // Blocks of x that end before y starts cannot overlap it and are skipped.
            while (x->end < y->start) {
                x = x->next;
                if (!x) {
                    ranOut = true;
                    break;
                }
            }
            if (ranOut)
                break;
            // With x = 0-10 and y = 10-20, y starts and ends later, so 10-10 is appended and the
            // walk goes on with x = 10-20 and y = x's old successor.
            if (x->start < y->start) {
                if (y->end < x->end) {
                    r.append(y->startSeg, y->endSeg);
                    y = y->next;
                } else {
                    r.append(y->startSeg, x->endSeg);
                    const Blok *after = x->next;
                    x = y;
                    y = after;
                }
            } else {
                if (y->end < x->start) {
                    std::swap(x, y);
                } else if (x->end < y->end) {
                    r.append(x->startSeg, x->endSeg);
                    const Blok *after = x->next;
                    x = y;
                    y = after;
                } else {
                    r.append(x->startSeg, y->endSeg);
                    y = y->next;
                }
            }
        }
    } else if (op == opPlus) {
        if (!x)
            return;
        // u is the first block of the union being built; it is written out only when the next
        // block neither overlaps nor touches x.
        const Blok *u = x;
        while (x) {
            while (y && y->end < x->end)
                y = y->next;
            // A y that starts at or before x's end continues the union, and y then takes x's
            // successor; with 0-5 20-25 plus 3-22, x goes 0-5, 3-22, 20-25 and the result is 0-25.
            if (y && y->start <= x->end) {
                const Blok *after = x->next;
                x = y;
                y = after;
            } else {
                r.append(u->startSeg, x->endSeg);
                x = x->next;
                // The list whose next block starts first becomes x.
                if (y && (!x || y->start < x->start))
                    std::swap(x, y);
                u = x;
            }
        }
    }
}

QList<TextBlock> blocksOf(const Coll &c)
{
    QList<TextBlock> out;
    for (const Blok *b = c.first; b; b = b->next)
        out << TextBlock{b->start, b->end, b->startSeg, b->endSeg};
    return out;
}

} // namespace reference

QList<TextBlock> blocksOf(const TextBlockSet &s)
{
    return QList<TextBlock>(s.begin(), s.end());
}

// Spans written "5-10 11-20" for the data tables.
QList<QPair<int, int>> spansOf(const QString &text)
{
    QList<QPair<int, int>> out;
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        out << qMakePair(ends.at(0).toInt(), ends.at(1).toInt());
    }
    return out;
}

QString textOf(const TextBlockSet &s)
{
    QStringList parts;
    for (const TextBlock &b : s)
        parts << u"%1-%2"_s.arg(b.start).arg(b.end);
    return parts.join(u' ');
}

// A catalog of the sample tree's text in a temporary project folder; codings are made with
// Anger (7), Work (12), Calm (5, below the passive node) and Emotions (3).
struct Fixture
{
    QTemporaryDir dir;
    NodeTree tree;
    CatalogContext context;
    std::unique_ptr<Catalog> catalog;

    Fixture()
    {
        if (!buildCodingTree(tree))
            qFatal("sample tree");
        context.tree = &tree;
        context.projectFolder = dir.path();
        context.createMissing = false;
        catalog = Catalog::openCatalog(context, tree.findNodeById(2), 100000, false).catalog;
    }
    Node *node(qint32 id) const { return tree.findNodeById(id); }
    const Segment *code(int begin, int end, qint32 nodeId = 7)
    {
        QString error;
        // A segment the catalog refuses aborts the run with its error text, so no test goes on
        // without it.
        const Segment *s = catalog->addSegment(begin, end, node(nodeId), &error);
        if (!s)
            qFatal("%s", qPrintable(error));
        return s;
    }
    // A set of the spans, each a segment of nodeId inserted in the order given.
    TextBlockSet set(const QString &spans, qint32 nodeId = 7)
    {
        // Insertion order matters: on equal ends the later segment becomes the end segment.
        TextBlockSet s(catalog.get());
        for (const auto &[b, e] : spansOf(spans))
            s.insertSegment(code(b, e, nodeId));
        return s;
    }
};

} // namespace

class TextBlockSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insertSegment_data()
    {
        QTest::addColumn<QString>("spans");
        QTest::addColumn<QString>("blocks");
        QTest::newRow("touching at a position joins") << u"5-10 10-20"_s << u"5-20"_s;
        QTest::newRow("adjacent stays apart") << u"5-10 11-20"_s << u"5-10 11-20"_s;
        QTest::newRow("inside changes nothing") << u"10-20 12-14"_s << u"10-20"_s;
        QTest::newRow("covering several") << u"10-20 25-27 29-40 8-30"_s << u"8-40"_s;
        QTest::newRow("before all") << u"10-20 1-3"_s << u"1-3 10-20"_s;
        QTest::newRow("between") << u"1-3 10-20 5-7"_s << u"1-3 5-7 10-20"_s;
        QTest::newRow("extends start only") << u"10-20 5-15"_s << u"5-20"_s;
        // 15-25 starts inside 10-20 and ends before 30, so only that block's end moves.
        QTest::newRow("extends end into gap") << u"10-20 30-40 15-25"_s << u"10-25 30-40"_s;
    }
    void insertSegment()
    {
        QFETCH(QString, spans);
        QFETCH(QString, blocks);
        Fixture f;
        QCOMPARE(textOf(f.set(spans)), blocks);
    }

    // Which segments a merged block starts and ends at.
    void insertSegment_keepsStartAndEndSegments()
    {
        Fixture f;
        TextBlockSet s(f.catalog.get());
        const Segment *a = f.code(10, 20);
        const Segment *b = f.code(25, 27);
        const Segment *c = f.code(29, 40);
        const Segment *wide = f.code(8, 30);
        for (const Segment *x : {a, b, c, wide})
            s.insertSegment(x);
        QCOMPARE(s.count(), 1);
        QCOMPARE(s[0].startSeg, wide);
        // The wide segment starts the merged block and 29-40 ends it, since the block takes over
        // the end of the last block it reaches.
        QCOMPARE(s[0].endSeg, c);

        // On equal ends the newer segment becomes the end segment.
        TextBlockSet t(f.catalog.get());
        const Segment *first = f.code(0, 10);
        const Segment *same = f.code(5, 10);
        t.insertSegment(first);
        t.insertSegment(same);
        QCOMPARE(t[0].startSeg, first);
        QCOMPARE(t[0].endSeg, same);
    }

    void combineBlocks_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("result");
        QTest::newRow("overlap at one position")
            << u"0-10"_s << u"10-20"_s << int(opOverlap) << u"10-10"_s;
        QTest::newRow("plus joins touching") << u"0-10"_s << u"10-20"_s << int(opPlus) << u"0-20"_s;
        QTest::newRow("overlap ends")
            << u"0-10 20-30"_s << u"5-6 12-15"_s << int(opOverlap) << u"5-6"_s;
        QTest::newRow("overlap with empty")
            << u"0-10"_s << QString() << int(opOverlap) << QString();
        QTest::newRow("plus with empty")
            << QString() << u"0-10 20-30"_s << int(opPlus) << u"0-10 20-30"_s;
        QTest::newRow("plus bridging") << u"0-5 20-25"_s << u"3-22"_s << int(opPlus) << u"0-25"_s;
        // opEnd is no combining operator: the result is empty and wrong is set.
        QTest::newRow("wrong op") << u"0-10"_s << u"0-10"_s << int(opEnd) << QString();
    }
    void combineBlocks()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, op);
        QFETCH(QString, result);
        Fixture f;
        const TextBlockSet sa = f.set(a);
        // The second set is coded with Work, so the two sets hold different nodes' segments.
        const TextBlockSet sb = f.set(b, 12);
        bool wrong = false;
        const TextBlockSet r = ::combineBlocks(sa, sb, op, &wrong);
        QCOMPARE(textOf(r), result);
        QCOMPARE(wrong, op == opEnd);
        QCOMPARE(r.catalog(), f.catalog.get());
    }

    // The set, the overlap and the plus agree with the linked-list transcription on random
    // input: every block, its order, and the segments it starts and ends at.
    void randomSets_matchTranscription()
    {
        // A fixed seed makes every run draw the same rounds.
        QRandomGenerator rng(20261214);
        for (int round = 0; round < 300; ++round) {
            Fixture f;
            TextBlockSet sets[2] = {TextBlockSet(f.catalog.get()), TextBlockSet(f.catalog.get())};
            reference::Coll colls[2];
            const int span = 20 + int(rng.bounded(400));
            for (int k = 0; k < 2; ++k) {
                const int n = int(rng.bounded(25));
                for (int i = 0; i < n; ++i) {
                    const int b = int(rng.bounded(span));
                    // Segments are up to a quarter of the span long, so blocks often overlap,
                    // touch and merge.
                    const int e = b + int(rng.bounded(span / 4 + 1));
                    const Segment *s = f.code(b, e, k == 0 ? 7 : 12);
                    sets[k].insertSegment(s);
                    reference::insertSegment(colls[k], s);
                    // Compared after each insertion, so a mismatch shows at the step that made it.
                    QCOMPARE(blocksOf(sets[k]), reference::blocksOf(colls[k]));
                }
            }
            for (int op : {int(opOverlap), int(opPlus)}) {
                // Both argument orders run, since combine starts from whichever set's first block
                // starts earlier.
                for (int k = 0; k < 2; ++k) {
                    reference::Coll expected;
                    reference::combine(colls[k], colls[1 - k], op, expected);
                    const TextBlockSet got = ::combineBlocks(sets[k], sets[1 - k], op);
                    QCOMPARE(blocksOf(got), reference::blocksOf(expected));
                    // The result keeps the set's order.
                    for (int i = 1; i < got.count(); ++i)
                        QVERIFY(got[i - 1].end < got[i].start);
                }
            }
        }
    }

    void nodeBlocks_takesSubtreeAndLeavesOutPassive()
    {
        Fixture f;
        f.code(0, 10, 7);   // Anger, below Emotions
        f.code(5, 20, 3);   // Emotions itself
        f.code(40, 50, 5);  // Calm, below the passive node
        f.code(60, 70, 12); // Work
        // Emotions takes its own segment and Anger's, and the two merge into 0-20.
        QCOMPARE(textOf(nodeBlocks(*f.catalog, f.node(3))), u"0-20"_s);
        // Calm lies below the passive node, so its segment is left out.
        QCOMPARE(textOf(nodeBlocks(*f.catalog, f.node(5))), QString());
        QCOMPARE(textOf(nodeBlocks(*f.catalog, f.node(4))), QString());
        // The top node brings in the main segment: the whole text.
        QCOMPARE(textOf(nodeBlocks(*f.catalog, f.tree.topNode())), u"0-100000"_s);

        // A passive picked node gives nothing, even with active children.
        f.tree.setState(f.node(3), nsPassive);
        QCOMPARE(textOf(nodeBlocks(*f.catalog, f.node(3))), QString());
        // Anger, below the now passive Emotions, gives nothing as well.
        QCOMPARE(textOf(nodeBlocks(*f.catalog, f.node(7))), QString());
    }

    void chainBlocks_leftToRight()
    {
        Fixture f;
        f.code(0, 10, 7);  // Anger
        f.code(30, 40, 3); // Emotions
        f.code(5, 35, 12); // Work
        // (Anger plus Emotions) overlap Work, never Anger plus (Emotions overlap Work).
        RetrievalChain chain;
        appendNode(chain, f.node(7), false, opPlus);
        appendNode(chain, f.node(3), false, opOverlap);
        appendNode(chain, f.node(12), false, opPlus); // the last operator is not used
        int wrong = -1;
        const TextBlockSet r = chainBlocks(*f.catalog, chain.units(), &wrong);
        // Anger plus Emotions is 0-10 30-40, and its overlap with Work 5-35 gives 5-10 and 30-35;
        // both ends count, so each is 6 long and the total is 12.
        QCOMPARE(textOf(r), u"5-10 30-35"_s);
        QCOMPARE(wrong, 0);
        QCOMPARE(totalLength(r), 12);

        // An end operator inside the chain empties the set at that step.
        RetrievalChain broken;
        appendNode(broken, f.node(7), false, opEnd);
        appendNode(broken, f.node(12), false, opEnd);
        // The first unit's end operator leaves an empty set, and wrong reads 1.
        QVERIFY(chainBlocks(*f.catalog, broken.units(), &wrong).isEmpty());
        QCOMPARE(wrong, 1);
    }
};

MORLA_TEST(TextBlockSetTest)
#include "tst_textblockset.moc"

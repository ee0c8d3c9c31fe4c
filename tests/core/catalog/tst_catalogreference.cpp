/*
 * Checks the catalog against a slow model kept inside the test. The model has the same three
 * linked orders: by begin, by end, and by node and then begin. It also assigns levels the same
 * way. Random adds and removes drive both side by side, and after every step `compare` checks
 * orders, levels, highest level, level-change flag and current segment. The catalog is then
 * written, read back in file order, and read again from a shuffled copy of its records. Each time,
 * a fresh model replays the same records through `read` and then one `assignLevels` call. Model
 * segments are indices into a vector that only grows; removal unlinks a segment without erasing
 * it, so indices held by the test stay valid.
 */
#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "support/core/catalogtestutil.h"
#include "support/core/testregistry.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The catalog's insertion rule and level assignment in their plain form, step by step: the
// walks from the current segment along the links, and the level pass that looks back at every
// earlier segment for every segment. Slow on purpose; the catalog, which finds the same places
// by binary search and gives levels in one pass, must come to the same orders, levels and
// files.
class ReferenceCatalog
{
public:
    // Level is 0 for the main segment, 1 to 127 otherwise, or -1 when none was free. `open` is
    // scratch used only inside `assignLevels`. In `prev` and `next`, slots 1, 2 and 3 hold the
    // begin, end and node orders, slot 0 goes unused, and -1 marks the end of a list.
    struct Seg
    {
        qint32 begin;
        qint32 end;
        qint32 number;
        const Node *node;
        int level = 0;
        bool open = true;
        bool alive = true;
        int prev[4] = {-1, -1, -1, -1};
        int next[4] = {-1, -1, -1, -1};
    };

    ReferenceCatalog(const NodeTree *tree, qint32 mainEnd) : m_tree(tree)
    {
        // The main segment is index 0 and spans the whole text. Every walk in `numbers` and
        // `levels` starts from it, and `insert` relies on it staying first in all three orders.
        m_segs.push_back({0, mainEnd, 0, tree->topNode()});
    }

    const Seg &seg(int i) const { return m_segs[size_t(i)]; }
    int current() const { return m_current; }
    int maxLevel() const { return m_maxLevel; }
    bool levelsChanged() const { return m_levelsChanged; }
    int nextNumber() const { return m_nextNumber; }
    bool internalError() const { return m_internalError; }

    // addSegment
    int add(qint32 begin, qint32 end, const Node *node)
    {
        // Numbers start at 1 and only grow, so a removed segment's number is never handed out
        // again; the test checks that the catalog numbers the same way.
        const int i = push(begin, end, m_nextNumber++, node);
        insert(i);
        assignLevels();
        return i;
    }
    // One record of a file being read (no levels until the end).
    void read(qint32 begin, qint32 end, qint32 number, const Node *node)
    {
        // No level pass here; the caller runs `assignLevels` once after the last record.
        // `m_nextNumber` ends one past the highest number read: records numbered 3, 9 and 4 leave
        // it at 10.
        insert(push(begin, end, number, node));
        m_nextNumber = std::max(m_nextNumber, number + 1);
    }
    void remove(int i)
    {
        // Removing the current segment makes the main segment current, so the next `insert` walks
        // from index 0.
        if (m_current == i)
            m_current = 0;
        for (int o = 1; o <= 3; ++o) {
            Seg &s = m_segs[size_t(i)];
            if (s.prev[o] >= 0)
                m_segs[size_t(s.prev[o])].next[o] = s.next[o];
            if (s.next[o] >= 0)
                m_segs[size_t(s.next[o])].prev[o] = s.prev[o];
            s.prev[o] = s.next[o] = -1;
        }
        // The slot stays in the vector, so indices held in the test's `alive` list keep pointing
        // at their own segments.
        m_segs[size_t(i)].alive = false;
        assignLevels();
    }

    void assignLevels()
    {
        const int oldMax = m_maxLevel;
        // Indexed by level 1 to 127; slot 0 is never touched because the main segment's level 0 is
        // set apart.
        bool inUse[128] = {};
        m_maxLevel = 0;
        m_segs[0].level = 0;
        m_segs[0].open = true;
        // For each segment S in begin order, earlier segments that are still open and end strictly
        // before S begins close and give their level back. A segment ending exactly at S's begin
        // still counts as overlapping. Example: A[0,10], B[5,20], C[15,30] get levels 1, 2 and
        // then 1 again, since A closes before C; maxLevel is 2.
        for (int s = m_segs[0].next[1]; s >= 0; s = m_segs[size_t(s)].next[1]) {
            Seg &S = m_segs[size_t(s)];
            for (int t = m_segs[0].next[1]; t != s; t = m_segs[size_t(t)].next[1]) {
                Seg &T = m_segs[size_t(t)];
                if (T.open && T.end < S.begin) {
                    if (T.level > 0) // a segment without a level frees none
                        inUse[T.level] = false;
                    T.open = false;
                }
            }
            // With all 127 levels taken, S gets -1. That value is never freed later and never
            // raises maxLevel.
            S.level = -1;
            for (int l = 1; l <= 127; ++l) {
                if (!inUse[l]) {
                    inUse[l] = true;
                    S.level = l;
                    break;
                }
            }
            m_maxLevel = std::max(m_maxLevel, S.level);
        }
        // Resets `open`, because the closing test above needs every segment open at the start of
        // the next pass.
        for (int s = m_segs[0].next[1]; s >= 0; s = m_segs[size_t(s)].next[1])
            m_segs[size_t(s)].open = true;
        // Only the highest level is compared, not each segment's level. For a freshly read model
        // the old maximum is 0.
        m_levelsChanged = m_maxLevel != oldMax;
    }

    QList<int> numbers(int order) const
    {
        QList<int> out;
        // The walk starts at the main segment, so its number comes first in every order.
        for (int s = 0; s >= 0; s = m_segs[size_t(s)].next[order])
            out << m_segs[size_t(s)].number;
        return out;
    }
    QList<int> levels() const
    {
        QList<int> out;
        for (int s = 0; s >= 0; s = m_segs[size_t(s)].next[1])
            out << m_segs[size_t(s)].level;
        return out;
    }

private:
    int push(qint32 begin, qint32 end, qint32 number, const Node *node)
    {
        m_segs.push_back({begin, end, number, node});
        return int(m_segs.size()) - 1;
    }
    // Tree order is looked up on every call, so once a node is inserted into the tree, positions
    // follow the changed tree.
    int p(int i) const { return m_tree->treeOrder(m_segs[size_t(i)].node); }
    Seg &at(int i) { return m_segs[size_t(i)]; }

    void linkAfter(int o, int x, int s)
    {
        at(s).prev[o] = x;
        at(s).next[o] = at(x).next[o];
        if (at(x).next[o] >= 0)
            at(at(x).next[o]).prev[o] = s;
        at(x).next[o] = s;
    }
    // At the head of a list `s` still becomes linked, but as the new first element. Walks start at
    // index 0, so they would miss it; the error flag makes `compare` fail instead.
    void linkBefore(int o, int x, int s)
    {
        if (at(x).prev[o] >= 0) {
            linkAfter(o, at(x).prev[o], s);
            return;
        }
        at(s).next[o] = x;
        at(x).prev[o] = s;
        m_internalError = true; // a new first: the main segment lost its place
    }

    // Each of the three walks starts from the current segment and moves toward the new segment's
    // place, and the new segment then becomes current. Where keys are equal, the place found
    // depends on the direction of the walk, so the catalog must walk from the same segment to
    // agree.
    void insert(int s)
    {
        const int c = m_current;
        const Seg &S = at(s);
        // Begin order.
        if (S.begin < at(c).begin) {
            int x = c;
            while (S.begin < at(x).begin && at(x).prev[1] >= 0)
                x = at(x).prev[1];
            // Walking back, x stops at the last segment whose begin is not greater, so S goes
            // after a whole run of equal begins. Example: begins 5, 5, 5 approached from later put
            // a new 5 after the third.
            if (at(x).begin <= S.begin)
                linkAfter(1, x, s);
            else
                linkBefore(1, x, s);
        } else {
            int x = c;
            while (at(x).begin < S.begin && at(x).next[1] >= 0)
                x = at(x).next[1];
            // Walking forward, x stops at the first begin not smaller. On an equal begin S goes
            // right after that first one: begins 5, 5, 5 approached from earlier put a new 5
            // between the first and the second.
            if (at(x).begin < S.begin || at(x).begin == S.begin)
                linkAfter(1, x, s);
            else
                linkBefore(1, x, s);
        }
        // End order.
        if (at(c).end < S.end) {
            // End order runs from larger ends to smaller. From either direction, a new segment
            // goes after every segment whose end is equal or larger, so a segment ending at the
            // text's length lands after the main segment.
            int x = c;
            while (at(x).end < S.end && at(x).prev[2] >= 0)
                x = at(x).prev[2];
            if (at(x).end < S.end)
                linkBefore(2, x, s);
            else
                linkAfter(2, x, s);
        } else {
            int x = c;
            while (at(x).end >= S.end && at(x).next[2] >= 0)
                x = at(x).next[2];
            if (at(x).end < S.end)
                linkBefore(2, x, s);
            else
                linkAfter(2, x, s);
        }
        // Node order.
        const int ps = p(s);
        // Node order sorts by tree position. Meeting a segment of the same node sets `inRun`,
        // which places S by begin inside that node's run.
        int x = c;
        bool inRun = false;
        if (ps < p(c)) {
            while (ps < p(x) && at(x).prev[3] >= 0)
                x = at(x).prev[3];
            if (p(x) < ps)
                linkAfter(3, x, s);
            else if (p(x) == ps)
                inRun = true;
            else
                linkBefore(3, x, s);
        } else {
            while (p(x) < ps && at(x).next[3] >= 0)
                x = at(x).next[3];
            if (p(x) < ps)
                linkAfter(3, x, s);
            else if (ps < p(x))
                linkBefore(3, x, s);
            else
                inRun = true;
        }
        if (inRun) {
            // The walk stays inside the run. Going back, S lands after the last member with begin
            // not greater; going forward, before the first with begin not smaller. So an equal
            // begin goes after its equals when approached from later begins and before them when
            // approached from earlier ones.
            int y = x;
            if (S.begin < at(x).begin) {
                while (S.begin < at(y).begin && at(y).prev[3] >= 0 && p(at(y).prev[3]) == ps)
                    y = at(y).prev[3];
                if (S.begin < at(y).begin)
                    linkBefore(3, y, s);
                else
                    linkAfter(3, y, s);
            } else {
                while (at(y).begin < S.begin && at(y).next[3] >= 0 && p(at(y).next[3]) == ps)
                    y = at(y).next[3];
                if (at(y).begin < S.begin)
                    linkAfter(3, y, s);
                else
                    linkBefore(3, y, s);
            }
        }
        // The new segment becomes the start of the next insert's walks.
        m_current = s;
    }

    const NodeTree *m_tree;
    std::vector<Seg> m_segs;
    int m_current = 0;
    int m_nextNumber = 1;
    int m_maxLevel = 0;
    bool m_levelsChanged = false;
    bool m_internalError = false;
};

// Mirrors `ReferenceCatalog::numbers` on the catalog, following the same order value from the main
// segment.
QList<int> numbersIn(const Catalog &cat, int order)
{
    QList<int> out;
    for (const Segment *s = cat.mainSegment(); s; s = s->next(order))
        out << s->number();
    return out;
}

QList<int> levelsIn(const Catalog &cat)
{
    QList<int> out;
    for (const Segment *s = cat.mainSegment(); s; s = s->nextByBegin())
        out << s->level();
    return out;
}

// Both agree on everything a caller can see.
void compare(const Catalog &cat, const ReferenceCatalog &ref, const char *when)
{
    // Checked first, since a segment placed before the main segment would drop out of the model's
    // walks.
    QVERIFY2(!ref.internalError(), when);
    QCOMPARE(cat.checkConsistency(), QString());
    // The same order values go to both, and `ReferenceCatalog` uses them directly as indices into
    // its link slots.
    for (int o : {int(byBegin), int(byEnd), int(byNode)}) {
        const QList<int> got = numbersIn(cat, o);
        const QList<int> want = ref.numbers(o);
        // The failure names the order, which a plain QCOMPARE of the lists would not.
        if (got != want)
            QFAIL(qPrintable(u"%1, order %2 differs"_s.arg(QString::fromLatin1(when)).arg(o)));
    }
    QCOMPARE(levelsIn(cat), ref.levels());
    QCOMPARE(cat.maxLevel(), ref.maxLevel());
    QCOMPARE(cat.levelsChanged(), ref.levelsChanged());
    // Compared by number, because the model's current value is an index into its vector.
    QCOMPARE(cat.currentSegment()->number(), ref.seg(ref.current()).number);
}

struct Record
{
    qint32 begin, end, id, number;
};

// The records of a catalog file after its first line.
std::vector<Record> recordsOf(const QByteArray &bytes)
{
    std::vector<Record> out;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // `simplified` strips the trailing `\r` and collapses spaces. Lines with fewer than four
        // fields, such as the empty one after the final newline, are skipped.
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() >= 4)
            out.push_back({f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()});
    }
    return out;
}

} // namespace

class TestCatalogReference final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Random adds and removes, then the catalog written, read back and read again from a file
    // whose records were shuffled, all compared with the reference at every step.
    void randomCatalogs_matchPlainWalks_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("operations");
        QTest::addColumn<int>("beginRange");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<int>("maxLength");
        // Few distinct begins and ends: many equal keys.
        QTest::newRow("crowded 1") << 1 << 300 << 40 << 0 << 30;
        QTest::newRow("crowded 2") << 2 << 300 << 40 << 0 << 30;
        QTest::newRow("sparse") << 3 << 300 << 1000 << 0 << 200;
        // Long spans: more than 127 open at once, so some get no level.
        QTest::newRow("overflowing levels") << 4 << 400 << 200 << 300 << 800;
    }
    void randomCatalogs_matchPlainWalks()
    {
        QFETCH(int, seed);
        QFETCH(int, operations);
        QFETCH(int, beginRange);
        QFETCH(int, minLength);
        QFETCH(int, maxLength);
        // The main segment's end; every drawn end is clamped to it.
        const qint32 length = 1000;
        QRandomGenerator rng{quint32(seed)};

        QTemporaryDir dir;
        NodeTree tree;
        QVERIFY(buildCodingTree(tree));
        Node *file = tree.findNodeById(2);
        CatalogContext context;
        context.tree = &tree;
        context.projectFolder = dir.path();
        std::vector<Node *> codes;
        for (qint32 id : {3, 7, 4, 5, 12, 6, 8, 9, 10})
            codes.push_back(tree.findNodeById(id));

        auto opened = Catalog::openCatalog(context, file, length, false);
        Catalog &cat = *opened.catalog;
        ReferenceCatalog ref(&tree, length);
        // Pairs each catalog segment with its model index, so a removal hits the same segment in
        // both.
        std::vector<std::pair<Segment *, int>> alive;
        bool sawNoLevel = false;

        for (int op = 0; op < operations; ++op) {
            // Halfway through, after which both sides must cope with shifted tree positions.
            if (op == operations / 2) {
                // A node added to the tree mid-way shifts the tree positions of those after it.
                codes.push_back(tree.insertNode(tree.findNodeById(3), 0,
                                                std::make_unique<Node>(u"New"_s, 0, 50, 0, 0)));
            }
            // When segments exist, about three operations in ten remove a randomly chosen one.
            if (!alive.empty() && rng.bounded(10) < 3) {
                const size_t k = rng.bounded(quint32(alive.size()));
                QVERIFY(cat.removeSegment(alive[k].first));
                ref.remove(alive[k].second);
                alive.erase(alive.begin() + std::ptrdiff_t(k));
            } else {
                const qint32 b = qint32(rng.bounded(beginRange));
                // Example: in "sparse", b = 950 with a drawn length of 180 gives e = 1130, which
                // the clamp below cuts to 1000.
                qint32 e = b + minLength + qint32(rng.bounded(maxLength - minLength + 1));
                if (rng.bounded(10) == 0)
                    e = length; // as long as the text: equal to the main segment's end
                e = std::min(e, length);
                Node *node = codes[rng.bounded(quint32(codes.size()))];
                Segment *s = cat.addSegment(b, e, node);
                QVERIFY(s);
                const int r = ref.add(b, e, node);
                // Numbers are checked right away, before any other comparison.
                QCOMPARE(s->number(), ref.seg(r).number);
                alive.emplace_back(s, r);
                // Recorded because a later remove may free the level again.
                sawNoLevel = sawNoLevel || cat.unleveledCount() > 0;
            }
            compare(cat, ref, "after an operation");
            // QFAIL and QCOMPARE inside `compare` only return from `compare`, so the test has to
            // stop itself here.
            if (QTest::currentTestFailed())
                return;
        }
        // Only the row with long spans must have left a segment without a level.
        if (minLength >= 300)
            QVERIFY(sawNoLevel);

        // Written and read back: the reader inserts the records in file order.
        QCOMPARE(cat.writeCatalog(), cat.segmentCount());
        const QString path = catalogFileName(dir.path(), file->name());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        f.close();
        // Both passes start from the records as first written. Pass 0's rewrite of the file does
        // not feed pass 1.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<Record> records = recordsOf(written);
            if (pass == 1) {
                // A hand-edited file: records in any order.
                std::shuffle(records.begin(), records.end(), rng);
                // `recordsOf` skips the first line, so a leading line is written first; every
                // record then follows with two extra zero fields and CRLF endings.
                QByteArray bytes = "0 1000 0 0 0 0\r\n";
                for (const Record &r : records)
                    bytes += QByteArray::number(r.begin) + ' ' + QByteArray::number(r.end) + ' ' +
                             QByteArray::number(r.id) + ' ' + QByteArray::number(r.number) +
                             " 0 0\r\n";
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(bytes);
                f.close();
            }
            auto back = Catalog::openCatalog(context, file, length, false);
            QVERIFY(back.catalog);
            QVERIFY(back.warnings.isEmpty());
            ReferenceCatalog reread(&tree, length);
            // The model reads the records in the same order as the file, then gives levels in one
            // pass, as the reader must.
            for (const Record &r : records)
                reread.read(r.begin, r.end, r.number, tree.findNodeById(r.id));
            reread.assignLevels();
            compare(*back.catalog, reread, pass == 0 ? "read back" : "read shuffled");
            // Checks that the next number is one past the highest number in the file.
            QCOMPARE(back.catalog->nextNumber(), reread.nextNumber());
            if (pass == 0) {
                // The same records come out again (the order fields aside), and a second round
                // trip changes nothing at all.
                const QByteArray again = back.catalog->catalogBytes();
                // Only the four fields are compared, so the fields after them may differ.
                const std::vector<Record> a = recordsOf(written), b = recordsOf(again);
                QVERIFY(std::equal(a.begin(), a.end(), b.begin(), b.end(),
                                   [](const Record &x, const Record &y) {
                                       return x.begin == y.begin && x.end == y.end &&
                                              x.id == y.id && x.number == y.number;
                                   }));
                // Writing the read-back catalog keeps the segment count, and reading that file
                // yields identical bytes: a fixed point.
                QCOMPARE(back.catalog->writeCatalog(), cat.segmentCount());
                auto third = Catalog::openCatalog(context, file, length, false);
                QCOMPARE(third.catalog->catalogBytes(), again);
            }
        }
    }
};

MORLA_TEST(TestCatalogReference)
#include "tst_catalogreference.moc"

// Reindexing after edits of the tree: codings of nodes deleted for good leave every catalog
// file, codings of every node that still exists (moved, sorted, in the Trash) stay.
#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "core/catalog/catalogreindex.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/treeeditor.h"
#include "core/platform/progress.h"
#include "core/project/projectsession.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QCollator>
#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <set>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// A project tree in node-file form whose files node holds two texts, along with a few other nodes;
// the test later expects exactly two catalogs.
const QByteArray kStart = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                          "2 2 0 8421376 0 /t/interview1.rtf\r\n"
                          "3 2 0 8421376 0 /t/notes.txt\r\n"
                          "4 1 0 255 0 Emotions\r\n5 2 0 33023 0 Anger\r\n6 1 0 0 0 Work\r\n";

using Coding = std::tuple<qint32, qint32, qint32>; // begin, end, node identifier
using Codings = std::multiset<Coding>;

// Keeps only what the test checks: the caption, the files maximum, the last files position and
// whether progress is still shown. Segment calls are ignored.
class RecordingProgress final : public ProgressReporter
{
public:
    QString caption;
    int filesMaximum = -1;
    int lastFilesPosition = -1;
    bool shown = false;
    void showProgress(const QString &c) override
    {
        caption = c;
        shown = true;
    }
    void hideProgress() override { shown = false; }
    void setFilesMaximum(int m) override { filesMaximum = m; }
    void setFilesPosition(int p) override { lastFilesPosition = p; }
    void setSegmentsMaximum(int) override {}
    void setSegmentsPosition(int) override {}
    void stepSegments() override {}
    void refresh() override {}
};

// The codings a catalog file holds, read back without changing anything.
Codings readCodings(ProjectSession &state, Node *file)
{
    CatalogContext context;
    context.tree = &state.tree;
    context.projectFolder = state.projectFolder;
    context.createMissing = false;
    Codings out;
    const Catalog::OpenResult r = Catalog::openCatalog(context, file, -1, false);
    // A catalog that fails to open gives an empty set, which fails the comparison unless no
    // codings were expected.
    if (!r.catalog)
        return out;
    // Starts after the main segment, so only added codings count. The multiset keeps duplicates,
    // which random draws can produce.
    for (Segment *s = r.catalog->mainSegment()->nextByBegin(); s; s = s->nextByBegin())
        out.insert({s->begin(), s->end(), s->node()->data.id});
    return out;
}

// The node identifiers that the lines of a catalog file name (the third field).
QSet<qint32> idsInFile(const QString &path)
{
    QSet<qint32> ids;
    const QString text = QString::fromLatin1(morlatest::readAll(path));
    // Every line counts, the first one included.
    for (const QString &line : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() >= 3)
            ids.insert(f.at(2).toInt());
    }
    return ids;
}

} // namespace

class TestCatalogReindex final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editsThenReindex_keepExactlyTheLivingCodings_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 8; ++seed)
            QTest::newRow(qPrintable(u"seed "_s + QString::number(seed))) << seed;
    }
    void editsThenReindex_keepExactlyTheLivingCodings()
    {
        QFETCH(quint32, seed);
        QRandomGenerator rng(seed);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QVERIFY(QDir().mkpath(folder));
        ProjectSession state;
        QVERIFY(parseNodeFile(state.tree, kStart, u"start"_s).ok);
        state.setProject(ProjectPaths::forFolder(folder));
        QString error;
        QVERIFY2(createFilesTable(state.tree.filesNode(), folder, &error), qPrintable(error));
        TreeEditor ed(state);
        Node *top = state.tree.topNode();

        // Code nodes at several depths.
        for (int i = 0; i < 14; ++i) {
            // Candidate parents are gathered again each round, since a node just added may itself
            // accept a sub node.
            std::vector<Node *> codes;
            for (Node *n : state.tree.nodesInOrder())
                if (ed.addRefusal(n, TreeEditor::Place::Sub).isEmpty())
                    codes.push_back(n);
            ed.addNode(codes[rng.bounded(int(codes.size()))], TreeEditor::Place::Sub,
                       u"c"_s + QString::number(rng.bounded(100)), 0);
        }
        // Every node except the top node, the files node, anything below the files node, and nodes
        // in the Trash. It is a function because the tree changes between uses.
        auto codeNodes = [&] {
            std::vector<Node *> out;
            for (Node *n : state.tree.nodesInOrder())
                if (n != top && n != state.tree.filesNode() && !ed.isBelowFilesNode(n) &&
                    !(n->state() & nsTrash))
                    out.push_back(n);
            return out;
        };

        // Each text coded with random nodes.
        std::map<qint32, Codings> expected;
        CatalogContext context;
        context.tree = &state.tree;
        context.projectFolder = folder;
        for (const auto &f : state.tree.filesNode()->children()) {
            Catalog::OpenResult r = Catalog::openCatalog(context, f.get(), 5000, false);
            QVERIFY(r.catalog);
            const std::vector<Node *> codes = codeNodes();
            for (int i = 0; i < 40; ++i) {
                // Begins stay below 4000 and lengths run from 1 to 900, so every end stays under
                // 4900, inside the 5000-long text.
                const qint32 begin = rng.bounded(4000);
                const qint32 end = begin + 1 + rng.bounded(900);
                Node *n = codes[rng.bounded(int(codes.size()))];
                QVERIFY(r.catalog->addSegment(begin, end, n, &error));
                expected[f->data.id].insert({begin, end, n->data.id});
            }
            QVERIFY(r.catalog->writeCatalog(&error) > 0);
        }

        // Moves, sorts, deletions into the Trash and for good.
        QSet<qint32> purged;
        const QCollator collator = TreeEditor::sortCollator();
        for (int step = 0; step < 40; ++step) {
            const std::vector<Node *> all = state.tree.nodesInOrder();
            // Any node may be drawn here, the top node and the files node included.
            Node *s = all[rng.bounded(int(all.size()))];
            Node *t = all[rng.bounded(int(all.size()))];
            const bool lower = rng.bounded(2);
            // Cases 2 and 3 both delete, so about half the steps try a deletion.
            switch (rng.bounded(4)) {
            case 0:
                ed.dropNode(s, t,
                            rng.bounded(2) ? TreeEditor::DropPlace::Into
                                           : TreeEditor::DropPlace::Before);
                break;
            case 1:
                ed.sortSubTree(s, collator);
                break;
            default:
                if (ed.deleteStep(s, lower) == TreeEditor::DeleteStep::ToTrash) {
                    ed.moveToTrash(s, lower);
                } else if (ed.deleteStep(s, lower) == TreeEditor::DeleteStep::Purge) {
                    // With `lower` set, s itself stays out of `purged` and only the nodes under it
                    // count. The ids are gathered before `purge` runs.
                    s->forEach([&](const Node *n) {
                        if (!lower || n != s)
                            purged.insert(n->data.id);
                    });
                    ed.purge(s, lower);
                }
            }
        }
        // The later checks prove nothing about purging unless at least one node was deleted for
        // good.
        QVERIFY2(!purged.isEmpty(), "the sequence deleted nothing for good: pick other seeds");
        // Only codings of purged nodes leave the expected sets. Codings of moved, sorted or
        // trashed nodes must survive the reindex.
        for (auto &[file, codings] : expected)
            std::erase_if(codings,
                          [&](const Coding &c) { return purged.contains(std::get<2>(c)); });

        RecordingProgress progress;
        // Set by hand; the reindex must clear it, as checked below.
        state.reindexPending = true;
        const ReindexResult r = reindexCatalogs(state, &progress);
        QVERIFY2(r.ok(), qPrintable(r.messages.join(u'\n')));
        // One catalog per text under the files node.
        QCOMPARE(r.catalogs, 2);
        QVERIFY(!state.reindexPending);
        QCOMPARE(progress.caption, u"Reindexing catalogs"_s);
        QCOMPARE(progress.filesMaximum, 2);
        // Progress must be hidden again once reindexing ends.
        QVERIFY(!progress.shown);

        VariableTable filesTable(variableTablePath(folder, filesNodeId));
        QVERIFY(filesTable.open());
        for (const auto &f : state.tree.filesNode()->children()) {
            const QString catalog = catalogFileName(folder, f->name());
            // No line of the rewritten catalog file may name a purged node.
            QVERIFY(!idsInFile(catalog).intersects(purged));
            QCOMPARE(readCodings(state, f.get()), expected[f->data.id]);
            // The files table counts the catalog's segments, the main segment included.
            const int row = filesTable.findRowByName(f->name());
            QVERIFY(row >= 0);
            // Example: 40 codings of which 3 went to purged nodes leave 37 expected, so the field
            // must read 38.
            QCOMPARE(filesTable.dbf().value(row, kFieldNumCod).toInt(),
                     int(expected[f->data.id].size()) + 1);
        }
    }
};

MORLA_TEST(TestCatalogReindex)
#include "tst_catalogreindex.moc"

#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "core/catalog/codingsession.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/prestructured/prestructuredcoding.h"
#include "support/core/catalogtestutil.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A project in a temporary folder: Alpha with its files node, one text, a code node Work and
// the Trash; with withSubject also "#Subject" holding Work (5).
struct Project
{
    QTemporaryDir dir;
    NodeTree tree;
    FakeCounter counter;
    CatalogContext context;
    QString textPath;
    bool nodeFileWritable = true;

    explicit Project(const QByteArray &text, bool withSubject = false,
                     const QString &textName = u"interview.txt"_s)
    {
        textPath = dir.filePath(textName);
        morlatest::writeAll(textPath, text);
        QByteArray nodeFile = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 " +
                              textPath.toUtf8() + "\r\n3 1 0 255 0 Work\r\n";
        if (withSubject)
            nodeFile += "4 1 0 8388736 4 #Subject\r\n5 2 0 8388736 0 Work\r\n";
        nodeFile += "9 1 0 0 2 \xFETrash\r\n10 2 0 0 0 Old\r\n";
        if (!parseNodeFile(tree, nodeFile, u"Alpha.nod"_s).ok)
            qFatal("sample tree");
        context.tree = &tree;
        context.projectFolder = dir.path();
        context.counter = &counter;
    }

    QString nodeFilePath() const { return dir.filePath(u"Alpha.nod"_s); }
    Node *file() const { return tree.findNodeById(2); }

    PrestructuredCoding::Run run()
    {
        CodingSession session(tree, dir.path(), &counter);
        return PrestructuredCoding::run(session, file(), [this] {
            return nodeFileWritable && writeNodeFile(tree, nodeFilePath()).ok;
        });
    }

    QByteArray catalogBytes() const
    {
        return morlatest::readAll(catalogFileName(dir.path(), textPath));
    }

    // The catalog on disk as "begin-end parent\code" per segment, and its prestructured count.
    QStringList segmentsOnDisk(int *prestructuredCount = nullptr)
    {
        CatalogContext readOnly = context;
        readOnly.counter = nullptr;
        readOnly.createMissing = false;
        auto opened = Catalog::openCatalog(readOnly, file(), -1, false);
        if (!opened.catalog)
            return {u"no catalog"_s};
        if (prestructuredCount)
            *prestructuredCount = opened.catalog->prestructuredCount();
        QStringList out;
        for (const Segment *s = opened.catalog->mainSegment()->nextByBegin(); s;
             s = s->nextByBegin())
            out << u"%1-%2 %3\\%4"_s.arg(s->begin())
                       .arg(s->end())
                       .arg(s->node()->parent()->name(), s->node()->name());
        return out;
    }

    QStringList topChildren() const
    {
        QStringList out;
        for (const auto &c : tree.topNode()->children())
            out << c->name();
        return out;
    }
};

const QByteArray kWorkHome = "Work I like my job\r\n and my boss\r\nHome I live alone\r\n";

} // namespace

class TestPrestructuredCoding final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codesTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QStringList>("list");

        const QStringList workHome{u"0-33 #Subject\\Work"_s, u"34-52 #Subject\\Home"_s};
        QTest::newRow("code with text and continuation")
            << kWorkHome << u"a.txt"_s << workHome << QStringList{u"* Work"_s, u"* Home"_s};
        // The catalog counts every line break as two, whatever the file holds.
        QTest::newRow("plain text with LF line ends")
            << QByteArray(kWorkHome).replace("\r\n", "\n") << u"a.txt"_s << workHome
            << QStringList{u"* Work"_s, u"* Home"_s};
        const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Work I like my "
                               "\\b job\\b0\\par  and my boss\\par Home I live alone\\par";
        QTest::newRow("rich text")
            << rtf + "\\par}" << u"a.rtf"_s << workHome << QStringList{u"* Work"_s, u"* Home"_s};
        // The last paragraph of a Rich Text file ends with its paragraph mark, which the catalog
        // text does not hold: its stretch ends at the text's length.
        QTest::newRow("rich text, last paragraph")
            << rtf + "}" << u"a.rtf"_s
            << QStringList{u"0-33 #Subject\\Work"_s, u"34-51 #Subject\\Home"_s}
            << QStringList{u"* Work"_s, u"* Home"_s};
        // A plain text's last line without a break stays uncoded.
        QTest::newRow("plain text, last line without a break")
            << QByteArray(kWorkHome).chopped(2) << u"a.txt"_s
            << QStringList{u"0-33 #Subject\\Work"_s} << QStringList{u"* Work"_s};
        QTest::newRow("code lines alone")
            << QByteArray("Work\r\nI like my job\r\nHome\r\nalone\r\n") << u"a.txt"_s
            << QStringList{u"6-20 #Subject\\Work"_s, u"27-33 #Subject\\Home"_s}
            << QStringList{u"* Work"_s, u"* Home"_s};
        QTest::newRow("a code met twice")
            << QByteArray("Work a\r\nHome b\r\nWork c\r\n") << u"a.txt"_s
            << QStringList{u"0-7 #Subject\\Work"_s, u"8-15 #Subject\\Home"_s,
                           u"16-23 #Subject\\Work"_s}
            << QStringList{u"* Work"_s, u"* Home"_s};
    }

    void codesTheText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fileName);
        QFETCH(QStringList, segments);
        QFETCH(QStringList, list);
        Project p(text, false, fileName);

        const PrestructuredCoding::Run r = p.run();
        QCOMPARE(int(r.outcome), int(PrestructuredCoding::Outcome::Coded));
        QVERIFY2(r.result.problems.isEmpty(), qPrintable(r.result.problems.join(u'\n')));
        QCOMPARE(r.result.codeLines, list);
        QCOMPARE(r.result.foundCount, segments.size());
        int stored = -1;
        QCOMPARE(p.segmentsOnDisk(&stored), segments);
        QCOMPARE(stored, segments.size());
        // Every segment counted in the files table, in one update of the text's row.
        QCOMPARE(p.counter.log.filter(u"add"_s),
                 QStringList{u"add files %1 nocase %2"_s.arg(p.textPath).arg(segments.size())});
    }

    void subjectNodeBeforeTheTrash()
    {
        Project p(kWorkHome);
        QVERIFY(p.run().result.subjectCreated);
        QCOMPARE(p.topChildren(),
                 (QStringList{u"files"_s, u"Work"_s, u"#Subject"_s, u"\u00feTrash"_s}));
        const Node *subject = p.tree.topNode()->child(2);
        QCOMPARE(subject->state(), int(nsSubject));
        QCOMPARE(subject->data.color, 0x800080u);
        QCOMPARE(subject->data.id, 11); // one past the largest identifier read
        QCOMPARE(subject->child(0)->state(), 0);
        QCOMPARE(subject->child(0)->data.color, 0x800080u);
        // The node file already holds the new nodes, in their places.
        QVERIFY(!p.tree.treeModified());
        NodeTree reread;
        QVERIFY(readNodeFile(reread, p.nodeFilePath()).ok);
        QCOMPARE(nodeFileText(reread.topNode()), nodeFileText(p.tree.topNode()));
        QVERIFY(nodeFileText(reread.topNode())
                    .contains(u"11 1 0 8388736 4 #Subject\r\n12 2 0 8388736 0 Work\r\n"
                              "13 2 0 8388736 0 Home\r\n9 1 0 0 2 \u00feTrash\r\n"_s));
    }

    void existingSubjectNode()
    {
        Project p("Work a\r\nHome b\r\nWork c\r\n", true);
        const PrestructuredCoding::Run r = p.run();
        QCOMPARE(r.result.codeLines, (QStringList{u" Work"_s, u"* Home"_s}));
        QVERIFY(!r.result.subjectCreated);
        QCOMPARE(p.segmentsOnDisk(), (QStringList{u"0-7 #Subject\\Work"_s, u"8-15 #Subject\\Home"_s,
                                                  u"16-23 #Subject\\Work"_s}));
        // The existing code node took the codings, not the Work node outside "#Subject".
        QCOMPARE(p.tree.findNodeById(5)->childCount(), 0);
        QCOMPARE(p.tree.findNodeById(4)->childCount(), 2);
        // The new code node is in the node file, so its codings survive the next opening.
        QVERIFY(morlatest::readAll(p.nodeFilePath()).contains("2 0 8388736 0 Home\r\n"));
    }

    void secondRunRefused()
    {
        Project p(kWorkHome);
        QCOMPARE(int(p.run().outcome), int(PrestructuredCoding::Outcome::Coded));
        const QByteArray catalog = p.catalogBytes();
        const QString tree = nodeFileText(p.tree.topNode());
        p.counter.log.clear();

        const PrestructuredCoding::Run again = p.run();
        QCOMPARE(int(again.outcome), int(PrestructuredCoding::Outcome::AlreadyCoded));
        QCOMPARE(again.message, u"File already coded using pre-structured coding"_s);
        QCOMPARE(p.catalogBytes(), catalog);
        QCOMPARE(nodeFileText(p.tree.topNode()), tree);
        // The text's count in the files table is refreshed, and nothing is added.
        QCOMPARE(p.counter.log, QStringList{u"set files %1 3"_s.arg(p.textPath)});
    }

    void nothingFoundMayRunAgain()
    {
        Project p(" no code here\r\n\r\n\tnor here\r\n");
        const PrestructuredCoding::Run r = p.run();
        QCOMPARE(int(r.outcome), int(PrestructuredCoding::Outcome::Coded));
        QCOMPARE(r.result.foundCount, 0);
        QVERIFY(!r.result.subjectCreated);
        QCOMPARE(p.topChildren().size(), 3);
        QCOMPARE(int(p.run().outcome), int(PrestructuredCoding::Outcome::Coded));
    }

    void nodeFileNotWritten()
    {
        Project p(kWorkHome);
        p.nodeFileWritable = false;
        const PrestructuredCoding::Run r = p.run();
        QCOMPARE(int(r.outcome), int(PrestructuredCoding::Outcome::NodeFileFailed));
        // No segment refers to a node the node file lacks, and the text may be coded later.
        int stored = -1;
        QCOMPARE(p.segmentsOnDisk(&stored), QStringList{});
        QCOMPARE(stored, 0);
        QVERIFY(p.tree.treeModified());
        QVERIFY(p.counter.log.filter(u"add"_s).isEmpty());

        p.nodeFileWritable = true;
        const PrestructuredCoding::Run later = p.run();
        QCOMPARE(int(later.outcome), int(PrestructuredCoding::Outcome::Coded));
        QCOMPARE(later.result.codeLines, (QStringList{u" Work"_s, u" Home"_s}));
        QCOMPARE(p.segmentsOnDisk().size(), 2);
    }

    // A catalog that cannot be stored (here: a link, which is never written through) leaves
    // the counts as they were.
    void catalogNotWritten_nothingCounted()
    {
        Project p(kWorkHome, true);
        const QString elsewhere = p.dir.filePath(u"elsewhere.cat"_s);
        QVERIFY(morlatest::writeAll(elsewhere, "0 0 0 0 0 0\r\n"));
        QVERIFY(QFile::link(elsewhere, catalogFileName(p.dir.path(), p.textPath)));
        const PrestructuredCoding::Run r = p.run();
        QCOMPARE(int(r.outcome), int(PrestructuredCoding::Outcome::CatalogFailed));
        QVERIFY2(r.message.contains(u"symbolic link"_s), qPrintable(r.message));
        QVERIFY(p.counter.log.filter(u"add"_s).isEmpty());
        QCOMPARE(morlatest::readAll(elsewhere), QByteArray("0 0 0 0 0 0\r\n"));
    }

    void textThatCannotBeRead()
    {
        Project p(kWorkHome);
        QVERIFY(QFile::remove(p.textPath));
        const PrestructuredCoding::Run r = p.run();
        QCOMPARE(int(r.outcome), int(PrestructuredCoding::Outcome::NotLoaded));
        QVERIFY(r.message.startsWith(p.textPath + u" kan ikke åbnes"_s));
        QCOMPARE(p.topChildren().size(), 3);
    }

    void countKeptPositive()
    {
        // More stretches than the catalog's 16-bit count holds: the count stays positive, so
        // a second run is still refused.
        QByteArray text;
        for (int i = 0; i < 32800; ++i)
            text += "A b\r\n";
        Project p(text);
        p.context.counter = nullptr;
        const PrestructuredCoding::Run r = p.run();
        QCOMPARE(r.result.foundCount, 32800);
        int stored = 0;
        QCOMPARE(p.segmentsOnDisk(&stored).size(), 32800);
        QCOMPARE(stored, 32767);
        QCOMPARE(int(p.run().outcome), int(PrestructuredCoding::Outcome::AlreadyCoded));
    }
};

MORLA_TEST(TestPrestructuredCoding)
#include "tst_prestructuredcoding.moc"

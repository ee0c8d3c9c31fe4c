/*
 * Checks coincidenceLines, which compares the coded spans of two nodes file by file. For each file
 * it prints the two sizes, their overlap, their union ("plus") and the ratio of overlap to union.
 * It then adds a row summing all files, plus an optional share of each node covered by the
 * overlap. Most cases use the written study as it is. figures() instead rewrites one text's
 * catalog with given segments in a new folder per data row, so each case sees only its own spans.
 */
#include "core/analysis/analysisfixture.h"
#include "core/analysis/analysisrun.h"
#include "core/analysis/coincidence.h"
#include "core/nodes/nodefile.h"
#include "support/core/testregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace analysistest;

using Segments = QList<std::array<int, 3>>;

// Each data row of figures() writes a separate project, and m_projects numbers those folders.
class CoincidenceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_projects = 0;

    // File names are padded to 50 columns, so the figures in expected rows line up as in the
    // report.
    static QString row(const QString &name, const QString &figures)
    {
        return name.leftJustified(50) + figures;
    }

private Q_SLOTS:
    void study_rowPerCodedFileAndTotals()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"study"_s))));
        QStringList statuses;
        AnalysisRun run(s);
        run.status = [&](const QString &t) { statuses << t; };
        const CoincidenceResult r =
            coincidenceLines(run, s.tree.findNodeById(6), s.tree.findNodeById(7));
        QVERIFY(r.ok());
        // For anna, plus = 17 + 16 − 6 = 27 and cc = 6 / 27 = 0.2222. The totals give 23 + 16 − 6
        // = 33 and 6 / 33 = 0.1818. The passive text bo is reported as sorted out and has no
        // figures.
        QCOMPARE(r.lines, QStringList({
                              QString(70, u'-'),
                              u"Coincidence Coefficient for nodes"_s,
                              u"Study\\Emotions\\Anger &"_s,
                              u"Study\\Emotions\\Joy"_s,
                              QString(),
                              row(u"Filename"_s, u" size1 size2  olap   plus     cc"_s),
                              row(u"/t/anna.txt"_s, u"    17    16     6     27   0.2222"_s),
                              QString(70, u'-'),
                              u" ***** File /t/bo.txt sorted out!"_s,
                              QString(),
                              row(u"/t/cara.txt"_s, u"     6     0     0      6   0.0000"_s),
                              row(u"All files"_s, u"    23    16     6     33   0.1818"_s),
                          }));
        // The status shows each counted file and keeps the last one.
        QCOMPARE(statuses, QStringList({u"    /t/anna.txt"_s, u"    /t/cara.txt"_s}));
    }

    void shares_addEachNodesCoveredPart()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"shares"_s))));
        AnalysisRun run(s);
        const CoincidenceResult r =
            coincidenceLines(run, s.tree.findNodeById(6), s.tree.findNodeById(7), true);
        QVERIFY(r.ok());
        // The final true adds two columns after cc, share1 = olap / size1 and share2 = olap /
        // size2.
        QCOMPARE(r.lines[5],
                 row(u"Filename"_s, u" size1 size2  olap   plus     cc     share1   share2"_s));
        // For anna, 6 / 17 = 0.3529 and 6 / 16 = 0.3750.
        QCOMPARE(r.lines[6],
                 row(u"/t/anna.txt"_s, u"    17    16     6     27   0.2222   0.3529   0.3750"_s));
        // Joy is not coded in cara: its share has no value there.
        QCOMPARE(r.lines[10],
                 row(u"/t/cara.txt"_s, u"     6     0     0      6   0.0000   0.0000        -"_s));
        // The totals give 6 / 23 = 0.2609 for share1 and 6 / 16 = 0.3750 for share2.
        QCOMPARE(r.lines[11],
                 row(u"All files"_s, u"    23    16     6     33   0.1818   0.2609   0.3750"_s));
    }

    void figures_data()
    {
        // Each segment is {start, end, node id}. The figures count both ends, so 10 to 20 covers
        // 11 positions.
        QTest::addColumn<Segments>("segments"); // of anna; the others empty
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("annaRow"); // empty: anna has no row
        QTest::addColumn<QString>("totalRow");
        using S = Segments;
        // Two identical spans give overlap = union = 11, so the coefficient is 1.
        QTest::newRow("same spans")
            << S{{10, 20, 6}, {10, 20, 7}} << 6 << 7 << u"    11    11    11     11   1.0000"_s
            << u"    11    11    11     11   1.0000"_s;
        // Spans sharing position 20 overlap by 1 and join to 21, giving 1 / 21 = 0.0476.
        QTest::newRow("touching at one position")
            << S{{10, 20, 6}, {20, 30, 7}} << 6 << 7 << u"    11    11     1     21   0.0476"_s
            << u"    11    11     1     21   0.0476"_s;
        // With the same node on both sides, its two spans (11 + 5 = 16) are compared with
        // themselves.
        QTest::newRow("same node twice")
            << S{{10, 20, 6}, {40, 44, 6}} << 6 << 6 << u"    16    16    16     16   1.0000"_s
            << u"    16    16    16     16   1.0000"_s;
        // Node 5 is the parent of 6 and 7, so it covers both spans (22), and Anger's 11 lie inside
        // it: 11 / 22 = 0.5.
        QTest::newRow("node and its ancestor")
            << S{{10, 20, 6}, {30, 40, 7}} << 6 << 5 << u"    11    22    11     22   0.5000"_s
            << u"    11    22    11     22   0.5000"_s;
        // Node 11 is passive and counts 0, so Anger's 11 positions give no overlap.
        QTest::newRow("passive node")
            << S{{10, 20, 11}, {15, 25, 6}} << 11 << 6 << u"     0    11     0     11   0.0000"_s
            << u"     0    11     0     11   0.0000"_s;
        // No file gets a row: the coefficient of the totals has no value.
        QTest::newRow("neither coded")
            << S{{10, 20, 6}} << 7 << 10 << QString() << u"     0     0     0      0        -"_s;
    }
    void figures()
    {
        QFETCH(Segments, segments);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, annaRow);
        QFETCH(QString, totalRow);
        // A new folder for each row keeps the catalogs of one case from the next.
        const QString folder = writeStudy(m_dir.filePath(u"case%1"_s.arg(++m_projects)));
        // Only anna gets the row's segments, in a text of 100 characters. cara gets a 10-character
        // text with nothing coded.
        QVERIFY(morlatest::writeAll(catalogFileName(folder, u"/t/anna.txt"_s),
                                    catalogBytes(100, segments)));
        QVERIFY(
            morlatest::writeAll(catalogFileName(folder, u"/t/cara.txt"_s), catalogBytes(10, {})));
        ProjectSession s;
        QVERIFY(openStudy(s, folder));
        AnalysisRun run(s);
        const CoincidenceResult r =
            coincidenceLines(run, s.tree.findNodeById(first), s.tree.findNodeById(second));
        QVERIFY(r.ok());
        QCOMPARE(r.lines.contains(row(u"/t/anna.txt"_s, annaRow)), !annaRow.isEmpty());
        // A file where neither node is coded gets no row at all, unlike a passive text, which is
        // reported as sorted out.
        QVERIFY(!r.lines.join(u'\n').contains(u"/t/cara.txt"_s));
        QCOMPARE(r.lines.last(), row(u"All files"_s, totalRow));
    }

    void noFilesNode_givesNoLines()
    {
        ProjectSession s;
        // The tree is parsed from two node lines and has no files node, so there are no texts to
        // count.
        QVERIFY(parseNodeFile(s.tree, "0 0 0 0 0 Bare\r\n5 1 0 0 0 Anger\r\n", u"Bare"_s).ok);
        AnalysisRun run(s);
        const Node *anger = s.tree.findNodeById(5);
        const CoincidenceResult r = coincidenceLines(run, anger, anger);
        QVERIFY(r.ok());
        QVERIFY(r.lines.isEmpty());
    }
};

MORLA_TEST(CoincidenceTest)
#include "tst_coincidence.moc"

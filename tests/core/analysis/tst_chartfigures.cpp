/*
 * Tests three chart analyses of a study: the code relations matrix, code frequencies grouped by a
 * text file variable, and the code line of one text. Each test opens a study written into its own
 * folder of a temporary directory and builds an AnalysisRun on the session. The tests check fixed
 * figures from the study fixture, and check random codings against independent sources: the
 * retrieval chain "a overlap b", the coincidence report and the code table lines. They also cover
 * CSV output, progress and cancel, refused nodes and an unreadable catalog.
 */
#include "core/analysis/analysisrun.h"
#include "core/analysis/chartfixture.h"
#include "core/analysis/codefrequencies.h"
#include "core/analysis/codeline.h"
#include "core/analysis/coderelations.h"
#include "core/analysis/codetable.h"
#include "core/analysis/coincidence.h"
#include "core/catalog/catalog.h"
#include "core/platform/progress.h"
#include "core/project/textfiles.h"
#include "core/retrieval/textblockset.h"
#include "support/core/testregistry.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace analysistest;
using namespace charttest;

namespace {

// Turns nodes into their paths, keeping their order, so that a whole code list can be compared
// with string literals in one QCOMPARE.
QStringList paths(const std::vector<Node *> &nodes)
{
    QStringList out;
    for (const Node *n : nodes)
        out << nodePath(n);
    return out;
}

// Counts the texts a run went through and stops it after a number of them.
class CountingProgress final : public ProgressReporter
{
public:
    // Only the file-level calls are recorded, since the tests count texts; the segment calls are
    // left empty.
    void showProgress(const QString &caption) override { captions << caption; }
    void hideProgress() override { hidden = true; }
    void setFilesMaximum(int maximum) override { this->maximum = maximum; }
    void setFilesPosition(int position) override { positions << position; }
    void setSegmentsMaximum(int) override {}
    void setSegmentsPosition(int) override {}
    void stepSegments() override {}
    void refresh() override { ++refreshes; }

    QStringList captions;
    QList<int> positions;
    // -1 shows that setFilesMaximum was never called.
    int maximum = -1;
    // The tests expect one refresh per text, so this ends equal to the number of texts.
    int refreshes = 0;
    bool hidden = false;
};

} // namespace

// Each slot writes its study into a separate subfolder of m_dir, so the tests never share files.
class CodeRelationsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // The indices of r.cell follow r.codes: 0 Emotions, 1 Anger, 2 Joy, 3 Work, 4 Paid, 5 Unpaid.
    void study_cellsHoldTheRetrievalsAndCoincidenceFigures()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"study"_s))));
        AnalysisRun run(s);
        const CodeRelations r = codeRelations(run, s.tree.topNode());
        QVERIFY2(r.ok(), qPrintable(r.error));
        // The files, the passive node and the Trash are left out.
        QCOMPARE(paths(r.codes), QStringList({u"Study\\Emotions"_s, u"Study\\Emotions\\Anger"_s,
                                              u"Study\\Emotions\\Joy"_s, u"Study\\Work"_s,
                                              u"Study\\Work\\Paid"_s, u"Study\\Work\\Unpaid"_s}));
        // Two texts are counted; bo is passive and is sorted out rather than counted.
        QCOMPARE(r.textsCounted, 2);
        QCOMPARE(r.textsSortedOut, 1);
        // Anger and Joy as the coincidence report has them: olap 6, plus 33; one block.
        const RelationCell &angerJoy = r.cell(1, 2);
        QCOMPARE(angerJoy.blocks, 1);
        QCOMPARE(angerJoy.overlap, 6);
        QCOMPARE(angerJoy.either, 33);
        // The coefficient is overlap over either: 6 / 33 = 0.1818, printed with four decimals.
        QCOMPARE(relationText(angerJoy, RelationMeasure::Coefficient), u"0.1818"_s);
        // Emotions stands for its sub codes: Anger and Joy joined.
        QCOMPARE(r.cell(0, 0).blocks, 3);
        // Anger covers 23 characters and Joy 16, sharing 6, so their union is 23 + 16 - 6 = 33.
        QCOMPARE(r.cell(0, 0).overlap, 23 + 16 - 6);
        // Unpaid is coded in anna only, where it meets Anger at [50,55].
        QCOMPARE(r.cell(5, 1).blocks, 1);
        QCOMPARE(r.cell(5, 1).overlap, 6);
        // Unpaid and Joy never meet, so the Segments text of their cell is "0" rather than empty.
        QCOMPARE(relationText(r.cell(5, 2), RelationMeasure::Segments), u"0"_s);
    }

    // With node 5 as the top, only the codes below it, Anger and Joy, form the rows and columns.
    void csv_headerPathsThenOneRowPerCode()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"csv"_s))));
        AnalysisRun run(s);
        const CodeRelations r = codeRelations(run, s.tree.findNodeById(5));
        QVERIFY(r.ok());
        // The default line end is "\r\n". The Coefficient diagonal is 1.0000 because a code fully
        // overlaps itself.
        QCOMPARE(csvText(relationTable(r, RelationMeasure::Coefficient)),
                 u"code,Study\\Emotions\\Anger,Study\\Emotions\\Joy\r\n"
                 u"Study\\Emotions\\Anger,1.0000,0.1818\r\n"
                 u"Study\\Emotions\\Joy,0.1818,1.0000\r\n"_s);
        // With an explicit "\n" separator, the Characters diagonal holds each code's own length,
        // 23 and 16, and the off-diagonal holds their overlap of 6.
        QCOMPARE(csvText(relationTable(r, RelationMeasure::Characters), u"\n"_s),
                 u"code,Study\\Emotions\\Anger,Study\\Emotions\\Joy\n"
                 u"Study\\Emotions\\Anger,23,6\nStudy\\Emotions\\Joy,6,16\n"_s);
    }

    void csv_quotesFieldsThatNeedIt()
    {
        // A header row, then one data row. Fields with a comma, a quote or a line break are put in
        // quotes, and inner quotes are doubled.
        const FigureTable t{{u"code"_s, u"a,b"_s}, {{u"say \"hi\""_s, u"line\nbreak"_s}}};
        QCOMPARE(csvText(t), u"code,\"a,b\"\r\n\"say \"\"hi\"\"\",\"line\nbreak\"\r\n"_s);
    }

    // The matrix's figures against the retrieval "row overlap column" and the coincidence
    // report of the same two codes, pair by pair, over random codings.
    void randomCodings_equalRetrievalAndCoincidenceReport_data()
    {
        // Each seed makes writeRand produce a different random study, so each row checks different
        // codings.
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void randomCodings_equalRetrievalAndCoincidenceReport()
    {
        QFETCH(quint32, seed);
        ProjectSession s;
        QVERIFY(openStudy(s, writeRand(m_dir.filePath(u"rand%1"_s.arg(seed)), seed)));
        AnalysisRun run(s);
        const CodeRelations r = codeRelations(run, s.tree.topNode());
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(paths(r.codes),
                 QStringList({u"Rand\\A"_s, u"Rand\\A\\A1"_s, u"Rand\\A\\A1\\A1a"_s,
                              u"Rand\\A\\A2"_s, u"Rand\\B"_s, u"Rand\\C"_s, u"Rand\\C\\C1"_s}));

        // The catalogs of the texts that are not sorted out.
        std::vector<std::unique_ptr<Catalog>> catalogs;
        // Passive texts are skipped, matching the texts the run sorts out; the number of catalogs
        // opened must equal textsCounted.
        for (Node *f : textFileNodes(s.tree)) {
            if (f->state() & nsPassive)
                continue;
            QString error;
            catalogs.push_back(run.openCatalog(f, &error));
            QVERIFY2(catalogs.back(), qPrintable(error));
        }
        QCOMPARE(r.textsCounted, int(catalogs.size()));

        // The codings are not so sparse that the comparison proves nothing.
        int meeting = 0;
        // Only pairs above the diagonal are counted, and a pair where j is a direct child of i is
        // left out, because a parent stands for its sub codes and always meets them.
        for (int i = 0; i < r.size(); ++i) {
            for (int j = i + 1; j < r.size(); ++j)
                meeting +=
                    r.cell(i, j).blocks > 0 && r.codes[size_t(j)]->parent() != r.codes[size_t(i)];
        }
        QVERIFY(meeting >= 2);

        // The last line of the coincidence report sums all files. Capture 3 is the overlap, 4 is
        // either, and 5 is the coefficient or "-".
        static const QRegularExpression allFiles(
            uR"(^All files\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\S+)$)"_s);
        for (int i = 0; i < r.size(); ++i) {
            for (int j = 0; j < r.size(); ++j) {
                Node *a = r.codes[size_t(i)];
                Node *b = r.codes[size_t(j)];
                // The retrieval "a overlap b" is run for every ordered pair, the diagonal
                // included. Its block count and total length, summed over the catalogs, must equal
                // the cell.
                const ChainUnit chain[] = {{a, false, opOverlap}, {b, false, opEnd}};
                qint64 blocks = 0;
                qint64 length = 0;
                for (const auto &cat : catalogs) {
                    const TextBlockSet set = chainBlocks(*cat, chain);
                    blocks += set.count();
                    length += totalLength(set);
                }
                const RelationCell &cell = r.cell(i, j);
                // Names the pair in the failure message, so a mismatch shows which codes disagree.
                const QByteArray where = (nodePath(a) + u" / "_s + nodePath(b)).toUtf8();
                QVERIFY2(cell.blocks == blocks, where.constData());
                QVERIFY2(cell.overlap == length, where.constData());

                const CoincidenceResult report = coincidenceLines(run, a, b);
                QVERIFY(report.ok());
                const QRegularExpressionMatch m = allFiles.match(report.lines.last());
                QVERIFY2(m.hasMatch(), qPrintable(report.lines.last()));
                QVERIFY2(cell.overlap == m.captured(3).toLongLong(), where.constData());
                QVERIFY2(cell.either == m.captured(4).toLongLong(), where.constData());
                // Where the report prints "-", relationText is expected to give "n/a".
                const QString cc = m.captured(5) == u"-"_s ? u"n/a"_s : m.captured(5);
                QCOMPARE(relationText(cell, RelationMeasure::Coefficient), cc);
            }
        }
    }

    // Seed 7 gives kTexts texts, and the progress figures are checked against that number.
    void progress_showsEachTextAndCancelStops()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeRand(m_dir.filePath(u"progress"_s), 7)));
        AnalysisRun run(s);
        CountingProgress progress;
        const CodeRelations whole = codeRelations(run, s.tree.topNode(), &progress);
        QVERIFY(whole.ok());
        // The maximum, the last position and the refresh count all equal the number of texts, so
        // each text was reported once.
        QCOMPARE(progress.maximum, kTexts);
        QCOMPARE(progress.positions.last(), kTexts);
        QCOMPARE(progress.refreshes, kTexts);
        QVERIFY(progress.hidden);

        int asked = 0;
        CountingProgress stopped;
        const CodeRelations r =
            codeRelations(run, s.tree.topNode(), &stopped, [&] { return ++asked == 2; });
        QVERIFY(r.canceled);
        QVERIFY(!r.ok());
        QCOMPARE(asked, 2);
        QVERIFY(r.cells.empty());
        QVERIFY(stopped.hidden);
    }

    // Node ids in the study fixture: 2 is a text file, 1 the files node, 6 a leaf code, 11 the
    // passive node and 12 the Trash. The last three are refused for the same reason.
    void refusals_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("text file") << 2 << u"is a text file"_s;
        QTest::newRow("files node") << 1 << u"holds the text files"_s;
        QTest::newRow("leaf") << 6 << u"has no codes below it"_s;
        QTest::newRow("passive") << 11 << u"has no codes below it"_s;
        QTest::newRow("Trash") << 12 << u"has no codes below it"_s;
    }
    void refusals()
    {
        QFETCH(int, id);
        QFETCH(QString, message);
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"refuse%1"_s.arg(id)))));
        AnalysisRun run(s);
        const CodeRelations r = codeRelations(run, s.tree.findNodeById(id));
        QVERIFY(!r.ok());
        // Only a part of the message is checked, so the wording around it can change.
        QVERIFY2(r.error.contains(message), qPrintable(r.error));
    }

    void unreadableCatalog_failsNamingIt()
    {
        const QString folder = writeStudy(m_dir.filePath(u"broken"_s));
        // cara's catalog is overwritten with bytes that are not a catalog; the error must name the
        // .cat file, and no cells are left.
        QVERIFY(morlatest::writeAll(catalogFileName(folder, u"/t/cara.txt"_s), "garbage\r\n"));
        ProjectSession s;
        QVERIFY(openStudy(s, folder));
        AnalysisRun run(s);
        const CodeRelations r = codeRelations(run, s.tree.topNode());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(u".cat"_s), qPrintable(r.error));
        QVERIFY(r.cells.empty());
    }
};

// The frequencies are checked against fixed figures of the study and against the code table of the
// files node.
class CodeFrequenciesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The code table's counts of the files node: per sequence number, per node id, N and L.
    static QHash<qint64, QHash<qint32, std::pair<qint64, qint64>>>
    codeTableCounts(const QStringList &lines)
    {
        QHash<qint64, QHash<qint32, std::pair<qint64, qint64>>> counts;
        static const QRegularExpression id(uR"((\d+) N)"_s);
        // The table can come in several column blocks, so every header is visited and their counts
        // merge into one hash.
        for (qsizetype at = lines.indexOf(u" File \\ Node ID's"_s); at >= 0;
             at = lines.indexOf(u" File \\ Node ID's"_s, at + 1)) {
            QList<qint32> ids;
            for (auto it = id.globalMatch(lines[at + 1]); it.hasNext();)
                ids << it.next().captured(1).toInt();
            // Splitting on spaces with empty parts skipped copes with the column padding.
            for (qsizetype k = at + 3; k < lines.size() && !lines[k].isEmpty(); ++k) {
                const QStringList f = lines[k].split(u' ', Qt::SkipEmptyParts);
                for (qsizetype c = 0; c < ids.size(); ++c)
                    counts[f[0].toLongLong()][ids[c]] = {f[1 + 2 * c].toLongLong(),
                                                         f[2 + 2 * c].toLongLong()};
            }
        }
        return counts;
    }

private Q_SLOTS:
    void study_groupsByValueWithNoValueLast()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"study"_s))));
        AnalysisRun run(s);
        // The variables are listed as the table holds them. Asking for "GROUP" still finds
        // "group", and f.variable keeps the table's spelling.
        QCOMPARE(fileVariables(run), QStringList({u"group"_s, u"age"_s}));
        const CodeFrequencies f = codeFrequencies(run, s.tree.topNode(), u"GROUP"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        QCOMPARE(f.variable, u"group"_s);
        // bo (B) is sorted out; cara has no group.
        QCOMPARE(f.groups, QStringList({u"A"_s, noValueText()}));
        // The no-value group comes last, and each group has one counted text.
        QCOMPARE(f.groupTexts, std::vector<int>({1, 1}));
        QCOMPARE(f.textsSortedOut, 1);
        QCOMPARE(csvText(frequencyTable(f, FrequencyMeasure::Segments, false), u"\n"_s),
                 u"code,A,(no value)\n"
                 u"Study\\Emotions,0,0\n"
                 u"Study\\Emotions\\Anger,2,1\n"
                 u"Study\\Emotions\\Joy,1,0\n"
                 u"Study\\Work,0,0\n"
                 u"Study\\Work\\Paid,1,1\n"
                 u"Study\\Work\\Unpaid,1,0\n"_s);
        // Per cent of the column: anna has 5 segments of these codes, cara 2.
        QCOMPARE(frequencyTable(f, FrequencyMeasure::Segments, true).rows[1],
                 QStringList({u"Study\\Emotions\\Anger"_s, u"40.0"_s, u"50.0"_s}));
        // Texts: per cent of the group's texts.
        QCOMPARE(frequencyTable(f, FrequencyMeasure::Texts, true).rows[2],
                 QStringList({u"Study\\Emotions\\Joy"_s, u"100.0"_s, u"0.0"_s}));
        // Anger in anna covers [10,20] and [50,55]: 11 + 6 = 17 characters; cara's 6 are in the
        // no-value group.
        QCOMPARE(frequencyTable(f, FrequencyMeasure::Characters, false).rows[1],
                 QStringList({u"Study\\Emotions\\Anger"_s, u"17"_s, u"6"_s}));
    }

    void numberVariable_groupsInNumericOrder()
    {
        const QString folder = writeStudy(m_dir.filePath(u"numbers"_s));
        ProjectSession s;
        QVERIFY(openStudy(s, folder));
        VariableTable *files = variableTable(s.tree.filesNode());
        // Gives row 2 an age of 9, and clearing the state of node 3 brings bo back, so three texts
        // each have an age.
        QVERIFY(files->dbf().updateRow(2, {{u"age"_s, 9}}));
        s.tree.setState(s.tree.findNodeById(3), 0); // bo counted again
        AnalysisRun run(s);
        const CodeFrequencies f = codeFrequencies(run, s.tree.findNodeById(5), u"age"_s);
        QVERIFY2(f.ok(), qPrintable(f.error));
        // The groups are in numeric order: as strings, "9" would sort after "51".
        QCOMPARE(f.groups, QStringList({u"9"_s, u"34"_s, u"51"_s}));
    }

    // The frequencies against the code table of the files node, over random codings: each
    // group's figures are the code table's N and L summed over the group's texts.
    void randomCodings_equalCodeTableCounts_data()
    {
        // Four seeds group by the variable role and one by age, so both kinds of variable meet
        // random data.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("variable");
        for (quint32 seed : {11u, 12u, 13u, 14u})
            QTest::addRow("seed %u role", seed) << seed << u"role"_s;
        QTest::addRow("seed 15 age") << 15u << u"age"_s;
    }
    void randomCodings_equalCodeTableCounts()
    {
        QFETCH(quint32, seed);
        QFETCH(QString, variable);
        ProjectSession s;
        QVERIFY(openStudy(s, writeRand(m_dir.filePath(u"rand%1"_s.arg(seed)), seed)));
        AnalysisRun run(s);
        const CodeFrequencies f = codeFrequencies(run, s.tree.topNode(), variable);
        QVERIFY2(f.ok(), qPrintable(f.error));
        // A null QDateTime is passed to the code table call.
        const CodeTableResult table = codeTableLines(run, s.tree.filesNode(), QDateTime());
        QVERIFY(table.ok());
        const auto counts = codeTableCounts(table.lines);

        const DbfTable &dbf = variableTable(s.tree.filesNode())->dbf();
        std::vector<FrequencyCell> expected(f.cells.size());
        std::vector<int> texts(size_t(f.groups.size()));
        const QList<Node *> files = textFileNodes(s.tree);
        for (int row = 0; row < int(files.size()); ++row) {
            // SeqNum ties each dbf row to the code table's sequence number. The table must hold
            // exactly the texts that are not passive.
            const qint64 seq = dbf.value(row, u"SeqNum"_s).toLongLong();
            QCOMPARE(counts.contains(seq), !(files[row]->state() & nsPassive));
            if (!counts.contains(seq))
                continue;
            const QVariant v = dbf.value(row, variable);
            // A null or blank value falls into the no-value group; other values are trimmed before
            // matching a group name.
            const QString value = v.isNull() || v.toString().trimmed().isEmpty()
                                      ? noValueText()
                                      : v.toString().trimmed();
            const int g = int(f.groups.indexOf(value));
            QVERIFY2(g >= 0, qPrintable(value));
            ++texts[size_t(g)];
            for (int c = 0; c < int(f.codes.size()); ++c) {
                const auto nl = counts[seq].value(f.codes[size_t(c)]->data.id);
                // The cells are laid out code by code: cell (c, g) is at c times the number of
                // groups plus g.
                FrequencyCell &e = expected[size_t(c) * f.groups.size() + size_t(g)];
                e.segments += nl.first;
                e.characters += nl.second;
                // A text counts once for a code if it has at least one segment of it.
                e.texts += nl.first > 0;
            }
        }
        QCOMPARE(f.groupTexts, texts);
        for (size_t k = 0; k < expected.size(); ++k) {
            QCOMPARE(f.cells[k].segments, expected[k].segments);
            QCOMPARE(f.cells[k].characters, expected[k].characters);
            QCOMPARE(f.cells[k].texts, expected[k].texts);
        }
    }

    void unknownVariable_namesTheVariablesThereAre()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"unknown"_s))));
        AnalysisRun run(s);
        // Role is not a variable of this study, and SeqNum is not offered as one. The error lists
        // the variables there are.
        for (const QString &name : {u"Role"_s, u"SeqNum"_s}) {
            const CodeFrequencies f = codeFrequencies(run, s.tree.topNode(), name);
            QVERIFY(!f.ok());
            QCOMPARE(f.error, u"The text files have no variable \""_s + name +
                                  u"\"; their variables are group, age"_s);
        }
    }
};

// The code line of one text holds its coded codes as strips, plus the spans where several codes
// meet.
class CodeLineTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void study_stripPerCodedCodeWithOverlaps()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"study"_s))));
        AnalysisRun run(s);
        // Node 2 is the text anna.
        const CodeLine line = codeLine(run, s.tree.findNodeById(2));
        QVERIFY2(line.ok(), qPrintable(line.error));
        QCOMPARE(line.begin, 0);
        QCOMPARE(line.end, 100);
        // anna: Paid [0,40], Anger [10,20] [50,55], Quiet (passive) [12,18], Joy [15,30],
        // Unpaid [50,60]: the strips in tree order, the passive code left out.
        QStringList names;
        for (const CodeLineStrip &strip : line.strips)
            names << strip.code->name();
        // Paid is coded first but comes after Joy, because the strips follow tree order.
        QCOMPARE(names, QStringList({u"Anger"_s, u"Joy"_s, u"Paid"_s, u"Unpaid"_s}));
        QCOMPARE(line.strips[0].segments, 2);
        QCOMPARE(line.strips[0].spans.size(), size_t(2));
        QCOMPARE(line.strips[0].spans[1].start, 50);
        QCOMPARE(line.strips[0].spans[1].end, 55);
        // Where codes meet: Paid with Anger [10,14], with Anger and Joy [15,20], with Joy
        // [21,30]; Anger with Unpaid [50,55].
        QList<std::array<int, 3>> overlaps;
        for (const CodeLineOverlap &o : line.overlaps)
            overlaps << std::array<int, 3>{o.span.start, o.span.end, o.codes};
        // Each overlap is a span and the number of codes on it; Quiet, being passive, raises no
        // count within [12,18].
        QCOMPARE(overlaps,
                 (QList<std::array<int, 3>>{{10, 14, 2}, {15, 20, 3}, {21, 30, 2}, {50, 55, 2}}));
        // mostCodes is the largest count of codes on any overlap, here 3 on [15,20].
        QCOMPARE(line.mostCodes, 3);
        // The characters include both ends: 10 to 20 gives 11.
        QCOMPARE(csvText(codeLineTable(line), u"\n"_s),
                 u"code,start,end,characters\n"
                 u"Study\\Emotions\\Anger,10,20,11\nStudy\\Emotions\\Anger,50,55,6\n"
                 u"Study\\Emotions\\Joy,15,30,16\nStudy\\Work\\Paid,0,40,41\n"
                 u"Study\\Work\\Unpaid,50,60,11\n"_s);
    }

    void sameCodeTwice_joinsIntoOneStretch()
    {
        const QString folder = writeStudy(m_dir.filePath(u"twice"_s));
        // cara's catalog is replaced with two overlapping codings of one code.
        QVERIFY(morlatest::writeAll(catalogFileName(folder, u"/t/cara.txt"_s),
                                    catalogBytes(10, {{0, 5, 6}, {3, 8, 6}})));
        ProjectSession s;
        QVERIFY(openStudy(s, folder));
        AnalysisRun run(s);
        const CodeLine line = codeLine(run, s.tree.findNodeById(4));
        QVERIFY(line.ok());
        // One strip with two segments but a single span ending at 8, because overlapping codings
        // of the same code join.
        QCOMPARE(line.strips.size(), size_t(1));
        QCOMPARE(line.strips[0].segments, 2);
        QCOMPARE(line.strips[0].spans.size(), size_t(1));
        QCOMPARE(line.strips[0].spans[0].end, 8);
        QVERIFY(line.overlaps.empty()); // one code does not overlap itself
    }

    void notAText_isRefused()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"code"_s))));
        AnalysisRun run(s);
        // Node 6 is a code, not a text, and a null node is refused as well.
        QVERIFY(!codeLine(run, s.tree.findNodeById(6)).ok());
        QVERIFY(!codeLine(run, nullptr).ok());
    }
};

// Each test class is registered with the shared test registry.
MORLA_TEST(CodeRelationsTest)
MORLA_TEST(CodeFrequenciesTest)
MORLA_TEST(CodeLineTest)
#include "tst_chartfigures.moc"

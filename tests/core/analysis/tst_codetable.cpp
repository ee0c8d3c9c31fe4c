/*
 * Checks the code-table report that codeTableLines builds for a node of a freshly written study,
 * comparing its text lines exactly. Each test opens its own study folder, then optionally changes
 * node states or names or adds variables, and then reads the report through the table helper. The
 * block helper cuts one blank-line-delimited section out of the report, so a check does not depend
 * on where that section starts. The tests cover a files node, a values node, the top node, a
 * refused node and an unreadable catalog, along with passive texts and values, name cutting and
 * the split of variable columns into groups.
 */
#include "core/analysis/analysisfixture.h"
#include "core/analysis/analysisrun.h"
#include "core/analysis/codetable.h"
#include "core/variables/valuetables.h"
#include "support/core/testregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace analysistest;

// Each slot opens a study in its own subfolder of m_dir, so no test sees files written by another.
class CodeTableTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A fixed time makes the report's heading line predictable: it appears there as "Thu Mar 05
    // 09:08:07 2026".
    const QDateTime m_when{QDate(2026, 3, 5), QTime(9, 8, 7)};

    // The table for node id in a freshly opened Study; notices are logged, and the chain the
    // run leaves for a following retrieval goes to *left.
    CodeTableResult table(ProjectSession &s, qint32 id, QStringList *notices = nullptr,
                          RetrievalChain *left = nullptr)
    {
        AnalysisRun run(s);
        // The lambda captures the pointer itself, so with no list given, every notice is dropped.
        run.notice = [notices](const QString &text, const QString &caption) {
            if (notices)
                *notices << caption + u": "_s + text;
        };
        // The run is made fresh here, so any state it holds, such as overlapChain, comes from this
        // one report alone.
        CodeTableResult r = codeTableLines(run, s.tree.findNodeById(id), m_when);
        // The chain is copied out only when asked for, because run goes out of scope on return.
        if (left)
            *left = run.overlapChain;
        return r;
    }

    // The lines from the one that equals first up to (not including) the next empty line.
    static QStringList block(const QStringList &lines, const QString &first, int skip = 0)
    {
        // Each pass searches after the previous hit, so skip = 1 finds the second occurrence of
        // first. A miss gives -1, and the next pass then searches again from 0.
        qsizetype at = -1;
        for (int k = 0; k <= skip; ++k)
            at = lines.indexOf(first, at + 1);
        // An absent heading yields an empty list, so the QCOMPARE that follows fails on content
        // instead of indexing out of range.
        if (at < 0)
            return {};
        QStringList out;
        // The heading line is included, and the loop also stops at the end of the list when no
        // blank line follows.
        for (qsizetype i = at; i < lines.size() && !lines[i].isEmpty(); ++i)
            out << lines[i];
        return out;
    }

private Q_SLOTS:
    void filesNode_listsVariablesAndCountsSegmentsPerFile()
    {
        // Node 1 is the files node of the written study: its variable rows are the texts, and its
        // count columns are the node ids.
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"files"_s))));
        const CodeTableResult r = table(s, 1);
        QVERIFY2(r.ok(), qPrintable(r.error + r.refusal));
        const QStringList &l = r.lines;
        // The heading carries its own trailing newline inside the first line, rather than as a
        // separate empty entry.
        QCOMPARE(l.first(), u"Analysis of files at Thu Mar 05 09:08:07 2026\n"_s);

        // The variables: the passive text is marked, names are file names.
        QCOMPARE(l.mid(1, 7),
                 QStringList({
                     u"Node                      Variables"_s,
                     u" Name                     SeqNum     NumCod      group        age"_s,
                     QString(),
                     u"   anna.txt                    1          0          A         34"_s,
                     u" \u00F8 bo.txt                      2          0          B         51"_s,
                     u"   cara.txt                    3          0                     0"_s,
                     QString(),
                 }));

        // The node list, then two groups of six: the passive text has no row, and the table
        // moves past it (cara keeps its sequence number 3).
        QCOMPARE(block(l, u" Node   Node"_s), QStringList({
                                                  u" Node   Node"_s,
                                                  u"   Id   Name"_s,
                                                  u"    0   Study"_s,
                                                  u"    5   Study\\Emotions"_s,
                                                  u"    6   Study\\Emotions\\Anger"_s,
                                                  u"    7   Study\\Emotions\\Joy"_s,
                                                  u"    8   Study\\Work"_s,
                                                  u"    9   Study\\Work\\Paid"_s,
                                                  u"   10   Study\\Work\\Unpaid"_s,
                                                  u"   11   Study\\Quiet"_s,
                                              }));
        // Only the heading and the column line form this block, because a blank line separates
        // them from the figures.
        QCOMPARE(
            block(l, u" File \\ Node ID's"_s),
            QStringList({
                u" File \\ Node ID's"_s,
                u" seq    0 N   0 L    5 N   5 L    6 N   6 L    7 N   7 L    8 N   8 L    9 N   9 L"_s,
            }));
        // The first figure row sits three lines after the heading (heading, column line, blank).
        // Each group ends with two blank lines.
        const qsizetype g1 = l.indexOf(u" File \\ Node ID's"_s);
        QCOMPARE(
            l.mid(g1 + 3, 4),
            QStringList({
                u"   1      1   101      0     0      2    17      1    16      0     0      1    41 "_s,
                u"   3      1    11      0     0      1     6      0     0      0     0      1     6 "_s,
                QString(),
                QString(),
            }));
        // The second group is found by searching past the first heading. Its rows start at g2 + 3,
        // just as in the first group.
        const qsizetype g2 = l.indexOf(u" File \\ Node ID's"_s, g1 + 1);
        QCOMPARE(l.mid(g2 + 1, 5), QStringList({
                                       u" seq   10 N  10 L   11 N  11 L"_s,
                                       QString(),
                                       u"   1      1    11      1     7 "_s,
                                       u"   3      0     0      0     0 "_s,
                                       QString(),
                                   }));
        // The legend closes the report and is followed by two blank lines.
        QCOMPARE(l.mid(l.size() - 3),
                 QStringList({u"N : number of occurrences, L : number of characters"_s, QString(),
                              QString()}));
        // Counting leaves no text of its own behind in the session.
        QCOMPARE(s.currentFileNode, nullptr);
    }

    // Node 8 (Work) is a values node: its rows are its values Paid and Unpaid, and each of its
    // count blocks crosses one value with every file.
    void valuesNode_countsOverlapsPerValueAndFile()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"values"_s))));
        RetrievalChain left;
        // The chain is requested here so that the overlap state the run leaves behind can be
        // checked at the end.
        const CodeTableResult r = table(s, 8, nullptr, &left);
        QVERIFY2(r.ok(), qPrintable(r.error + r.refusal));
        const QStringList &l = r.lines;
        QCOMPARE(l.mid(1, 6),
                 QStringList({
                     u"Node                      Variables"_s,
                     u" Name                     SeqNum     NumCod       kind       rate"_s,
                     QString(),
                     u"   Paid                        1          0       cash         10"_s,
                     u"   Unpaid                      2          0       none          0"_s,
                     QString(),
                 }));
        // The node list names only nodes outside Work's own subtree (5, 6, 7, 11), since nodes 8
        // to 10 are the values being counted.
        QCOMPARE(block(l, u"Nodes"_s), QStringList({
                                           u"Nodes"_s,
                                           u"    Node ID    Node text"_s,
                                           u"       5       Emotions"_s,
                                           u"       6       Anger"_s,
                                           u"       7       Joy"_s,
                                           u"      11       Quiet"_s,
                                       }));
        // Overlap blocks and their characters (end - start); the passive node overlaps nothing
        // and the passive text has no row.
        QCOMPARE(
            block(l,
                  u" Work       file ID       5 N   5 L    6 N   6 L    7 N   7 L   11 N  11 L"_s),
            QStringList({
                u" Work       file ID       5 N   5 L    6 N   6 L    7 N   7 L   11 N  11 L"_s,
                u" Paid       anna.txt        1    20      1    10      1    15      0     0 "_s,
                u" Paid       cara.txt        1     2      1     2      0     0      0     0 "_s,
                u" Paid        file sum       2    22      2    12      1    15      0     0 "_s,
            }));
        // The Unpaid block is found by its first row's exact text, since its position depends on
        // the length of the blocks before it.
        const qsizetype unpaid = l.indexOf(
            u" Unpaid     anna.txt        1     5      1     5      0     0      0     0 "_s);
        // This guards the mid() below: the index must be valid, not the -1 of a miss.
        QVERIFY(unpaid > 0);
        QCOMPARE(
            l.mid(unpaid + 1, 5),
            QStringList(
                {u" Unpaid     cara.txt        0     0      0     0      0     0      0     0 "_s,
                 u" Unpaid      file sum       1     5      1     5      0     0      0     0 "_s,
                 QString(), QString(), QString()}));
        // The last two-node chain stays for a following retrieval.
        QCOMPARE(left.count(), 2);
        // The chain holds the last pair counted, value 10 joined to node 11 by the overlap
        // operation.
        QCOMPARE(left.units()[0].node->data.id, 10);
        QCOMPARE(left.units()[0].op, qint16(opOverlap));
        QCOMPARE(left.units()[1].node->data.id, 11);
    }

    void valuesNode_passiveValueHasNoRows()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"passivevalue"_s))));
        // Making value 9 (Paid) passive should mark its variable row and drop its count rows,
        // while Unpaid keeps both.
        s.tree.setState(s.tree.findNodeById(9), nsPassive);
        // Names longer than twenty (variables) or ten characters (counts) are cut.
        s.tree.setName(s.tree.findNodeById(10), u"Unpaid and voluntary work"_s);
        const CodeTableResult r = table(s, 8);
        QVERIFY(r.ok());
        // The leading marker character flags a passive row, just as it flags the passive text on
        // the files node.
        QVERIFY(r.lines.contains(
            u" \u00F8 Paid                        1          0       cash         10"_s));
        QVERIFY(r.lines.contains(
            u"   Unpaid and volunta          2          0       none          0"_s));
        // This joined-text check finds nothing because no count row starts with Paid.
        QVERIFY(!r.lines.join(u'\n').contains(u" Paid       anna.txt"_s));
        // In the count rows the long name is cut to its first ten characters, "Unpaid and".
        QVERIFY(r.lines.contains(
            u" Unpaid and anna.txt        1     5      1     5      0     0      0     0 "_s));
    }

    // Only the files node's rows are paths, shown by their file names: a value named with a
    // slash or backslash is shown as it stands.
    void valuesNode_namesWithSlashesShownWhole()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"slashes"_s))));
        // One value gets a slash and the other a backslash. If these names were treated as paths,
        // only part of each would remain.
        s.tree.setName(s.tree.findNodeById(9), u"18/25"_s);
        s.tree.setName(s.tree.findNodeById(10), u"a\\b"_s);
        const CodeTableResult r = table(s, 8);
        QVERIFY2(r.ok(), qPrintable(r.error + r.refusal));
        // On failure the whole report is printed, so the layout can be read directly.
        QVERIFY2(r.lines.contains(
                     u"   18/25                       1          0       cash         10"_s),
                 qPrintable(r.lines.join(u'\n')));
        QVERIFY(r.lines.contains(
            u"   a\\b                         2          0       none          0"_s));
    }

    // Each row gives the total number of user variables and the number of columns expected in each
    // printed group. With SeqNum and NumCod that makes n + 2 columns, for example 5 → 7 → {6, 1}.
    void variableGroups_sixColumnsAGroup_data()
    {
        QTest::addColumn<int>("userVariables");
        QTest::addColumn<QList<int>>("columnsPerGroup");
        // SeqNum and NumCod come before the user's variables.
        QTest::newRow("six columns") << 4 << QList<int>{6};
        // Seven columns overflow a group of six, leaving one column in a second group.
        QTest::newRow("seven columns") << 5 << QList<int>{6, 1};
        // Thirteen columns give two full groups and one left over.
        QTest::newRow("thirteen columns") << 11 << QList<int>{6, 6, 1};
    }
    // The values table of node 8 starts with two user variables (kind and rate), so only the
    // remaining ones are added here.
    void variableGroups_sixColumnsAGroup()
    {
        QFETCH(int, userVariables);
        QFETCH(QList<int>, columnsPerGroup);
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"groups%1"_s.arg(userVariables)))));
        QStringList names, sizes;
        // Starting at 2 skips the two variables that already exist: 4 requested gives no new ones,
        // and 11 gives nine new ones (var2 to var10).
        for (int k = 2; k < userVariables; ++k) {
            names << u"var%1"_s.arg(k);
            sizes << u"0"_s;
        }
        QString error;
        // Each new variable is given the size "0". The folder is passed so that the table's files
        // can be written.
        QVERIFY2(addVariables(*variableTable(s.tree.findNodeById(8)), names, sizes, s.projectFolder,
                              &error),
                 qPrintable(error));
        const CodeTableResult r = table(s, 8);
        QVERIFY(r.ok());
        QList<int> groups;
        for (qsizetype i = 0; i < r.lines.size(); ++i) {
            // Each group starts with this heading line, and its next line is the column header: 21
            // characters for the name, then 11 for each column. A header 21 + 11·n characters long
            // therefore counts n columns.
            if (r.lines[i] == u"Node                      Variables"_s)
                groups << int((r.lines[i + 1].size() - 21) / 11);
        }
        QCOMPARE(groups, columnsPerGroup);
    }

    void topNode_listsChildrenUpToTheTrash()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"top"_s))));
        QString error;
        // A value table is first created on the top node, since the report needs one there. The
        // new table has no user variables.
        QVERIFY2(createValueTable(s.tree, s.tree.topNode(), s.projectFolder, &error),
                 qPrintable(error));
        QStringList notices;
        const CodeTableResult r = table(s, 0, &notices);
        QVERIFY(r.ok());
        // Exactly one notice is expected. Its caption and text, joined by ": ", give the line
        // compared here.
        QCOMPARE(notices, QStringList({u"Now: Trash"_s}));
        // Dropping the heading leaves only the column header, which has SeqNum and NumCod but no
        // user columns.
        QCOMPARE(block(r.lines, u"Node                      Variables"_s).mid(1),
                 QStringList({
                     u" Name                     SeqNum     NumCod"_s,
                 }));
        QCOMPARE(r.lines.mid(4, 5), QStringList({
                                        u"   files                       1          0"_s,
                                        u"   Emotions                    2          0"_s,
                                        u"   Work                        3          0"_s,
                                        u" \u00F8 Quiet                       4          0"_s,
                                        QString(),
                                    }));
    }

    void notAValuesNode_isRefused()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"refused"_s))));
        // Node 5 (Emotions) carries no values table, so the report is refused with a message
        // naming it, and no lines are produced.
        const CodeTableResult r = table(s, 5);
        QCOMPARE(r.refusal, u"No analyse based on Emotions"_s);
        QVERIFY(r.lines.isEmpty());
    }

    void unreadableCatalog_failsNamingIt()
    {
        ProjectSession s;
        const QString folder = writeStudy(m_dir.filePath(u"unreadable"_s));
        // The catalog of cara is overwritten with text that cannot be parsed, before the study is
        // opened.
        QVERIFY(morlatest::writeAll(catalogFileName(folder, u"/t/cara.txt"_s), "garbage\r\n"));
        QVERIFY(openStudy(s, folder));
        const CodeTableResult r = table(s, 1);
        QVERIFY(!r.ok());
        // The error must name the catalog, in the form of the name that the catalog file uses.
        QVERIFY2(r.error.contains(u"cara_txt"_s), qPrintable(r.error));
        QVERIFY(r.lines.isEmpty());
    }
};

MORLA_TEST(CodeTableTest)
#include "tst_codetable.moc"

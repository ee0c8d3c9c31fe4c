/*
 * Checks text-tree printing. printedNodeLines turns a node and its subtree into lines of a
 * right-aligned identifier followed by branch drawing, and printedTreeLines frames the top node's
 * lines with a header carrying a given time. The expected lines spell out the layout: six
 * characters of identifier, two blanks, a three-character cell per level above the node, then the
 * branch and the name.
 */
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/nodes/treeprinter.h"
#include "support/core/testregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTreePrinter final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printedLines_data()
    {
        // In the full tree, '--- marks a last child, |--- a child with later siblings and |-/- the
        // passive Emotions. Work's 12345 shows that the left column is the identifier, not the
        // row.
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("lines");
        // Alpha: files (one text), Emotions (passive: Anger, Joy (Deep)), Work (12345: Pay)
        QTest::newRow("total tree")
            << 0 << QStringList{u"     0  Alpha"_s,           u"     1  |---files"_s,
                                u"     2  |  '---/t/a.rtf"_s, u"     3  |-/-Emotions"_s,
                                u"     4  |  |---Anger"_s,    u"     5  |  '---Joy"_s,
                                u"     6  |     '---Deep"_s,  u"  12345  '---Work"_s,
                                u"     8     '---Pay"_s};
        // A node without children prints just itself, with no branch drawing.
        QTest::newRow("from a node without children") << 4 << QStringList{u"     4  Anger"_s};
        // Joy's siblings and ancestors are not printed, yet Deep keeps its indentation from the
        // full tree, with blanks where the level-1 bar was.
        QTest::newRow("from the last child: its subtree only")
            << 5 << QStringList{u"     5  Joy"_s, u"     6        '---Deep"_s};
        QTest::newRow("from a passive level-1 node")
            << 3
            // the cells of the levels above the printed subtree are blank
            << QStringList{u"     3  Emotions"_s, u"     4     |---Anger"_s,
                           u"     5     '---Joy"_s, u"     6        '---Deep"_s};
    }
    void printedLines()
    {
        QFETCH(int, start);
        QFETCH(QStringList, lines);
        NodeTree tree;
        QVERIFY(parseNodeFile(tree,
                              "0 0 0 0 0 Alpha\r\n1 1 0 0 8 files\r\n2 2 0 0 0 /t/a.rtf\r\n"
                              "3 1 0 0 1 Emotions\r\n4 2 0 0 0 Anger\r\n5 2 0 0 0 Joy\r\n"
                              "6 3 0 0 0 Deep\r\n12345 1 0 0 0 Work\r\n8 2 0 0 0 Pay\r\n",
                              u"p.nod"_s)
                    .ok);
        QCOMPARE(printedNodeLines(tree.findNodeById(start)), lines);
    }

    void header_andClosingLines()
    {
        NodeTree tree;
        // A single-node tree shows the framing plainly: a blank line, the header with the given
        // time, a blank line, two column-head lines, the tree, then two blank lines.
        QVERIFY(parseNodeFile(tree, "0 0 0 0 0 A\r\n", u"p.nod"_s).ok);
        const QStringList lines =
            printedTreeLines(tree.topNode(), QDateTime(QDate(2009, 2, 28), QTime(10, 12, 13)));
        QCOMPARE(lines, (QStringList{QString(), u"Node tree printed  Sat Feb 28 10:12:13 2009"_s,
                                     QString(), u"  Node    Node"_s, u"    id    name"_s,
                                     u"     0  A"_s, QString(), QString()}));
    }

    // A deep tree prints in lines of bounded length: the columns of the levels far above a
    // node are said in a count instead of drawn.
    void deepTree_linesStayShort()
    {
        // Line k gives identifier k + 1 at level k, so each node is the only child of the one
        // before it.
        constexpr int depth = 1000;
        QByteArray file = "0 0 0 0 0 Alpha\r\n";
        for (int level = 1; level <= depth; ++level)
            file +=
                QByteArray::number(level + 1) + ' ' + QByteArray::number(level) + " 0 0 0 n\r\n";
        NodeTree tree;
        QVERIFY(parseNodeFile(tree, file, u"deep"_s).ok);
        const QStringList lines = printedNodeLines(tree.topNode());
        QCOMPARE(lines.size(), depth + 1);
        // A level-2 node has one cell for its level-1 parent, blank because that parent is a last
        // child.
        QCOMPARE(lines.at(2), u"     3     '---n"_s);
        // The node at level 1000 has 999 cells: 959 are said in the count and the nearest 40 are
        // drawn as three blanks each, giving 8 + 13 + 120 + 5 = 146 characters.
        QCOMPARE(lines.last(), u"  1001  [959 levels] "_s + QString(40 * 3, u' ') + u"'---n"_s);
        for (const QString &line : lines)
            QVERIFY2(line.size() < 160, qPrintable(line.left(60)));
    }
};

MORLA_TEST(TestTreePrinter)
#include "tst_treeprinter.moc"

/*
 * Tests reading and writing node files. Each line holds five numbers and a name, and the writer
 * ends lines with CR LF. parseNodeFile builds a NodeTree from bytes, readNodeFile and
 * writeNodeFile go through a file on disk, and nodeFileText renders a tree as the writer's text.
 * Most checks compare that text after a round trip. The tests also cover the next free identifier,
 * the trash node and the modified mark. Failed reads report a caption, a message and a 1-based
 * line number. Damaged reads give warnings, and the first later write keeps the damaged file
 * beside the new one.
 */
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/codepage.h"
#include "support/core/fulldisk.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A tree given as node-file text, for building fixtures by hand.
QByteArray crlf(const char *lines)
{
    // Turns every LF into CR LF so fixtures can be written with "\n". Text that already holds
    // "\r\n" would gain a second CR, so fixtures use bare LF.
    return QByteArray(lines).replace("\n", "\r\n");
}

QString describe(const Node *top)
{
    // Gives the tree as the writer would write it, so tests can compare readable text.
    return nodeFileText(top);
}

} // namespace

class TestNodeFile final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void write_newProject_twoLinesByteExact()
    {
        QTemporaryDir dir;
        NodeTree tree;
        auto top = std::make_unique<Node>(u"Alpha"_s, 0, 0, 0, 0);
        NodeTree::adopt(top.get(),
                        std::make_unique<Node>(u"files"_s, nsValues, 1, 0, filesNodeColor));
        tree.reset(std::move(top), nullptr, 2);
        tree.setTreeModified(true);
        const QString path = dir.filePath(u"Alpha.nod"_s);
        QVERIFY(writeNodeFile(tree, path).ok);
        // Both nodes reach the file: the top node at level 0, then "files" at level 1 with its
        // colour 8421376.
        QCOMPARE(morlatest::readAll(path),
                 QByteArray("0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"));
        // A successful write clears the modified mark.
        QVERIFY(!tree.treeModified());
    }

    void read_edgeCases_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("written"); // what writing the read tree gives back
        QTest::addColumn<int>("nextId");
        QTest::addColumn<int>("trashId"); // -1: none

        QTest::newRow("example") << crlf("0 0 0 0 0 Alpha\n1 1 0 8421376 8 files\n"
                                         "2 2 0 8421376 0 /home/ann/first.rtf\n"
                                         "3 2 0 8421376 0 /home/ann/second.txt\n")
                                 << u"0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                                    u"2 2 0 8421376 0 /home/ann/first.rtf\r\n"
                                    u"3 2 0 8421376 0 /home/ann/second.txt\r\n"_s
                                 << 4 << -1;
        // A line that ends right after the fifth number's space gives an empty name. The next id
        // is 5 + 1 = 6.
        QTest::newRow("empty name, trailing space kept")
            << crlf("0 0 0 0 0 A\n5 1 0 0 0 \n") << u"0 0 0 0 0 A\r\n5 1 0 0 0 \r\n"_s << 6 << -1;
        // The name's leading spaces are dropped, while inner and trailing spaces stay: "   two
        // words  " becomes "two  words  ".
        QTest::newRow("leading spaces dropped, inner and trailing kept")
            << crlf("0 0 0 0 0 A\n1 1 0 0 0    two  words  \n")
            << u"0 0 0 0 0 A\r\n1 1 0 0 0 two  words  \r\n"_s << 2 << -1;
        // Going from level 3 to level 1 closes two open levels at once, so d becomes a child of
        // the top node.
        QTest::newRow("level drops by two closes several levels")
            << crlf("0 0 0 0 0 A\n1 1 0 0 0 a\n2 2 0 0 0 b\n3 3 0 0 0 c\n4 1 0 0 0 d\n")
            << u"0 0 0 0 0 A\r\n1 1 0 0 0 a\r\n2 2 0 0 0 b\r\n3 3 0 0 0 c\r\n4 1 0 0 0 d\r\n"_s << 5
            << -1;
        QTest::newRow("colour with top bit")
            << crlf("0 0 0 4294967295 0 A\n") << u"0 0 0 4294967295 0 A\r\n"_s << 1 << -1;
        // The last line is read even without a line end, the writer adds CR LF, and id 7 gives
        // next id 8. The third number may be negative.
        QTest::newRow("no line end after last line")
            << QByteArray("0 0 0 0 0 A\r\n7 1 -3 0 9 v") << u"0 0 0 0 0 A\r\n7 1 -3 0 9 v\r\n"_s
            << 8 << -1;
        // The file has no UTF-8 mark, so byte 0xFE is read in the single-byte code page, giving
        // the þ of the expected text.
        QTest::newRow("LF line ends accepted")
            << QByteArray("0 0 0 0 0 A\n2 1 0 0 2 \xFETrash\n")
            << u"0 0 0 0 0 A\r\n2 1 0 0 2 þTrash\r\n"_s << 3 << 2;
        // The next id is the largest id read plus one (40 + 1 = 41), not the last id plus one (3 +
        // 1 = 4).
        QTest::newRow("next id from largest, not last")
            << crlf("0 0 0 0 0 A\n40 1 0 0 0 x\n3 1 0 0 0 y\n")
            << u"0 0 0 0 0 A\r\n40 1 0 0 0 x\r\n3 1 0 0 0 y\r\n"_s << 41 << -1;
        // The trash node is found in the file's fifth line, not only in its second. Ids up to 12
        // give next id 13.
        QTest::newRow("trash deep in the file")
            << crlf("0 0 0 0 0 A\n1 1 0 0 8 files\n9 1 0 0 0 c\n12 2 0 0 0 d\n10 1 0 0 2 "
                    "\xFETrash\n11 2 0 0 0 gone\n")
            << u"0 0 0 0 0 A\r\n1 1 0 0 8 files\r\n9 1 0 0 0 c\r\n12 2 0 0 0 d\r\n10 1 0 0 2 þTrash\r\n11 2 0 0 0 gone\r\n"_s
            << 13 << 10;
        const QString longName = QString(u'x').repeated(600);
        // A 600-character name is read whole and not cut at any line buffer size.
        QTest::newRow("long name read whole")
            << QByteArray("0 0 0 0 0 A\r\n1 1 0 0 0 " + longName.toLatin1() + "\r\n")
            << u"0 0 0 0 0 A\r\n1 1 0 0 0 "_s + longName + u"\r\n"_s << 2 << -1;
        // The leading UTF-8 mark is skipped and the rest is decoded as UTF-8.
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF"
                                                      "0 0 0 0 0 \xD0\x90\xD0\xBD\xD0\xB0\r\n")
                                        << u"0 0 0 0 0 Ана\r\n"_s << 1 << -1;
    }
    void read_edgeCases()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, written);
        QFETCH(int, nextId);
        QFETCH(int, trashId);
        NodeTree tree;
        // The mark is set before parsing so the check at the end shows that a successful parse
        // clears it.
        tree.setTreeModified(true);
        const NodeFileResult r = parseNodeFile(tree, file, u"t.nod"_s);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(describe(tree.topNode()), written);
        QCOMPARE(tree.nextNodeId(), nextId);
        // -1 stands for "no trash node".
        QCOMPARE(tree.trashNode() ? tree.trashNode()->data.id : -1, trashId);
        QVERIFY(!tree.treeModified());
    }

    void read_malformed_stopsAtLineKeepsWhatWasRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("nodesKept");
        QTest::newRow("level jumps by two")
            << crlf("0 0 0 0 0 A\n1 1 0 0 0 a\n2 3 0 0 0 b\n3 1 0 0 0 c\n") << 3 << 2;
        QTest::newRow("negative level") << crlf("0 0 0 0 0 A\n1 -1 0 0 0 a\n") << 2 << 1;
        QTest::newRow("second level 0")
            << crlf("0 0 0 0 0 A\n1 1 0 0 0 a\n2 0 0 0 0 B\n") << 3 << 2;
        QTest::newRow("too few numbers") << crlf("0 0 0 0 0 A\n1 1 0 0\n") << 2 << 1;
        QTest::newRow("garbage") << crlf("0 0 0 0 0 A\nhello world\n") << 2 << 1;
        QTest::newRow("number glued to text") << crlf("0 0 0 0 0 A\n1 1x 0 0 0 a\n") << 2 << 1;
        QTest::newRow("colour out of range")
            << crlf("0 0 0 0 0 A\n1 1 0 4294967296 0 a\n") << 2 << 1;
        // A first line not at level 0 keeps nothing, so nodesKept is 0.
        QTest::newRow("first line not level 0") << crlf("0 1 0 0 0 A\n") << 1 << 0;
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5) << 1 << 0;
    }
    void read_malformed_stopsAtLineKeepsWhatWasRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(int, nodesKept);
        NodeTree tree;
        const NodeFileResult r = parseNodeFile(tree, file, u"/p/Alpha.nod"_s);
        QVERIFY(!r.ok);
        QCOMPARE(r.line, line);
        // Read failures carry the caption "!", while write failures carry "Error !".
        QCOMPARE(r.caption, u"!"_s);
        QVERIFY(r.message.startsWith(u"Node file error"_s));
        QVERIFY2(r.message.contains(u"/p/Alpha.nod, line "_s + QString::number(line)),
                 qPrintable(r.message));
        QCOMPARE(int(tree.nodesInOrder().size()), nodesKept);
    }

    void read_noNode_fails_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank lines") << QByteArray("\r\n  \r\n\n");
        QTest::newRow("utf-8 mark alone") << QByteArray("\xEF\xBB\xBF");
    }
    void read_noNode_fails()
    {
        QFETCH(QByteArray, file);
        NodeTree tree;
        // The tree starts with an "Old" node, so the isEmpty check shows that a failed read also
        // clears the earlier tree.
        tree.reset(std::make_unique<Node>(u"Old"_s, 0, 0, 0, 0), nullptr, 5);
        const NodeFileResult r = parseNodeFile(tree, file, u"/p/Alpha.nod"_s);
        QVERIFY(!r.ok);
        QCOMPARE(r.caption, u"!"_s);
        QVERIFY2(r.message.startsWith(u"Node file error"_s) &&
                     r.message.contains(u"/p/Alpha.nod: the file holds no node"_s),
                 qPrintable(r.message));
        QVERIFY(tree.isEmpty());
    }

    void read_missingFile_emptyTreeAndMessage()
    {
        QTemporaryDir dir;
        NodeTree tree;
        auto top = std::make_unique<Node>(u"Old"_s, 0, 0, 0, 0);
        tree.reset(std::move(top), nullptr, 5);
        // A missing file leaves the tree empty and without a trash node, as any failed read does.
        const NodeFileResult r = readNodeFile(tree, dir.filePath(u"none.nod"_s));
        QVERIFY(!r.ok);
        QVERIFY(r.message.startsWith(u"Node file error"_s));
        QCOMPARE(r.caption, u"!"_s);
        QVERIFY(tree.isEmpty());
        QCOMPARE(tree.trashNode(), nullptr);
    }

    void write_failure_keepsTreeAndModifiedMark()
    {
        QTemporaryDir dir;
        NodeTree tree;
        tree.reset(std::make_unique<Node>(u"A"_s, 0, 0, 0, 0), nullptr, 1);
        tree.setTreeModified(true);
        // The folder "missing" does not exist, so opening the file for writing fails. The tree and
        // its modified mark must stay as they were, so the user can still save elsewhere.
        const NodeFileResult r = writeNodeFile(tree, dir.filePath(u"missing/A.nod"_s));
        QVERIFY(!r.ok);
        QVERIFY(r.message.startsWith(u"Node File problem"_s));
        QCOMPARE(r.caption, u"Error !"_s);
        QVERIFY(tree.treeModified());
        QVERIFY(!tree.isEmpty());
    }

    void write_nameWithLineBreak_refusedOldFileKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"A.nod"_s);
        QVERIFY(morlatest::writeAll(path, "0 0 0 0 0 A\r\n"));
        NodeTree tree;
        tree.reset(std::make_unique<Node>(u"A"_s, 0, 0, 0, 0), nullptr, 1);
        // A line break in a name would split its line in the file, so the write is refused. The
        // byte comparison below shows the old file untouched.
        tree.appendChild(tree.topNode(), u"two\nlines"_s, 0, 1, 0, 0);
        tree.setTreeModified(true);
        QVERIFY(!writeNodeFile(tree, path).ok);
        QCOMPARE(morlatest::readAll(path), QByteArray("0 0 0 0 0 A\r\n"));
        QVERIFY(tree.treeModified());
    }

    void write_nameOutsideCp1252_utf8WithBomRoundTrips()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"A.nod"_s);
        NodeTree tree;
        tree.reset(std::make_unique<Node>(u"A"_s, 0, 0, 0, 0), nullptr, 1);
        // Cyrillic letters and an emoji have no Windows-1252 form, so the writer switches to UTF-8
        // behind a mark. Then no character is replaced by '?'.
        tree.appendChild(tree.topNode(), u"Интервью 😀"_s, 0, 1, 0, 0);
        QVERIFY(writeNodeFile(tree, path).ok);
        const QByteArray bytes = morlatest::readAll(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!bytes.contains('?'));
        NodeTree back;
        QVERIFY(readNodeFile(back, path).ok);
        QCOMPARE(back.topNode()->child(0)->name(), u"Интервью 😀"_s);
    }

    // Any tree written and read back gives the same names, order, levels, identifiers, flags,
    // colours and states.
    void roundTrip_randomTrees()
    {
        QTemporaryDir dir;
        // A fixed seed makes every round, and any failure, repeatable.
        QRandomGenerator rng(20261214);
        const QString alphabet = u"abcXYZ 09_-þ€é\\/.:"_s;
        for (int round = 0; round < 40; ++round) {
            NodeTree tree;
            tree.reset(std::make_unique<Node>(u"Top"_s, 0, 0, 0, 0), nullptr, 1);
            std::vector<Node *> all{tree.topNode()};
            const int count = int(rng.bounded(1, 120));
            for (int i = 0; i < count; ++i) {
                // The parent is drawn from all nodes made so far, so trees range from flat to
                // deep.
                Node *parent = all[rng.bounded(int(all.size()))];
                QString name;
                // Names run from 0 to 299 characters. The alphabet mixes ASCII, path characters
                // and letters beyond ASCII.
                const int len = int(rng.bounded(0, 300));
                for (int k = 0; k < len; ++k)
                    name += alphabet[rng.bounded(int(alphabet.size()))];
                // names that begin with a space lose it by design; keep them out of the check
                while (name.startsWith(u' '))
                    name.remove(0, 1);
                // The random 32-bit values, cast to qint32 for the third field, cover negative
                // numbers and numbers with the top bit set.
                all.push_back(tree.appendChild(parent, name, int(rng.bounded(16)),
                                               tree.takeNextNodeId(), qint32(rng.generate()),
                                               rng.generate()));
            }
            const QString before = nodeFileText(tree.topNode());
            const QString path = dir.filePath(u"r.nod"_s);
            QVERIFY(writeNodeFile(tree, path).ok);
            NodeTree back;
            const NodeFileResult r = readNodeFile(back, path);
            QVERIFY2(r.ok, qPrintable(r.message));
            QCOMPARE(nodeFileText(back.topNode()), before);
            // The next id survives the round trip because reading derives it from the largest id
            // in the file.
            QCOMPARE(back.nextNodeId(), tree.nextNodeId());
        }
    }

    // Files that are read whole, but not as they were written: what is read, and what is said.
    void read_damaged_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("written"); // the tree read, as the writer gives it back
        QTest::addColumn<QString>("warning"); // a part of the warning that must be given

        // Bare CR still separates lines, so all three nodes are read, but a warning is given.
        QTest::newRow("CR-only line ends")
            << QByteArray("0 0 0 0 0 Alpha\r1 1 0 8421376 8 files\r3 1 0 0 0 Anger\r")
            << u"0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n3 1 0 0 0 Anger\r\n"_s
            << u"lines end in CR alone"_s;
        QTest::newRow("LF-only line ends are no problem")
            << QByteArray("0 0 0 0 0 Alpha\n1 1 0 8421376 8 files\n")
            << u"0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"_s << QString();
        QTest::newRow("cut inside a name")
            << QByteArray("0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n3 1 0 0 0 Ang")
            << u"0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n3 1 0 0 0 Ang\r\n"_s
            << u"line 3: the file ends inside this line"_s;
        // A line cut inside its numbers cannot form a node, so it is left out and only two nodes
        // remain.
        QTest::newRow("cut inside the numbers")
            << QByteArray("0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n3 1 0")
            << u"0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"_s
            << u"line 3: the file ends inside this line, which does not begin with five "
               u"numbers; the line was left out"_s;
        QTest::newRow("Windows-1252 bytes behind a UTF-8 mark")
            << QByteArray("\xEF\xBB\xBF"
                          "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                          "3 1 0 0 0 Caf\xE9\r\n4 1 0 0 0 \xE2\x82\xAC\r\n")
            << u"0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n3 1 0 0 0 Caf\u00E9\r\n"
               u"4 1 0 0 0 \u20AC\r\n"_s
            << u"line 3: the line is not valid UTF-8; it was read as Windows-1252"_s;
    }

    void read_damaged()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, written);
        QFETCH(QString, warning);
        NodeTree tree;
        const NodeFileResult r = parseNodeFile(tree, file, u"Alpha.nod"_s);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(nodeFileText(tree.topNode()), written);
        const QString all = r.warnings.join(u'\n');
        // An empty warning column means a clean read: no warnings, and readProblem() stays false.
        if (warning.isEmpty()) {
            QVERIFY2(r.warnings.isEmpty(), qPrintable(all));
            QVERIFY(!tree.readProblem());
        } else {
            QVERIFY2(all.contains(warning), qPrintable(all));
            // Every warning names the backup file with the literal "<date>" in place of the date.
            QVERIFY2(all.contains(u"Alpha.nod.damaged-<date>"_s), qPrintable(all));
            QVERIFY(tree.readProblem());
        }
    }

    void write_afterDamagedRead_keepsTheFileBesideIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Alpha.nod"_s);
        // CR-only line ends and a cut name make this a damaged read that still succeeds.
        const QByteArray damaged("0 0 0 0 0 Alpha\r1 1 0 8421376 8 files\r3 1 0 0 0 An");
        QVERIFY(morlatest::writeAll(path, damaged));
        NodeTree tree;
        QVERIFY(readNodeFile(tree, path).ok);
        // Node 3 was read with the cut name "An".
        tree.setName(tree.findNodeById(3), u"Anger"_s);
        QVERIFY(writeNodeFile(tree, path).ok);
        const QStringList kept =
            QDir(dir.path()).entryList({u"Alpha.nod.damaged-*"_s}, QDir::Files);
        // The first write after the damaged read copies the old bytes, unchanged, to a single
        // Alpha.nod.damaged-* file, then writes the tree with CR LF.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(morlatest::readAll(dir.filePath(kept.first())), damaged);
        QCOMPARE(morlatest::readAll(path),
                 QByteArray("0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n3 1 0 0 0 Anger\r\n"));
        // Once kept, later writes do not keep it again.
        QVERIFY(writeNodeFile(tree, path).ok);
        QCOMPARE(QDir(dir.path()).entryList({u"Alpha.nod.damaged-*"_s}, QDir::Files).size(), 1);
    }

    void write_fullDisk_failsAndKeepsTheFile()
    {
        morlatest::FullDisk disk;
        MORLA_REQUIRE_FULL_DISK(disk);
        const QString path = disk.filePath(u"Alpha.nod"_s);
        const QByteArray before = crlf("0 0 0 0 0 Alpha\n1 1 0 8421376 8 files\n");
        QVERIFY(morlatest::writeAll(path, before));
        NodeTree tree;
        QVERIFY(readNodeFile(tree, path).ok);
        // A 3000-character name makes the new file larger than the one on disk.
        tree.appendChild(tree.topNode(), QString(3000, u'x'), 0, tree.takeNextNodeId(), 0, 0);
        tree.setTreeModified(true);
        QVERIFY(disk.fill());
        const NodeFileResult r = writeNodeFile(tree, path);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(u"Node File problem"_s) && r.message.contains(u"Alpha.nod"_s),
                 qPrintable(r.message));
        // The write fails on the full disk, yet the file still holds its earlier bytes and the
        // tree stays marked as modified.
        QCOMPARE(morlatest::readAll(path), before);
        QVERIFY(tree.treeModified());
    }

    // A tree far deeper than any stack of calls could walk: read, written, looked up, freed.
    void deepTree_readWriteAndFree()
    {
        constexpr int depth = 200000;
        QByteArray file = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n";
        // Each line opens one level deeper than the one before, giving a single chain. Ids run
        // from 2 to depth + 1, so the deepest node has id 200,001.
        for (int level = 1; level <= depth; ++level)
            file +=
                QByteArray::number(level + 1) + ' ' + QByteArray::number(level) + " 0 0 0 n\r\n";
        {
            NodeTree tree;
            QVERIFY(parseNodeFile(tree, file, u"deep"_s).ok);
            const Node *deepest = tree.findNodeById(depth + 1);
            QVERIFY(deepest);
            // Both calls walk up the whole chain of 200,000 parents.
            QCOMPARE(nodeStatusDepth(deepest), 0);
            QVERIFY(!isInTrash(deepest));
            // The writer's text, encoded for storage, gives back exactly the bytes that were read.
            QCOMPARE(storedtext::encode(nodeFileText(tree.topNode())), file);
            // child(1) is the head of the deep chain; child(0) is "files".
            tree.removeNode(tree.topNode()->child(1));
            QCOMPARE(tree.topNode()->childCount(), 1);
            // Parsing into the same tree again replaces its contents with another deep chain,
            // which is then freed when the tree leaves the scope.
            QVERIFY(parseNodeFile(tree, file, u"deep"_s).ok);
        } // the tree goes with its deep branch
    }
};

MORLA_TEST(TestNodeFile)
#include "tst_nodefile.moc"

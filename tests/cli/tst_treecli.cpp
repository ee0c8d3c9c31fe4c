// The tree-editing subcommands of morla-cli, run as a user runs them, on a project made with the
// program's own core: what each changes in the node file, and that a refusal says why, exits
// with 1 and leaves the file as it was.
#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/codepage.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Nodes 0 to 11 without a 3, one per line as identifier, level, three more numbers and the name,
// each ended by CR LF. The highest identifier is 11, so the add rows expect a new node to get 12.
// The edit rows quote these lines verbatim, and refusals compare the file with these bytes, so a
// change here must be carried into both.
const QByteArray kSample = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                           "2 2 0 8421376 0 /home/ann/interview1.rtf\r\n"
                           "4 1 0 255 0 Emotions\r\n5 2 0 33023 0 Anger\r\n6 2 0 32768 1 Joy\r\n"
                           "7 1 0 16711680 8 Work\r\n8 2 0 0 0 Paid\r\n9 2 0 0 0 Bonus\r\n"
                           "10 1 0 0 2 \xFETrash\r\n11 2 0 0 0 Old code\r\n";

using Run = morlatest::ProgramRun;

// Runs the built program, whose path MORLA_CLI gives, with these arguments and returns its exit
// status and its stdout and stderr text.
Run morlaCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

// Alpha.mpf with the sample tree, the files table and Work's table, as the program makes them.
QString makeProject(const QTemporaryDir &dir)
{
    const QString folder = dir.filePath(u"Alpha.mpf"_s);
    QDir().mkpath(folder);
    NodeTree tree;
    // On a parse failure it returns an empty string instead of a project path.
    if (!parseNodeFile(tree, kSample, u"sample"_s).ok)
        return {};
    QString error;
    // The tables are made before the node file is written. A failure is only printed, so a test
    // that needs db1.dbf or db7.dbf finds out through its own checks.
    if (!createFilesTable(tree.filesNode(), folder, &error) ||
        !createVariableTableFor(tree.findNodeById(7), folder, 1, &error))
        qWarning("%s", qPrintable(error));
    // These are the raw sample bytes, not the tree's own rendering, so a refused command must
    // leave exactly kSample behind.
    morlatest::writeAll(folder + u"/Alpha.nod"_s, kSample);
    return folder;
}

} // namespace

// The data-driven edit() covers each subcommand's change or refusal on a fresh project. The other
// slots cover side effects on table and catalog files and a missing project.
class TestTreeCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row: the arguments after the project folder, the exit status, a text that stderr
    // (refusals) or the node file (changes) must hold, and what stdout says.
    void edit_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QString>("out");
        // The Trash line as decoded text. Rows whose change lands at the end of the top level
        // append it to show that the new or moved node sits just before the Trash.
        const QString t = u"10 1 0 0 2 \u00feTrash\r\n"_s;
        // A node added under Anger (level 2) lands at level 3 right after it and takes its 33023,
        // and stdout prints the new identifier 12.
        QTest::newRow("add sub") << u"add-node"_s << QStringList{u"5"_s, u"Rage"_s} << 0
                                 << u"5 2 0 33023 0 Anger\r\n12 3 0 33023 0 Rage\r\n"_s
                                 << u"12\n"_s;
        // A side node of Emotions goes in at level 1 with its 255, after the last top-level
        // subtree (Work's Bonus) and before the Trash. The name's leading spaces are dropped.
        QTest::newRow("add side before the Trash")
            << u"add-node"_s << QStringList{u"4"_s, u"  Mood"_s, u"--side"_s} << 0
            << u"9 2 0 0 0 Bonus\r\n12 1 0 255 0 Mood\r\n"_s + t << u"12\n"_s;
        QTest::newRow("add side of the top")
            << u"add-node"_s << QStringList{u"0"_s, u"X"_s, u"--side"_s} << 1
            << u"Do not add a side node to the top node"_s << u""_s;
        QTest::newRow("add below the files node")
            << u"add-node"_s << QStringList{u"2"_s, u"X"_s} << 1 << u"text files"_s << u""_s;
        QTest::newRow("add a line break")
            << u"add-node"_s << QStringList{u"5"_s, u"a\nb"_s} << 1 << u"line break"_s << u""_s;
        QTest::newRow("add 201 characters")
            << u"add-node"_s << QStringList{u"5"_s, QString(201, u'x')} << 1
            << u"at most 200 characters"_s << u""_s;
        QTest::newRow("rename") << u"rename"_s << QStringList{u"5"_s, u"Fury"_s} << 0
                                << u"5 2 0 33023 0 Fury\r\n"_s << u""_s;
        QTest::newRow("rename empty") << u"rename"_s << QStringList{u"5"_s, u""_s} << 1
                                      << u"the new name is empty"_s << u""_s;
        QTest::newRow("rename a text file")
            << u"rename"_s << QStringList{u"2"_s, u"x"_s} << 1 << u"not edited"_s << u""_s;
        // Pacifying Work turns its fifth field from 8 to 9; the next row, activating Joy, turns 1
        // into 0.
        QTest::newRow("pacify") << u"pacify"_s << QStringList{u"7"_s} << 0
                                << u"7 1 0 16711680 9 Work\r\n"_s << u""_s;
        QTest::newRow("activate") << u"activate"_s << QStringList{u"6"_s} << 0
                                  << u"6 2 0 32768 0 Joy\r\n"_s << u""_s;
        // Paid, moved before Anger, becomes Emotions' first child at Anger's level 2.
        QTest::newRow("move before") << u"move"_s << QStringList{u"8"_s, u"5"_s, u"--before"_s} << 0
                                     << u"4 1 0 255 0 Emotions\r\n8 2 0 0 0 Paid\r\n"_s << u""_s;
        // Placing a node before the top node puts Anger at level 1 as the last top-level node,
        // ahead of the Trash.
        QTest::newRow("move onto the top")
            << u"move"_s << QStringList{u"5"_s, u"0"_s, u"--before"_s} << 0
            << u"9 2 0 0 0 Bonus\r\n5 1 0 33023 0 Anger\r\n"_s + t << u""_s;
        QTest::newRow("move into the files node")
            << u"move"_s << QStringList{u"8"_s, u"1"_s, u"--into"_s} << 1
            << u"onto the files node"_s << u""_s;
        QTest::newRow("move the Trash") << u"move"_s << QStringList{u"10"_s, u"4"_s, u"--into"_s}
                                        << 1 << u"the Trash node is not moved"_s << u""_s;
        // Node 5 is a child of 4, so 4 cannot go into it.
        QTest::newRow("move into its own subtree")
            << u"move"_s << QStringList{u"4"_s, u"5"_s, u"--into"_s} << 1
            << u"into its own subtree"_s << u""_s;
        QTest::newRow("move without a place")
            << u"move"_s << QStringList{u"8"_s, u"5"_s} << 1 << u"usage"_s << u""_s;
        // Sorting Work orders its children by name, Bonus before Paid.
        QTest::newRow("sort") << u"sort"_s << QStringList{u"7"_s} << 0
                              << u"7 1 0 16711680 8 Work\r\n9 2 0 0 0 Bonus\r\n8 2 0 0 0 Paid\r\n"_s
                              << u""_s;
        QTest::newRow("sort the top")
            << u"sort"_s << QStringList{u"0"_s} << 1 << u"top node"_s << u""_s;
        // Emotions goes below the Trash after Old code, with its subtree one level deeper: 4 goes
        // from level 1 to 2, and Anger from 2 to 3.
        QTest::newRow("delete into the Trash")
            << u"delete"_s << QStringList{u"4"_s} << 0
            << t + u"11 2 0 0 0 Old code\r\n4 2 0 255 0 Emotions\r\n5 3 0 33023 0 Anger\r\n"_s
            << u"moved into the Trash: node 4 \"Emotions\"\n"_s;
        // Node 11 already lies in the Trash, so deleting it removes it for good. Likewise, --lower
        // on the Trash deletes its one child and keeps the Trash itself.
        QTest::newRow("delete for good")
            << u"delete"_s << QStringList{u"11"_s} << 0 << t << u"deleted 1 node\n"_s;
        QTest::newRow("empty the Trash")
            << u"delete"_s << QStringList{u"10"_s, u"--lower"_s} << 0 << t << u"deleted 1 node\n"_s;
        QTest::newRow("delete the Trash")
            << u"delete"_s << QStringList{u"10"_s} << 1 << u"Trash node itself stays"_s << u""_s;
        QTest::newRow("delete the files node")
            << u"delete"_s << QStringList{u"1"_s} << 1 << u"files node is not deleted"_s << u""_s;
        QTest::newRow("no such node") << u"delete"_s << QStringList{u"99"_s} << 1
                                      << u"no node has the identifier 99"_s << u""_s;
        QTest::newRow("not a number")
            << u"pacify"_s << QStringList{u"x"_s} << 1 << u"not a node identifier: x"_s << u""_s;
        QTest::newRow("unknown option") << u"delete"_s << QStringList{u"5"_s, u"--all"_s} << 1
                                        << u"unknown option --all"_s << u""_s;
    }
    void edit()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, expect);
        QFETCH(QString, out);
        QTemporaryDir dir;
        const QString folder = makeProject(dir);
        // The subcommand comes first, then the project folder, then the row's arguments.
        const Run r = morlaCli(QStringList{command, folder} + args);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, out);
        const QByteArray after = morlatest::readAll(folder + u"/Alpha.nod"_s);
        // A refusal must name its reason on stderr and leave the node file byte for byte as
        // makeProject wrote it.
        if (status != 0) {
            QVERIFY2(r.err.contains(expect), qPrintable(r.err));
            QCOMPARE(after, kSample);
            return;
        }
        QCOMPARE(r.err, QString());
        // The file is decoded because the Trash name holds a byte outside ASCII, and the row texts
        // are compared as characters.
        const QString text = storedtext::decode(after);
        QVERIFY2(text.contains(expect), qPrintable(text));
        // What was written reads back as a whole, the Trash last.
        NodeTree back;
        QVERIFY(parseNodeFile(back, after, u"after"_s).ok);
        // The parsed tree, rendered back, must equal the file, so nothing was written that parsing
        // would change.
        QCOMPARE(nodeFileText(back.topNode()), text);
        Node *top = back.topNode();
        QCOMPARE(top->child(top->childCount() - 1), back.trashNode());
    }

    // A values node deleted for good takes its table files with it; moved into the Trash it
    // keeps them.
    void delete_valuesNodeTables()
    {
        QTemporaryDir dir;
        const QString folder = makeProject(dir);
        const QString dbf = folder + u"/db7.dbf"_s;
        // makeProject made Work's table and its index. Moving Work into the Trash keeps both.
        QVERIFY(QFile::exists(dbf));
        QVERIFY(QFile::exists(DbfTable::indexPath(dbf)));
        QCOMPARE(morlaCli({u"delete"_s, folder, u"7"_s}).status, 0);
        QVERIFY(QFile::exists(dbf));
        // Emptying the Trash deletes Old code plus Work with Paid and Bonus, 4 nodes. Work's table
        // and index go with it, while the files table db1.dbf stays.
        QCOMPARE(morlaCli({u"delete"_s, folder, u"10"_s, u"--lower"_s}).out,
                 u"deleted 4 nodes\n"_s);
        QVERIFY(!QFile::exists(dbf));
        QVERIFY(!QFile::exists(folder + u"/db7.MDX"_s));
        QVERIFY(QFile::exists(folder + u"/db1.dbf"_s));
    }

    // A deletion for good reindexes at once: the catalog loses the deleted node's codings and
    // keeps the others.
    void deleteForGood_reindexesCatalogs()
    {
        QTemporaryDir dir;
        const QString folder = makeProject(dir);
        const QString text = u"/home/ann/interview1.rtf"_s;
        {
            // The catalog of text node 2 gets segments coded with 11 (in the Trash) and 5.
            // writeCatalog reports 3 records, which codedIds reads as codes 0, 11 and 5.
            NodeTree tree;
            QVERIFY(parseNodeFile(tree, kSample, u"sample"_s).ok);
            CatalogContext context;
            context.tree = &tree;
            context.projectFolder = folder;
            Catalog::OpenResult r = Catalog::openCatalog(context, tree.findNodeById(2), 500, false);
            QVERIFY(r.catalog);
            QVERIFY(r.catalog->addSegment(10, 20, tree.findNodeById(11)));
            QVERIFY(r.catalog->addSegment(30, 40, tree.findNodeById(5)));
            QVERIFY(r.catalog->writeCatalog() == 3);
        }
        // Reads the catalog file as Latin-1, one record per CR LF line, and takes each record's
        // third field as its code identifier.
        auto codedIds = [&] {
            QList<int> ids;
            const QString lines =
                QString::fromLatin1(morlatest::readAll(catalogFileName(folder, text)));
            for (const QString &line : lines.split(u"\r\n"_s, Qt::SkipEmptyParts))
                ids << line.simplified().split(u' ').at(2).toInt();
            return ids;
        };
        QCOMPARE(codedIds(), (QList<int>{0, 11, 5}));
        // Node 11 lies in the Trash, so this delete is for good and must rewrite the catalog by
        // itself.
        const Run r = morlaCli({u"delete"_s, folder, u"11"_s});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(codedIds(), (QList<int>{0, 5}));
        // A later reindex finds nothing more to drop, so the delete left the catalog as a full
        // reindex would.
        QCOMPARE(morlaCli({u"reindex"_s, folder}).status, 0);
        QCOMPARE(codedIds(), (QList<int>{0, 5}));
    }

    void missingProject_refused()
    {
        QTemporaryDir dir;
        // The project folder was never made, so the program must refuse with status 1.
        const Run r = morlaCli({u"add-node"_s, dir.filePath(u"None.mpf"_s), u"0"_s, u"x"_s});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(u"Selected project does not exist"_s), qPrintable(r.err));
    }
};

MORLA_TEST(TestTreeCli)
#include "tst_treecli.moc"

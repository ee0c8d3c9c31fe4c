// morla-cli code, uncode and catalog, run as a user runs them on a project made with the
// program's own core: what they write, the counts they keep, and that a refusal says why,
// exits with 1 and leaves the catalog as it was.
#include "core/catalog/catalogfilename.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Run = morlatest::ProgramRun;

Run morlaCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

// Alpha.mpf with one plain text of 3 lines (69 positions: each line break counts two), the
// codes Anger (3) and Work (4) with its child Paid (5), the files table and Work's table.
struct Project
{
    QTemporaryDir dir;
    QString folder;
    QString text;

    Project()
    {
        folder = dir.filePath(u"Alpha.mpf"_s);
        text = dir.filePath(u"interview1.txt"_s);
        QDir().mkpath(folder);
        morlatest::writeAll(text, "First line of the interview.\nSecond line, about work.\n"
                                  "Third line.\n");
        const QByteArray nod = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 " +
                               text.toUtf8() +
                               "\r\n3 1 0 0 0 Anger\r\n4 1 0 0 8 Work\r\n5 2 0 0 0 Paid\r\n";
        NodeTree tree;
        QString error;
        if (!parseNodeFile(tree, nod, u"sample"_s).ok ||
            !createFilesTable(tree.filesNode(), folder, &error) ||
            !createVariableTableFor(tree.findNodeById(4), folder, 1, &error))
            qWarning("%s", qPrintable(error));
        morlatest::writeAll(folder + u"/Alpha.nod"_s, nod);
    }
    QString catalogPath() const { return catalogFileName(folder, text); }
    QByteArray catalog() const { return morlatest::readAll(catalogPath()); }
    int numCod(qint32 tableId, const QString &row) const
    {
        VariableTable t(variableTablePath(folder, tableId));
        if (!t.open())
            return -1;
        return t.dbf().value(t.findRowByName(row), kFieldNumCod).toInt();
    }
};

} // namespace

class TestCodingCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codeUncodeCatalog_roundOfAUser()
    {
        Project p;
        Run r = morlaCli({u"code"_s, p.folder, p.text, u"10"_s, u"40"_s, u"5"_s});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, u"1\n"_s);
        r = morlaCli({u"code"_s, p.folder, p.text, u"0"_s, u"69"_s, u"3"_s});
        QCOMPARE(r.out, u"2\n"_s);
        r = morlaCli({u"code"_s, p.folder, p.text, u"20"_s, u"30"_s, u"5"_s});
        QCOMPARE(r.out, u"3\n"_s);
        QCOMPARE(p.catalog(), QByteArray(" 0 \t69 \t0 \t0 \t1 \t1 \tAlpha\r\n"
                                         " 0 \t69 \t3 \t2 \t2 \t2 \tAnger\r\n"
                                         " 10 \t40 \t5 \t1 \t3 \t3 \tPaid\r\n"
                                         " 20 \t30 \t5 \t3 \t-1 \t-1 \tPaid\r\n"));
        QCOMPARE(p.numCod(1, p.text), 4); // set from the catalog on opening, then counted up
        QCOMPARE(p.numCod(4, u"Paid"_s), 2);

        const QByteArray before = p.catalog();
        r = morlaCli({u"catalog"_s, p.folder, p.text});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.toUtf8(), before);

        r = morlaCli({u"uncode"_s, p.folder, p.text, u"1"_s});
        QCOMPARE(r.status, 0);
        QVERIFY(!p.catalog().contains(" 10 \t40 "));
        QCOMPARE(p.numCod(4, u"Paid"_s), 1);
        QCOMPARE(p.numCod(1, p.text), 3);
        // Numbers are not reused.
        r = morlaCli({u"code"_s, p.folder, u"interview1.txt"_s, u"1"_s, u"2"_s, u"3"_s});
        QCOMPARE(r.status, 1); // not a path of the project from here
        r = morlaCli({u"code"_s, p.folder, p.text, u"1"_s, u"2"_s, u"3"_s});
        QCOMPARE(r.out, u"4\n"_s);
    }

    void refusals_leaveCatalogAlone_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("span past the text")
            << QStringList{u"code"_s, u"0"_s, u"70"_s, u"3"_s}
            << u"the span 0 to 70 does not lie within the text (length 69)"_s;
        QTest::newRow("end before begin")
            << QStringList{u"code"_s, u"9"_s, u"8"_s, u"3"_s} << u"does not lie within the text"_s;
        QTest::newRow("top node") << QStringList{u"code"_s, u"0"_s, u"5"_s, u"0"_s}
                                  << u"Do not use top node or file node for coding"_s;
        QTest::newRow("text-file node") << QStringList{u"code"_s, u"0"_s, u"5"_s, u"2"_s}
                                        << u"Do not use top node or file node for coding"_s;
        QTest::newRow("unknown node") << QStringList{u"code"_s, u"0"_s, u"5"_s, u"42"_s}
                                      << u"no node has the identifier 42"_s;
        QTest::newRow("main segment")
            << QStringList{u"uncode"_s, u"0"_s} << u"Error: Do not remove main segment"_s;
        QTest::newRow("no such segment")
            << QStringList{u"uncode"_s, u"9"_s} << u"Error: Segment not found"_s;
        QTest::newRow("change of no segment")
            << QStringList{u"change-code"_s, u"9"_s, u"5"_s} << u"Error: Segment not found"_s;
        QTest::newRow("change to the top node") << QStringList{u"change-code"_s, u"1"_s, u"0"_s}
                                                << u"Do not use top node or file node for coding"_s;
        QTest::newRow("change to an unknown node")
            << QStringList{u"change-code"_s, u"1"_s, u"42"_s} << u"no node has the identifier 42"_s;
        QTest::newRow("rest with the files node")
            << QStringList{u"code-rest"_s, u"1"_s}
            << u"Do not use top node or file node for coding"_s;
    }
    void refusals_leaveCatalogAlone()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Project p;
        QCOMPARE(morlaCli({u"code"_s, p.folder, p.text, u"5"_s, u"9"_s, u"3"_s}).status, 0);
        const QByteArray before = p.catalog();
        args.insert(1, p.folder);
        args.insert(2, p.text);
        const Run r = morlaCli(args);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(p.catalog(), before);
    }

    void catalog_damagedFile_reportedAndUntouched()
    {
        Project p;
        morlatest::writeAll(p.catalogPath(), "5 9 3 1 0 0\r\n");
        Run r = morlaCli({u"catalog"_s, p.folder, p.text});
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains(u"is not the main segment's record"_s));
        r = morlaCli({u"code"_s, p.folder, p.text, u"1"_s, u"2"_s, u"3"_s});
        QCOMPARE(r.status, 1);
        QCOMPARE(p.catalog(), QByteArray("5 9 3 1 0 0\r\n"));
        // Looking at a text without a catalog writes nothing.
        QVERIFY(QFile::remove(p.catalogPath()));
        r = morlaCli({u"catalog"_s, p.folder, p.text});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, u" 0 \t-1 \t0 \t0 \t-1 \t-1 \tAlpha\r\n"_s);
        QVERIFY(!QFile::exists(p.catalogPath()));
    }

    // A code name outside cp1252 makes the catalog UTF-8 behind a byte-order mark. The check of
    // the catalogs at opening reads it as the catalog reader does: the mark is not a number, and
    // the text's length (3, the identifier of the second text) is no node of the catalog.
    void codeNameOutsideCp1252_textsStayTexts()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(u"a.txt"_s);
        const QString b = dir.filePath(u"b.txt"_s);
        morlatest::writeAll(a, "abc");
        morlatest::writeAll(b, "Hi");
        const QString folder = dir.filePath(u"P.mpf"_s);
        QCOMPARE(morlaCli({u"new"_s, dir.path(), u"P"_s, a, b}).status, 0);
        const Run added = morlaCli({u"add-node"_s, folder, u"1"_s, u"x"_s, u"--side"_s});
        QCOMPARE(added.status, 0);
        const QString id = added.out.trimmed();
        QCOMPARE(morlaCli({u"rename"_s, folder, id, u"Гнев"_s}).status, 0);
        Run r = morlaCli({u"code"_s, folder, a, u"0"_s, u"2"_s, id});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(morlatest::readAll(catalogFileName(folder, a)).startsWith("\xEF\xBB\xBF"));

        r = morlaCli({u"print-tree"_s, folder});
        QVERIFY2(r.status == 0 && r.err.isEmpty(), qPrintable(r.err));
        QVERIFY2(!r.out.contains(u"Lost node"_s), qPrintable(r.out));
        // A writing command stores the tree as it was: both texts under files, nothing added.
        QCOMPARE(morlaCli({u"add-node"_s, folder, id, u"y"_s, u"--side"_s}).status, 0);
        NodeTree tree;
        QVERIFY(readNodeFile(tree, folder + u"/P.nod"_s).ok);
        QCOMPARE(tree.filesNode()->childCount(), 2);
        QCOMPARE(tree.filesNode()->child(1)->name(), b);
        QCOMPARE(tree.topNode()->childCount(), 3); // files, Гнев, y
        QCOMPARE(tree.findNodeById(id.toInt())->name(), u"Гнев"_s);
    }

    // A segment given another code gets a new number and keeps its memo; the rest of the text
    // is coded in the stretches no segment covers, and counted.
    void changeCodeAndCodeRest()
    {
        Project p;
        QCOMPARE(morlaCli({u"code"_s, p.folder, p.text, u"10"_s, u"20"_s, u"3"_s}).out, u"1\n"_s);
        const QString memos = p.folder + u"/memo2/"_s;
        QVERIFY(QDir().mkpath(memos));
        QVERIFY(morlatest::writeAll(memos + u"mem00001.rtf"_s, "{\\rtf1 mine\\par}"));
        Run r = morlaCli({u"change-code"_s, p.folder, p.text, u"1"_s, u"5"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, u"2\n"_s);
        QVERIFY(!QFileInfo::exists(memos + u"mem00001.rtf"_s));
        QCOMPARE(morlatest::readAll(memos + u"mem00002.rtf"_s), QByteArray("{\\rtf1 mine\\par}"));
        QCOMPARE(p.numCod(4, u"Paid"_s), 1);

        r = morlaCli({u"code-rest"_s, p.folder, p.text, u"5"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, u"3 0 9\n4 21 69\nCoded 2 rest segments.\n"_s);
        QCOMPARE(p.catalog(), QByteArray(" 0 \t69 \t0 \t0 \t3 \t1 \tAlpha\r\n"
                                         " 0 \t9 \t5 \t3 \t-1 \t2 \tPaid\r\n"
                                         " 10 \t20 \t5 \t2 \t1 \t3 \tPaid\r\n"
                                         " 21 \t69 \t5 \t4 \t2 \t-1 \tPaid\r\n"));
        QCOMPARE(p.numCod(4, u"Paid"_s), 3);
        // Nothing is left to code the second time.
        r = morlaCli({u"code-rest"_s, p.folder, p.text, u"3"_s});
        QCOMPARE(r.out, u"Coded 0 rest segments.\n"_s);
    }

    // A segment memo left by a removed segment is not taken by the segment that gets its number
    // next; the memos of segments still there stay theirs.
    void code_afterUncode_newSegmentGetsNoOldMemo()
    {
        Project p;
        QCOMPARE(morlaCli({u"code"_s, p.folder, p.text, u"0"_s, u"5"_s, u"3"_s}).out, u"1\n"_s);
        QCOMPARE(morlaCli({u"code"_s, p.folder, p.text, u"10"_s, u"20"_s, u"3"_s}).out, u"2\n"_s);
        const QString memos = p.folder + u"/memo2/"_s;
        QVERIFY(QDir().mkpath(memos));
        QVERIFY(morlatest::writeAll(memos + u"mem00001.rtf"_s, "{\\rtf1 first\\par}"));
        QVERIFY(morlatest::writeAll(memos + u"mem00002.rtf"_s, "{\\rtf1 second\\par}"));
        QCOMPARE(morlaCli({u"uncode"_s, p.folder, p.text, u"2"_s}).status, 0);
        const Run r = morlaCli({u"code"_s, p.folder, p.text, u"30"_s, u"40"_s, u"5"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, u"2\n"_s);
        QVERIFY(!QFileInfo::exists(memos + u"mem00002.rtf"_s));
        QCOMPARE(morlatest::readAll(memos + u"unattached-mem00002.rtf"_s),
                 QByteArray("{\\rtf1 second\\par}"));
        QCOMPARE(morlatest::readAll(memos + u"mem00001.rtf"_s), QByteArray("{\\rtf1 first\\par}"));
    }

    // The counts of a values node's codes: reindex counts them anew from every catalog (after a
    // kill between a catalog's write and its counts, say), and taking a text out lowers them by
    // its codings.
    void valuesCounts_reindexRecounts_removeFilesLowers()
    {
        Project p;
        const QString second = p.dir.filePath(u"interview2.txt"_s);
        morlatest::writeAll(second, "Another interview.\n");
        QCOMPARE(morlaCli({u"add-files"_s, p.folder, second}).status, 0);
        for (const QString &t : {p.text, p.text, second})
            QCOMPARE(morlaCli({u"code"_s, p.folder, t, u"0"_s, u"5"_s, u"5"_s}).status, 0);
        QCOMPARE(p.numCod(4, u"Paid"_s), 3);
        {
            VariableTable t(variableTablePath(p.folder, 4));
            QVERIFY(t.open());
            QVERIFY(t.setNumCod(t.findRowByName(u"Paid"_s), 7));
        }
        Run r = morlaCli({u"reindex"_s, p.folder});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(p.numCod(4, u"Paid"_s), 3);
        r = morlaCli({u"remove-files"_s, p.folder, p.text});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(p.numCod(4, u"Paid"_s), 1);
        QVERIFY(!QFileInfo::exists(p.catalogPath()));
    }
};

MORLA_TEST(TestCodingCli)
#include "tst_codingcli.moc"

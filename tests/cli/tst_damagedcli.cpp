// Project folders damaged the way users damage them: the project still opens, says what is
// wrong naming the file, and loses nothing more than the damage.
#include "core/catalog/catalogfilename.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

morlatest::ProgramRun morlaCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

// P.mpf with two texts, Anger (4) and Work (5), four codings, a segment memo of the first
// text (folder memo2) and a node memo.
struct Project
{
    QTemporaryDir dir;
    QString folder;
    QString t1, t2;
    bool ok = true;

    Project()
    {
        folder = dir.filePath(u"P.mpf"_s);
        t1 = dir.filePath(u"t1.txt"_s);
        t2 = dir.filePath(u"t2.txt"_s);
        morlatest::writeAll(t1, "First line of the interview.\nSecond line, about work and "
                                "pay.\nThird line.\n");
        morlatest::writeAll(t2, "Another text here.\n");
        const QList<QStringList> steps = {
            {u"new"_s, dir.path(), u"P"_s, t1, t2},
            {u"add-node"_s, folder, u"1"_s, u"Anger"_s, u"--side"_s},
            {u"add-node"_s, folder, u"4"_s, u"Work"_s, u"--side"_s},
            {u"code"_s, folder, t1, u"0"_s, u"10"_s, u"5"_s},
            {u"code"_s, folder, t1, u"20"_s, u"40"_s, u"4"_s},
            {u"code"_s, folder, t1, u"5"_s, u"30"_s, u"4"_s},
            {u"code"_s, folder, t2, u"0"_s, u"5"_s, u"4"_s},
        };
        for (const QStringList &s : steps)
            ok = ok && morlaCli(s).status == 0;
        QDir().mkpath(folder + u"/memo2"_s);
        morlatest::writeAll(folder + u"/memo2/mem00001.rtf"_s, "{\\rtf1 A memo.\\par}");
    }
    QByteArray t2Catalog; // set by a damage that codes the second text first
    QString catalog1() const { return catalogFileName(folder, t1); }
    QString path(const QString &name) const { return folder + u'/' + name; }
};

// The catalog lines without their chain fields: begin, end, node, number.
QStringList codings(const QByteArray &catalog)
{
    QStringList out;
    for (const QByteArray &line : catalog.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 7 && f.at(2) != "0")
            out << QString::fromLatin1(f.at(0) + ' ' + f.at(1) + ' ' + f.at(2) + ' ' + f.at(3));
    }
    return out;
}

} // namespace

class TestDamagedCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damagedFolder_opensSaysWhatAndKeepsTheRest_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("args"); // after the folder; T1 stands for the text
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("catalog cut mid-line")
            << u"catalog cut"_s << QStringList{u"code"_s, u"T1"_s, u"1"_s, u"3"_s, u"4"_s} << 0
            << u"the line was left out"_s;
        QTest::newRow("node file lost a line")
            << u"node line lost"_s << QStringList{u"rename"_s, u"5"_s, u"Job"_s} << 0
            << u"The node file lacked node 3"_s;
        QTest::newRow("node file lost a code's line")
            << u"code line lost"_s << QStringList{u"code"_s, u"T1"_s, u"1"_s, u"3"_s, u"4"_s} << 0
            << u"The node file lacked node 5, which the catalog "_s;
        QTest::newRow("node file lost a code's line, tree printed")
            << u"code line lost"_s << QStringList{u"print-tree"_s} << 0
            << u"The node file lacked node 5, which the catalog "_s;
        QTest::newRow("node file lost a parent code's line")
            << u"parent line lost"_s << QStringList{u"code"_s, u"T1"_s, u"1"_s, u"3"_s, u"5"_s} << 0
            << u"Node 6 \"Rage\" stood under the files node"_s;
        QTest::newRow("node file cut to nothing")
            << u"node file emptied"_s << QStringList{u"reindex"_s} << 1
            << u"P.nod: the file holds no node (it is empty)"_s;
        QTest::newRow("files table of another project")
            << u"foreign table"_s << QStringList{u"retrieve"_s, u"4"_s} << 0
            << u"db1.dbf of node \"files\" does not belong to this project"_s;
        QTest::newRow("text vanished")
            << u"text vanished"_s << QStringList{u"code"_s, u"T1"_s, u"1"_s, u"3"_s, u"4"_s} << 1
            << u"Cannot read the text file "_s;
        QTest::newRow("text became binary")
            << u"text binary"_s << QStringList{u"retrieve"_s, u"4"_s} << 0
            << u"t1.txt holds no text"_s;
        QTest::newRow("files table miscounted, rebuilt")
            << u"table miscounted"_s << QStringList{u"remove-files"_s, u"T2"_s} << 0
            << u"the header counts 1 records, but the file holds 2"_s;
        QTest::newRow("node file cut inside its last line, printed")
            << u"node file cut"_s << QStringList{u"tree"_s} << 1
            << u"line 6: the file ends inside this line"_s;
        QTest::newRow("rich text cut, coded")
            << u"rich text cut"_s << QStringList{u"code"_s, u"T1"_s, u"1"_s, u"3"_s, u"4"_s} << 0
            << u"t1.txt ends before its groups are closed"_s;
        QTest::newRow("rich text cut, retrieved")
            << u"rich text cut"_s << QStringList{u"retrieve"_s, u"4"_s} << 0
            << u"t1.txt ends before its groups are closed"_s;
        QTest::newRow("memo folder is a file")
            << u"memo file"_s << QStringList{u"retrieve"_s, u"--memos"_s, u"4"_s} << 0
            << u"memo2 of the text"_s;
    }
    void damagedFolder_opensSaysWhatAndKeepsTheRest()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, said);
        Project p;
        QVERIFY(p.ok);
        const QByteArray catalog = morlatest::readAll(p.catalog1());
        const QByteArray nod = morlatest::readAll(p.path(u"P.nod"_s));
        const QByteArray table = morlatest::readAll(p.path(u"db1.dbf"_s));
        QByteArray damaged;
        if (damage == u"catalog cut"_s) {
            // Cut in the middle of the third segment's line.
            const qsizetype at = catalog.indexOf('\n', catalog.indexOf('\n') + 1);
            damaged = catalog.left(at + 1 + 9);
            morlatest::writeAll(p.catalog1(), damaged);
        } else if (damage == u"node line lost"_s) {
            QList<QByteArray> lines = nod.split('\n');
            lines.removeAt(3); // node 3, the second text
            morlatest::writeAll(p.path(u"P.nod"_s), lines.join('\n'));
        } else if (damage == u"code line lost"_s) {
            QList<QByteArray> lines = nod.split('\n');
            lines.removeAt(5); // node 5, Work: the highest identifier, coded in t1
            morlatest::writeAll(p.path(u"P.nod"_s), lines.join('\n'));
        } else if (damage == u"parent line lost"_s) {
            // Anger gets a coded sub node, then loses its line: the sub node's line follows the
            // files node's texts and so goes under the files node.
            QCOMPARE(morlaCli({u"add-node"_s, p.folder, u"4"_s, u"Rage"_s}).out.trimmed(), u"6"_s);
            QCOMPARE(morlaCli({u"code"_s, p.folder, p.t2, u"6"_s, u"9"_s, u"6"_s}).status, 0);
            p.t2Catalog = morlatest::readAll(catalogFileName(p.folder, p.t2));
            QList<QByteArray> lines = morlatest::readAll(p.path(u"P.nod"_s)).split('\n');
            QVERIFY(lines.at(4).startsWith("4 1 "));
            lines.removeAt(4);
            morlatest::writeAll(p.path(u"P.nod"_s), lines.join('\n'));
        } else if (damage == u"node file emptied"_s) {
            morlatest::writeAll(p.path(u"P.nod"_s), QByteArray());
        } else if (damage == u"foreign table"_s) {
            QTemporaryDir other;
            const QString t = other.filePath(u"elsewhere.txt"_s);
            morlatest::writeAll(t, "Some other text.\n");
            QCOMPARE(morlaCli({u"new"_s, other.path(), u"Q"_s, t}).status, 0);
            damaged = morlatest::readAll(other.filePath(u"Q.mpf/db1.dbf"_s));
            morlatest::writeAll(p.path(u"db1.dbf"_s), damaged);
            QFile::remove(p.path(u"db1.MDX"_s));
        } else if (damage == u"text vanished"_s) {
            QFile::remove(p.t1);
        } else if (damage == u"text binary"_s) {
            QByteArray binary("\x7F"
                              "ELF\x02\x01\x01",
                              7);
            binary += QByteArray(200, '\0') + "garbage";
            morlatest::writeAll(p.t1, binary);
        } else if (damage == u"table miscounted"_s) {
            damaged = table;
            damaged[4] = 1; // the record count, 2 as written
            morlatest::writeAll(p.path(u"db1.dbf"_s), damaged);
        } else if (damage == u"node file cut"_s) {
            damaged = nod.left(nod.lastIndexOf("Work") + 2);
            morlatest::writeAll(p.path(u"P.nod"_s), damaged);
        } else if (damage == u"rich text cut"_s) {
            morlatest::writeAll(p.t1, "{\\rtf1\\ansi First line of the interview.\\par Second "
                                      "line, about work and pay.\\par Third line.");
        } else if (damage == u"memo file"_s) {
            QDir(p.path(u"memo2"_s)).removeRecursively();
            morlatest::writeAll(p.path(u"memo2"_s), "not a folder");
        }

        args.replaceInStrings(u"T1"_s, p.t1);
        args.replaceInStrings(u"T2"_s, p.t2);
        args.insert(1, p.folder);
        const QByteArray nodBefore = morlatest::readAll(p.path(u"P.nod"_s));
        const morlatest::ProgramRun r = morlaCli(args);
        QVERIFY2(r.status == status, qPrintable(r.err));
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        if (args.first() == u"print-tree"_s) {
            // The tree is printed as the window shows it, and printing it writes nothing.
            QVERIFY2(r.out.contains(u"5  '---Lost node 5"_s), qPrintable(r.out));
            QCOMPARE(morlatest::readAll(p.path(u"P.nod"_s)), nodBefore);
        }

        // Nothing but the damage is lost.
        if (damage == u"catalog cut"_s) {
            const QStringList now = codings(morlatest::readAll(p.catalog1()));
            for (const QString &c : codings(damaged.left(damaged.lastIndexOf('\n'))))
                QVERIFY2(now.contains(c), qPrintable(c));
            const QStringList kept =
                QDir(p.folder).entryList({QFileInfo(p.catalog1()).fileName() + u".damaged-*"_s});
            QCOMPARE(kept.size(), 1);
            QCOMPARE(morlatest::readAll(p.path(kept.first())), damaged);
        } else if (damage == u"node line lost"_s) {
            QCOMPARE(morlatest::readAll(p.path(u"P.nod"_s)),
                     QByteArray(nod).replace("Work", "Job"));
            QCOMPARE(morlatest::readAll(p.path(u"db1.dbf"_s)), table);
        } else if (damage == u"code line lost"_s) {
            // Work's coding is still there, under the node put back, which a change of the tree
            // stores; a new node does not take its identifier.
            const QStringList now = codings(morlatest::readAll(p.catalog1()));
            for (const QString &c : codings(catalog))
                QVERIFY2(now.contains(c), qPrintable(now.join(u" | "_s)));
            QCOMPARE(morlaCli({u"add-node"_s, p.folder, u"4"_s, u"Pay"_s}).out.trimmed(), u"6"_s);
            const QString tree = morlaCli({u"print-tree"_s, p.folder}).out;
            QVERIFY2(tree.contains(u"5  '---Lost node 5"_s), qPrintable(tree));
        } else if (damage == u"parent line lost"_s) {
            // Anger's codings are kept under the node put back, Rage's under Rage, which left
            // the files node.
            QVERIFY2(r.err.contains(u"The node file lacked node 4, which 2 catalogs"_s),
                     qPrintable(r.err));
            const QStringList now = codings(morlatest::readAll(p.catalog1()));
            for (const QString &c : codings(catalog))
                QVERIFY2(now.contains(c), qPrintable(now.join(u" | "_s)));
            const QStringList now2 = codings(morlatest::readAll(catalogFileName(p.folder, p.t2)));
            QCOMPARE(now2, codings(p.t2Catalog));
            QVERIFY(morlaCli({u"rename"_s, p.folder, u"5"_s, u"Job"_s}).status == 0);
            const QString tree = morlaCli({u"print-tree"_s, p.folder}).out;
            QVERIFY2(tree.contains(u"6  |---Rage"_s) && tree.contains(u"4  '---Lost node 4"_s),
                     qPrintable(tree));
            const QString table = morlaCli({u"table"_s, p.folder, u"1"_s}).out;
            QVERIFY2(!table.contains(u"Rage"_s), qPrintable(table));
        } else if (damage == u"node file emptied"_s) {
            // No command takes the project for one without nodes or writes over its files.
            for (const QStringList &more :
                 {QStringList{u"print-tree"_s, p.folder},
                  QStringList{u"export-qdpx"_s, p.folder, p.path(u"../P.qdpx"_s)}}) {
                const morlatest::ProgramRun m = morlaCli(more);
                QVERIFY2(m.status == 1 && m.err.contains(said), qPrintable(m.err));
            }
            QCOMPARE(morlatest::readAll(p.path(u"P.nod"_s)), QByteArray());
            QCOMPARE(morlatest::readAll(p.path(u"db1.dbf"_s)), table);
            QCOMPARE(morlatest::readAll(p.catalog1()), catalog);
            return;
        } else if (damage == u"foreign table"_s) {
            QCOMPARE(morlatest::readAll(p.path(u"db1.dbf"_s)), damaged);
        } else if (damage == u"memo file"_s) {
            QCOMPARE(morlatest::readAll(p.path(u"memo2"_s)), QByteArray("not a folder"));
        } else if (damage == u"table miscounted"_s) {
            // The table is rebuilt without the text taken out, the file as it was kept beside.
            const QStringList kept = QDir(p.folder).entryList({u"db1.dbf.damaged-*"_s});
            QCOMPARE(kept.size(), 1);
            QCOMPARE(morlatest::readAll(p.path(kept.first())), damaged);
            const QString rows = morlaCli({u"table"_s, p.folder, u"1"_s}).out;
            QVERIFY2(rows.contains(p.t1) && !rows.contains(p.t2), qPrintable(rows));
        } else if (damage == u"node file cut"_s) {
            // What could be read is printed, up to the name cut short.
            QVERIFY2(r.out.contains(u" Anger\r\n"_s) && r.out.endsWith(u" Wo\r\n"_s),
                     qPrintable(r.out));
            QCOMPARE(morlatest::readAll(p.path(u"P.nod"_s)), damaged);
        } else if (damage == u"rich text cut"_s && args.first() == u"retrieve"_s) {
            QVERIFY2(r.out.contains(u"of the interview"_s), qPrintable(r.out));
        }
        if (damage != u"catalog cut"_s && damage != u"code line lost"_s &&
            damage != u"parent line lost"_s &&
            !(damage == u"rich text cut"_s && args.first() == u"code"_s))
            QCOMPARE(morlatest::readAll(p.catalog1()), catalog);
        const morlatest::ProgramRun tree = morlaCli({u"print-tree"_s, p.folder});
        QCOMPARE(tree.status, 0);
    }
};

MORLA_TEST(TestDamagedCli)
#include "tst_damagedcli.moc"

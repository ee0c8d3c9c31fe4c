// morla-cli on a full disk, on damaged and hostile project folders: a failure is reported with
// the file's name and exit status 1, and leaves every file as it was.
#include "core/catalog/catalogfilename.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/dbase/dbftable.h"
#include "core/variables/variabletable.h"
#include "support/core/fulldisk.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Run = morlatest::ProgramRun;

Run morlaCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

// Alpha.mpf in parent with one coded text (kept in a folder of its own), the code Anger (3)
// and Work (4), a values node with its child Paid (5).
struct Project
{
    QTemporaryDir texts;
    QString folder;
    QString text;
    QString secondText; // not in the project
    QByteArray nod;

    explicit Project(const QString &parent)
    {
        folder = parent + u"/Alpha.mpf"_s;
        text = texts.filePath(u"interview1.txt"_s);
        QDir().mkpath(folder);
        morlatest::writeAll(text, "First line of the interview.\nSecond line, about work.\n");
        secondText = texts.filePath(u"interview2.txt"_s);
        morlatest::writeAll(secondText, "Another interview.\n");
        nod = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 " + text.toUtf8() +
              "\r\n3 1 0 0 0 Anger\r\n4 1 0 0 8 Work\r\n5 2 0 0 0 Paid\r\n";
        NodeTree tree;
        QString error;
        if (!parseNodeFile(tree, nod, u"sample"_s).ok ||
            !createFilesTable(tree.filesNode(), folder, &error) ||
            !createVariableTableFor(tree.findNodeById(4), folder, 1, &error))
            qWarning("%s", qPrintable(error));
        morlatest::writeAll(nodeFile(), nod);
        morlatest::writeAll(catalogPath(), "0 55 0 0 0 0 Alpha\r\n0 10 5 1 -1 -1 Paid\r\n");
    }
    QString nodeFile() const { return folder + u"/Alpha.nod"_s; }
    QString catalogPath() const { return catalogFileName(folder, text); }
    QString path(const QString &name) const { return folder + u'/' + name; }
    // Every file of the project folder with its bytes.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            out.insert(name, morlatest::readAll(path(name)));
        return out;
    }
    int numCod(qint32 tableId, const QString &row) const
    {
        VariableTable t(variableTablePath(folder, tableId));
        if (!t.open())
            return -1;
        return t.dbf().value(t.findRowByName(row), kFieldNumCod).toInt();
    }
};

} // namespace

class TestRobustCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every change on a full disk fails, says which file, and leaves the project as it was.
    void fullDisk_changeFailsAndNothingChanges_data()
    {
        QTest::addColumn<QStringList>("args"); // after the project folder
        QTest::addColumn<QString>("named");    // the file the message names
        QTest::newRow("rename") << QStringList{u"rename"_s, u"3"_s, QString(150, u'A')}
                                << u"Alpha.nod"_s;
        QTest::newRow("add-node") << QStringList{u"add-node"_s, u"3"_s, QString(150, u'B')}
                                  << u"Alpha.nod"_s;
        QTest::newRow("code") << QStringList{u"code"_s, u"TEXT"_s, u"0"_s, u"20"_s, u"3"_s}
                              << u".cat"_s;
        QTest::newRow("uncode") << QStringList{u"uncode"_s, u"TEXT"_s, u"1"_s} << u".cat"_s;
        QTest::newRow("remove-files")
            << QStringList{u"remove-files"_s, u"TEXT"_s} << u"Alpha.nod"_s;
        QTest::newRow("add-files") << QStringList{u"add-files"_s, u"SECOND"_s} << u"Alpha.nod"_s;
        QTest::newRow("variables-add")
            << QStringList{u"variables-add"_s, u"4"_s, u"Age"_s, u"0"_s} << u"_$tbl.dbf"_s;
    }
    void fullDisk_changeFailsAndNothingChanges()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        morlatest::FullDisk disk(512);
        MORLA_REQUIRE_FULL_DISK(disk);
        Project p(disk.path());
        // Catalog lines to fill the catalog's last page, so that a new one needs room.
        QByteArray catalog = "0 55 0 0 0 0 Alpha\r\n0 10 5 1 -1 -1 Paid\r\n";
        for (int i = 0; catalog.size() < 4000; ++i)
            catalog += "20 30 3 " + QByteArray::number(i + 2) + " -1 -1 Anger\r\n";
        QVERIFY(morlatest::writeAll(p.catalogPath(), catalog));
        const int paidBefore = p.numCod(4, u"Paid"_s);
        const int fileBefore = p.numCod(1, p.text);
        const QMap<QString, QByteArray> before = p.files();
        // Room for the lock file alone: the command takes the project, and its change finds
        // no room.
        QVERIFY(disk.fill(4096));
        args.insert(1, p.folder);
        args.replaceInStrings(u"TEXT"_s, p.text);
        args.replaceInStrings(u"SECOND"_s, p.secondText);
        const Run r = morlaCli(args);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(named), qPrintable(r.err));
        QCOMPARE(p.files(), before);
        disk.makeRoom();
        QCOMPARE(p.numCod(4, u"Paid"_s), paidBefore);
        QCOMPARE(p.numCod(1, p.text), fileBefore);
    }

    // Without room for the lock file no command changes the project, even one whose change
    // would need no room (a value written in place): another could be changing it unseen. A
    // command that only reads works, and says that it holds no lock.
    void fullDisk_noRoomForTheLock_writersRefuseReadersRead_data()
    {
        QTest::addColumn<QStringList>("args"); // after the project folder
        QTest::addColumn<int>("status");
        QTest::newRow("set-value")
            << QStringList{u"set-value"_s, u"4"_s, u"Paid"_s, u"Note"_s, u"new"_s} << 1;
        QTest::newRow("uncode") << QStringList{u"uncode"_s, u"TEXT"_s, u"1"_s} << 1;
        QTest::newRow("print-tree") << QStringList{u"print-tree"_s} << 0;
        QTest::newRow("retrieve") << QStringList{u"retrieve"_s, u"5"_s} << 0;
    }
    void fullDisk_noRoomForTheLock_writersRefuseReadersRead()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        morlatest::FullDisk disk(512);
        MORLA_REQUIRE_FULL_DISK(disk);
        Project p(disk.path());
        QCOMPARE(morlaCli({u"variables-add"_s, p.folder, u"4"_s, u"Note"_s, u"20"_s}).status, 0);
        const QMap<QString, QByteArray> before = p.files();
        QVERIFY(disk.fill());
        args.insert(1, p.folder);
        args.replaceInStrings(u"TEXT"_s, p.text);
        const Run r = morlaCli(args);
        QVERIFY2(r.status == status, qPrintable(r.err));
        QVERIFY2(r.err.contains(u"morla.lock"_s) && r.err.contains(u"No space left on device"_s),
                 qPrintable(r.err));
        if (status != 0)
            QVERIFY2(r.err.contains(u"Nothing was changed."_s), qPrintable(r.err));
        else
            QVERIFY2(!r.out.isEmpty(), qPrintable(r.err));
        QCOMPARE(p.files(), before);
    }

    // A project is made whole or not at all: on a disk that fills on the way nothing is left,
    // and once there is room the same project is made and opens.
    void fullDisk_newProjectAllOrNothing()
    {
        morlatest::FullDisk disk(512);
        MORLA_REQUIRE_FULL_DISK(disk);
        QTemporaryDir texts;
        const QString text = texts.filePath(u"a.txt"_s);
        QVERIFY(morlatest::writeAll(text, "Some text.\n"));
        const QString folder = disk.filePath(u"P.mpf"_s);
        int failed = 0;
        int made = 0;
        for (int pages = 0; pages <= 8; ++pages) {
            QVERIFY(disk.fill(pages * 4096));
            const QStringList before =
                QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            Run r = morlaCli({u"new"_s, disk.path(), u"P"_s, text});
            if (r.status != 0) {
                ++failed;
                QVERIFY2(r.err.contains(u"P.mpf"_s), qPrintable(r.err));
                QCOMPARE(QDir(disk.path())
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                         before);
            } else {
                ++made;
                r = morlaCli({u"print-tree"_s, folder});
                QVERIFY2(r.status == 0 && r.out.contains(text), qPrintable(r.err));
                QVERIFY(QDir(folder).removeRecursively());
            }
            disk.makeRoom();
        }
        QVERIFY(failed > 0 && made > 0);
        QCOMPARE(morlaCli({u"new"_s, disk.path(), u"P"_s, text}).status, 0);
        QVERIFY(QFileInfo::exists(folder + u"/P.nod"_s));
    }

    // A read never writes: not an index that is out of date, which it reports.
    void table_readsOnly_andReportsAStaleIndex()
    {
        QTemporaryDir dir;
        Project p(dir.path());
        const QString mdx = DbfTable::indexPath(p.path(u"db4.dbf"_s));
        const QByteArray old = morlatest::readAll(mdx);
        {
            DbfTable t;
            QVERIFY(t.open(p.path(u"db4.dbf"_s)));
            QVERIFY(t.appendRow({{kFieldIx, 0}, {kFieldId, 9}, {kFieldName, u"Extra"_s}}));
        }
        QVERIFY(morlatest::writeAll(mdx, old)); // the index of before the change
        const QMap<QString, QByteArray> before = p.files();
        const Run r = morlaCli({u"table"_s, p.folder, u"4"_s});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(u"Extra"_s), qPrintable(r.out));
        QVERIFY2(r.err.contains(u"does not match"_s), qPrintable(r.err));
        QCOMPARE(p.files(), before);
    }

    void text_notARegularFile_refused()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(u"pipe.txt"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString &path : {u"/dev/zero"_s, fifo}) {
            const Run r = morlaCli({u"text"_s, path});
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(path) && r.err.contains(u"not a regular file"_s),
                     qPrintable(r.err));
        }
    }

    // A project file that is a link is never written through, whatever the command; nor is a
    // file marked read-only replaced, nor a file with a second name (a hard link) written in
    // place or replaced.
    void linkInProject_refusedNamingIt_data()
    {
        QTest::addColumn<QString>("kind"); // symbolic, hard or read-only
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("args");
        const QStringList rename{u"rename"_s, u"3"_s, u"Rage"_s};
        const QStringList code{u"code"_s, u"TEXT"_s, u"0"_s, u"20"_s, u"3"_s};
        const QStringList rebuild{u"variables-add"_s, u"4"_s, u"Age"_s, u"0"_s};
        const QStringList inPlace{u"set-value"_s, u"4"_s, u"Paid"_s, u"Note"_s, u"new"_s};
        QTest::newRow("node file") << u"symbolic"_s << u"Alpha.nod"_s << rename;
        QTest::newRow("catalog") << u"symbolic"_s << u"CATALOG"_s << code;
        QTest::newRow("table") << u"symbolic"_s << u"db4.dbf"_s << rebuild;
        QTest::newRow("node file, hard link") << u"hard"_s << u"Alpha.nod"_s << rename;
        QTest::newRow("catalog, hard link") << u"hard"_s << u"CATALOG"_s << code;
        QTest::newRow("table rebuilt, hard link") << u"hard"_s << u"db4.dbf"_s << rebuild;
        QTest::newRow("table row, hard link") << u"hard"_s << u"db4.dbf"_s << inPlace;
        QTest::newRow("node file, read-only") << u"read-only"_s << u"Alpha.nod"_s << rename;
        QTest::newRow("catalog, read-only") << u"read-only"_s << u"CATALOG"_s << code;
        QTest::newRow("table rebuilt, read-only") << u"read-only"_s << u"db4.dbf"_s << rebuild;
        QTest::newRow("table row, read-only") << u"read-only"_s << u"db4.dbf"_s << inPlace;
    }
    void linkInProject_refusedNamingIt()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        Project p(dir.path());
        if (args.first() == u"set-value"_s)
            QCOMPARE(morlaCli({u"variables-add"_s, p.folder, u"4"_s, u"Note"_s, u"20"_s}).status,
                     0);
        const QString inProject = file == u"CATALOG"_s ? p.catalogPath() : p.path(file);
        const QString outside = dir.filePath(u"users-own-file"_s);
        const QByteArray before = morlatest::readAll(inProject);
        if (kind == u"symbolic"_s) {
            QVERIFY(QFile::rename(inProject, outside));
            QVERIFY(QFile::link(outside, inProject));
        } else if (kind == u"hard"_s) {
            QCOMPARE(::link(QFile::encodeName(inProject).constData(),
                            QFile::encodeName(outside).constData()),
                     0);
        } else {
            QVERIFY(QFile::setPermissions(inProject,
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        args.insert(1, p.folder);
        args.replaceInStrings(u"TEXT"_s, p.text);
        const Run r = morlaCli(args);
        QCOMPARE(r.status, 1);
        const QString why = kind == u"symbolic"_s ? u"symbolic link"_s
                            : kind == u"hard"_s   ? u"hard links"_s
                                                  : u"read-only"_s;
        QVERIFY2(r.err.contains(QFileInfo(inProject).fileName()) && r.err.contains(why),
                 qPrintable(r.err));
        if (kind == u"symbolic"_s) {
            QCOMPARE(morlatest::readAll(outside), before);
            QVERIFY(QFileInfo(inProject).isSymLink());
        } else {
            QCOMPARE(morlatest::readAll(inProject), before);
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(inProject).constData(), &st), 0);
            QCOMPARE(st.st_nlink, nlink_t(kind == u"hard"_s ? 2 : 1));
            if (kind == u"hard"_s)
                QCOMPARE(morlatest::readAll(outside), before);
        }
    }

    void names_aTableCannotHold_refused()
    {
        QTemporaryDir dir;
        Project p(dir.path());
        // Paid is a row of Work's table, which keeps names in Windows-1252.
        for (const QStringList &args :
             {QStringList{u"rename"_s, p.folder, u"5"_s, u"Pay \u0141\u00F3d\u017A"_s},
              QStringList{u"add-node"_s, p.folder, u"4"_s, u"\u4E2D\u6587"_s}}) {
            const Run r = morlaCli(args);
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(u"Windows code page 1252"_s), qPrintable(r.err));
        }
        QCOMPARE(morlatest::readAll(p.nodeFile()), p.nod);
        // A text value with a line break would break the table's printout into lines.
        QCOMPARE(morlaCli({u"variables-add"_s, p.folder, u"4"_s, u"Note"_s, u"20"_s}).status, 0);
        const QByteArray table = morlatest::readAll(p.path(u"db4.dbf"_s));
        const Run r =
            morlaCli({u"set-value"_s, p.folder, u"4"_s, u"Paid"_s, u"Note"_s, u"two\nlines"_s});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(u"line break"_s), qPrintable(r.err));
        QCOMPARE(morlatest::readAll(p.path(u"db4.dbf"_s)), table);
        // Outside a values node such names are stored.
        QCOMPARE(morlaCli({u"rename"_s, p.folder, u"3"_s, u"\u0141\u00F3d\u017A"_s}).status, 0);
    }

    // A damaged node file: the project opens, says what was wrong, and keeps the file as it
    // was before it writes over it.
    void damagedNodeFile_keptBeforeTheFirstWrite()
    {
        QTemporaryDir dir;
        Project p(dir.path());
        QByteArray damaged = p.nod;
        damaged.replace("\r\n", "\r");
        QVERIFY(morlatest::writeAll(p.nodeFile(), damaged));
        const Run r = morlaCli({u"rename"_s, p.folder, u"3"_s, u"Rage"_s});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.contains(u"CR alone"_s), qPrintable(r.err));
        const QStringList kept = QDir(p.folder).entryList({u"Alpha.nod.damaged-*"_s});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(morlatest::readAll(p.path(kept.first())), damaged);
        QByteArray renamed = p.nod;
        renamed.replace("3 1 0 0 0 Anger", "3 1 0 0 0 Rage");
        QCOMPARE(morlatest::readAll(p.nodeFile()), renamed);
    }

    // A node file cut inside the line of its last node loses that node; a new node must not take
    // its identifier, which the catalog and Work's table still use.
    void cutNodeFile_newNodesDoNotTakeLostIdentifiers()
    {
        QTemporaryDir dir;
        Project p(dir.path());
        QByteArray cut = p.nod;
        cut.chop(QByteArray("0 0 0 Paid\r\n").size()); // "... 5 2" is left of Paid's line
        QVERIFY(morlatest::writeAll(p.nodeFile(), cut));
        const Run r = morlaCli({u"add-node"_s, p.folder, u"3"_s, u"New"_s});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, u"6\n"_s);
        QVERIFY2(r.err.contains(u"the line was left out"_s) && r.err.contains(u"from 6 on"_s),
                 qPrintable(r.err));
    }

    // A tree deeper than a stack of calls reaches: every command works on it.
    void deepTree_commandsWork()
    {
        QTemporaryDir dir;
        Project p(dir.path());
        constexpr int depth = 30000;
        QByteArray nod = p.nod;
        for (int level = 2; level <= depth; ++level)
            nod += QByteArray::number(level + 4) + ' ' + QByteArray::number(level) + " 0 0 0 n\r\n";
        QVERIFY(morlatest::writeAll(p.nodeFile(), nod));
        Run r = morlaCli({u"rename"_s, p.folder, u"3"_s, u"Rage"_s});
        QCOMPARE(r.status, 0);
        r = morlaCli({u"print-tree"_s, p.folder});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.count(u'\n') > depth);
        r = morlaCli({u"delete"_s, p.folder, u"5"_s});
        QCOMPARE(r.status, 0);
        r = morlaCli({u"tree"_s, p.folder});
        QCOMPARE(r.status, 0);
    }
};

MORLA_TEST(TestRobustCli)
#include "tst_robustcli.moc"

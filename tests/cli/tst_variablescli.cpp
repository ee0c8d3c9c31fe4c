/*
 * Runs morla-cli's values-table and variable subcommands on a project folder built from kNodeFile
 * and checks the outcome in the files themselves. It reads the table's columns and rows through
 * the vartest helpers, verifies its index, and checks the state field of the node's line in the
 * node file. The round trip adds variables to the files node's table, sets values, prints the
 * table and removes variables again. The refusal test first adds a whole-number variable n and
 * snapshots every file's bytes; it then demands that a refused command exit with 1, name its
 * reason and change no file.
 */
#include "support/core/testregistry.h"
#include "support/core/vartestutil.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Files (two text files), Emotions (4) with two children, Work (7) a values node.
const QByteArray kNodeFile = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                             "2 2 0 8421376 0 /home/ann/interview1.rtf\r\n"
                             "3 2 0 8421376 0 /home/ann/notes.txt\r\n"
                             "4 1 0 255 0 Emotions\r\n5 2 0 33023 0 Anger\r\n6 2 0 32768 0 Joy\r\n"
                             "7 1 0 16711680 8 Work\r\n8 2 0 0 0 Paid\r\n9 2 0 0 0 Unpaid\r\n";

using Run = morlatest::ProgramRun;

// The same launcher as in the tree tests: the built program run with these arguments.
Run cli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

} // namespace

// morla-cli's subcommands for values tables and variables, run as the user runs them.
class TestVariablesCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addSetRemove_roundTrip()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QVERIFY(morlatest::makeProjectFolder(folder, kNodeFile));
        // Table 1 belongs to the files node, and the project as made already has it, since
        // variables-add on it succeeds while on Emotions it is refused.
        const QString table = variableTablePath(folder, 1);

        // Names and sizes come in pairs: age 0, group 20, zero 00.
        Run r = cli({u"variables-add"_s, folder, u"1"_s, u"age"_s, u"0"_s, u"group"_s, u"20"_s,
                     u"zero"_s, u"00"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = cli({u"set-value"_s, folder, u"1"_s, u"/home/ann/notes.txt"_s, u"age"_s, u"42"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // GROUP finds the column group, because names are matched without regard to case; AGE
        // below is matched the same way.
        r = cli({u"set-value"_s, folder, u"1"_s, u"/home/ann/interview1.rtf"_s, u"GROUP"_s,
                 u"\u00C6ldre"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = cli({u"table"_s, folder, u"1"_s});
        // Five program columns lead, then the variables in the order they were added. Rows follow
        // SeqNum, and cells never set print empty.
        QCOMPARE(r.out, u"z__ix\tz__id\tName\tSeqNum\tNumCod\tage\tgroup\tzero\n"
                        "0\t2\t/home/ann/interview1.rtf\t1\t0\t\t\u00C6ldre\t\n"
                        "1\t3\t/home/ann/notes.txt\t2\t0\t42\t\t\n"_s);

        r = cli({u"variables-remove"_s, folder, u"1"_s, u"zero"_s, u"AGE"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Past the five program columns only group is left. Its values survive the removal of the
        // others, and the unset one reads as a null string.
        QCOMPARE(vartest::fieldNames(table).mid(5), QStringList{u"group"_s});
        QCOMPARE(vartest::rowsOf(table, {u"SeqNum"_s, u"group"_s}),
                 (QList<QVariantList>{{1, u"\u00C6ldre"_s}, {2, QString()}}));
        vartest::verifyIndex(table);
    }

    void valuesCreateAndRemove()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QVERIFY(morlatest::makeProjectFolder(folder, kNodeFile));
        Run r = cli({u"values-create"_s, folder, u"4"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // A new table gets one row per child of Emotions in tree order: Anger 1, Joy 2.
        QCOMPARE(
            vartest::rowsOf(variableTablePath(folder, 4), {u"z__ix"_s, u"Name"_s, u"SeqNum"_s}),
            (QList<QVariantList>{{1, u"Anger"_s, 1}, {2, u"Joy"_s, 2}}));
        vartest::verifyIndex(variableTablePath(folder, 4));
        // The node's fifth field goes from 0 to 8 once it has a table. Removing Work's table below
        // turns its 8 back to 0.
        QVERIFY(morlatest::readAll(folder + u"/Alpha.nod"_s).contains("4 1 0 255 8 Emotions"));

        r = cli({u"values-remove"_s, folder, u"7"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(variableTablePath(folder, 7)));
        QVERIFY(!QFileInfo::exists(folder + u"/db7.MDX"_s));
        QVERIFY(morlatest::readAll(folder + u"/Alpha.nod"_s).contains("7 1 0 16711680 0 Work"));
    }

    void refusals_changeNothing_data()
    {
        QTest::addColumn<QStringList>("args"); // after the project folder
        QTest::addColumn<QString>("says");
        // SEQNUM clashes with the program's SeqNum column, regardless of case.
        QTest::newRow("add: a column already")
            << QStringList{u"variables-add"_s, u"1"_s, u"new"_s, u"0"_s, u"SEQNUM"_s, u"0"_s}
            << u"already has a column named \"SEQNUM\""_s;
        // x and X in one command count as the same name.
        QTest::newRow("add: twice")
            << QStringList{u"variables-add"_s, u"1"_s, u"x"_s, u"0"_s, u"X"_s, u"5"_s}
            << u"already in the list"_s;
        QTest::newRow("add: bad size")
            << QStringList{u"variables-add"_s, u"1"_s, u"x"_s, u"1.5"_s} << u"Data error in size"_s;
        // Sizes run to 255 at most.
        QTest::newRow("add: size too large")
            << QStringList{u"variables-add"_s, u"1"_s, u"x"_s, u"256"_s} << u"at most 255"_s;
        // A name with no size after it leaves the pairs uneven.
        QTest::newRow("add: name without size")
            << QStringList{u"variables-add"_s, u"1"_s, u"x"_s, u"0"_s, u"y"_s} << u"usage"_s;
        QTest::newRow("add: node without table")
            << QStringList{u"variables-add"_s, u"4"_s, u"x"_s, u"0"_s}
            << u"has no variable table"_s;
        QTest::newRow("remove: no such variable")
            << QStringList{u"variables-remove"_s, u"1"_s, u"Name"_s}
            << u"has no variable named \"Name\""_s;
        // The setup's n was added with size 0 and takes only whole numbers here.
        QTest::newRow("set: letters in a number")
            << QStringList{u"set-value"_s, u"1"_s, u"/home/ann/notes.txt"_s, u"n"_s, u"abc"_s}
            << u"takes whole numbers"_s;
        QTest::newRow("set: program's column")
            << QStringList{u"set-value"_s, u"1"_s, u"/home/ann/notes.txt"_s, u"NumCod"_s, u"3"_s}
            << u"cannot be edited"_s;
        QTest::newRow("set: no such row")
            << QStringList{u"set-value"_s, u"1"_s, u"nobody"_s, u"n"_s, u"3"_s}
            << u"no row named \"nobody\""_s;
        QTest::newRow("set: no such column")
            << QStringList{u"set-value"_s, u"1"_s, u"/home/ann/notes.txt"_s, u"height"_s, u"3"_s}
            << u"no column named \"height\""_s;
        QTest::newRow("create: top node")
            << QStringList{u"values-create"_s, u"0"_s} << u"top node"_s;
        QTest::newRow("create: leaf")
            << QStringList{u"values-create"_s, u"5"_s} << u"has no sub nodes"_s;
        QTest::newRow("create: has one")
            << QStringList{u"values-create"_s, u"7"_s} << u"already has a variable table"_s;
        QTest::newRow("remove table: files node")
            << QStringList{u"values-remove"_s, u"1"_s} << u"files node"_s;
        QTest::newRow("remove table: none")
            << QStringList{u"values-remove"_s, u"4"_s} << u"has no variable table"_s;
        QTest::newRow("not an identifier")
            << QStringList{u"values-create"_s, u"four"_s} << u"not a node identifier"_s;
    }
    void refusals_changeNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QVERIFY(morlatest::makeProjectFolder(folder, kNodeFile));
        // Adds n so the set-value rows have a column to aim at, and the snapshot holds a table
        // with a variable.
        QVERIFY(cli({u"variables-add"_s, folder, u"1"_s, u"n"_s, u"0"_s}).status == 0);
        QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        QList<QByteArray> before;
        for (const QString &name : files)
            before << morlatest::readAll(folder + u'/' + name);

        // The folder goes right after the subcommand.
        args.insert(1, folder);
        const Run r = cli(args);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // The same file names mean nothing was made or removed, and each file must keep the same
        // bytes.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY2(morlatest::readAll(folder + u'/' + files[i]) == before[i],
                     qPrintable(files[i]));
    }
};
MORLA_TEST(TestVariablesCli)
#include "tst_variablescli.moc"

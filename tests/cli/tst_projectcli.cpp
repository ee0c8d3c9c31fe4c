/*
 * Runs morla-cli in a working folder of its own to make a project, add and remove texts and print
 * the files table, then checks commands that must fail. The local cli helper starts the program
 * with relative arguments resolved against that folder and collects the exit status and both
 * output streams. The round trip checks the table rows and the node file after the steps. Each
 * error case builds a fresh project named Alpha, then checks that the refused command exits 1,
 * names the problem and leaves the folder's entries as they were.
 */
#include "support/core/projecttestutil.h"
#include "support/core/testregistry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// status stays -1, with out and err empty, when the program does not finish within the wait.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run cli(const QStringList &args, const QString &workDir)
{
    QProcess p;
    // Relative arguments such as "." and "Texts/a.rtf" are resolved against this folder, not the
    // test's own.
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(MORLA_CLI), args);
    Run r;
    // After 60 seconds the run is given up and the default Run is returned.
    if (!p.waitForFinished(60000))
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestProjectCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newAddRemoveTable_roundTrip()
    {
        QTemporaryDir dir;
        const QStringList files = projecttest::makeFiles(dir.filePath(u"Texts"_s),
                                                         {u"a.rtf"_s, u"b.txt"_s, u"c d.rtf"_s});
        // The space in "my proj" becomes an underscore in the folder name, as the next comparison
        // expects.
        Run r =
            cli({u"new"_s, u"."_s, u"my proj"_s, u"Texts/a.rtf"_s, u"Texts/b.txt"_s}, dir.path());
        QCOMPARE(r.status, 0);
        const QString folder = dir.filePath(u"my_proj.mpf"_s);
        QCOMPARE(r.out, folder + u'\n');

        // a.rtf is already in the project, so the command warns on stderr yet exits 0.
        r = cli({u"add-files"_s, folder, files[2], files[0]}, dir.path());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.contains(u"already in the project"_s), qPrintable(r.err));
        // A catalog for b.txt, named after its file name and folder with slashes turned into
        // underscores; removing the text must delete it too.
        morlatest::writeAll(
            folder + u"/b_txt_"_s + dir.filePath(u"Texts"_s).replace(u'/', u'_') + u".cat"_s, "x");
        r = cli({u"remove-files"_s, folder, files[1]}, dir.path());
        QCOMPARE(r.status, 0);
        QCOMPARE(QDir(folder).entryList({u"*.cat"_s}), QStringList());

        r = cli({u"table"_s, folder, u"1"_s}, dir.path());
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), u"z__ix\tz__id\tName\tSeqNum\tNumCod"_s);
        QCOMPARE(lines.size(), 3);
        // section from field 1 drops the z__ix column; the gap left by b.txt stays, so c d.rtf
        // keeps identifier 4 and sequence number 3.
        QCOMPARE(lines[1].section(u'\t', 1), u"2\t"_s + files[0] + u"\t1\t0"_s);
        QCOMPARE(lines[2].section(u'\t', 1), u"4\t"_s + files[2] + u"\t3\t0"_s);
        // The relative names given to new are stored as the full paths makeFiles returned.
        QCOMPARE(morlatest::readAll(folder + u"/my_proj.nod"_s),
                 (u"0 0 0 0 0 my_proj\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 "_s + files[0] +
                  u"\r\n4 2 0 8421376 0 "_s + files[2] + u"\r\n"_s)
                     .toUtf8());
    }

    void errors_programMessagesAndStatus_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // The name has a non-ASCII letter at its third character.
        QTest::newRow("name") << QStringList{u"new"_s, u"."_s, u"naïve"_s} << u"Position 3"_s;
        QTest::newRow("inside a project") << QStringList{u"new"_s, u"Alpha.mpf"_s, u"Beta"_s}
                                          << u"Do not store the project inside another project"_s;
        QTest::newRow("exists") << QStringList{u"new"_s, u"."_s, u"Alpha"_s}
                                << u"already exist in"_s;
        QTest::newRow("missing text file")
            << QStringList{u"new"_s, u"."_s, u"Gamma"_s, u"nothing.rtf"_s}
            << u"no such text file"_s;
        QTest::newRow("no project") << QStringList{u"add-files"_s, u"Empty"_s, u"a.rtf"_s}
                                    << u"Selected project does not exist"_s;
        QTest::newRow("not in project")
            << QStringList{u"remove-files"_s, u"Alpha.mpf"_s, u"zz.rtf"_s}
            << u"not a text file of the project"_s;
        // Node 0 is the project's own node, which has no table.
        QTest::newRow("no table") << QStringList{u"table"_s, u"Alpha.mpf"_s, u"0"_s}
                                  << u"has no variable table"_s;
        QTest::newRow("no node") << QStringList{u"table"_s, u"Alpha.mpf"_s, u"99"_s}
                                 << u"no node has the identifier 99"_s;
    }
    void errors_programMessagesAndStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        projecttest::makeFiles(dir.path(), {u"a.rtf"_s});
        // Empty is a plain folder, not a project, for the add-files case.
        QDir().mkpath(dir.filePath(u"Empty"_s));
        QCOMPARE(cli({u"new"_s, u"."_s, u"Alpha"_s}, dir.path()).status, 0);
        // Only the top level is compared: a refusal must not leave a new folder or file beside
        // Alpha.mpf.
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Run r = cli(args, dir.path());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
};

MORLA_TEST(TestProjectCli)
#include "tst_projectcli.moc"

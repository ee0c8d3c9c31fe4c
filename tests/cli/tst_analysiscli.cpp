/*
 * Drives the command-line program's table-output, spss, stata and coincidence commands against a
 * study that writeStudy puts in a temporary folder. Each command runs as a separate process
 * through cli, which returns the exit status, stdout and stderr. Printed reports and exported
 * files are compared with fixed expected text. The exported syntax file is also loaded by runPspp
 * to show it reads back with the expected records. Refusals must exit with status 1, explain the
 * cause on stderr and print nothing on stdout.
 */
#include "core/analysis/analysisfixture.h"
#include "support/core/testregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace analysistest;

class AnalysisCliTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_study;

    static morlatest::ProgramRun cli(const QStringList &args)
    {
        return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
    }

private Q_SLOTS:
    // The study is written once and shared by every test.
    void initTestCase() { m_study = writeStudy(m_dir.path()); }

    void tableOutput_printsTheTable()
    {
        // Expected lines are matched whole, spacing included, so any change to column widths
        // breaks this test.
        const auto r = cli({u"table-output"_s, m_study, u"8"_s});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(u'\n');
        QVERIFY(lines.first().startsWith(u"Analysis of Work at "_s));
        QVERIFY(lines.contains(
            u" Paid        file sum       2    22      2    12      1    15      0     0 "_s));
        QVERIFY(lines.contains(u"N : number of occurrences, L : number of characters"_s));
    }

    void spss_writesAFileThatLoads_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("firstRecord");
        QTest::addColumn<int>("records");
        // Per file yields four records; with --accumulated the same node yields two, and the first
        // record's counts differ accordingly.
        QTest::newRow("per file") << QStringList() << u"cash,1,0,10,2,1,20,1,10,1,15,0,0"_s << 4;
        QTest::newRow("accumulated")
            << QStringList{u"--accumulated"_s} << u"cash,1,0,10,4,2,22,2,12,1,15,0,0"_s << 2;
    }
    void spss_writesAFileThatLoads()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, firstRecord);
        QFETCH(int, records);
        const QString path =
            m_dir.filePath(u"%1/work.sps"_s.arg(QString::fromUtf8(QTest::currentDataTag())));
        QDir().mkpath(QFileInfo(path).path());
        const auto r = cli(QStringList{u"spss"_s, m_study, u"8"_s, path} + options);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, u"Now generated SPSS syntax file named "_s + path + u'\n');
        const PsppRun p = runPspp(path);
        QVERIFY2(p.clean(), qPrintable(p.output));
        // One header row plus the records.
        QCOMPARE(p.rows.size(), 1 + records);
        QCOMPARE(p.rows[1].join(u','), firstRecord);
    }

    void stata_writesTheDoFile()
    {
        const QString path = m_dir.filePath(u"files.do"_s);
        const auto r = cli({u"stata"_s, m_study, u"1"_s, path});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, u"Now generated STATA do-file named "_s + path + u'\n');
        const QString text = QString::fromUtf8(morlatest::readAll(path));
        // The do-file uses carriage return and line feed endings throughout.
        QVERIFY(text.startsWith(u"clear\r\n"_s));
        QVERIFY(text.contains(
            u"\r\n\"A\"  1  0  34   ///\r\n 1 101 0 0 2 17 1 16 0 0 1 41 1 11 1 7 \r\n"_s));
    }

    void coincidence_printsTheReport()
    {
        const auto r = cli({u"coincidence"_s, m_study, u"6"_s, u"7"_s, u"--shares"_s});
        QCOMPARE(r.status, 0);
        // The last line is the "All files" label padded to 50 columns, followed by the figures.
        QVERIFY(r.out.endsWith(u"All files"_s.leftJustified(50) +
                               u"    23    16     6     33   0.1818   0.2609   0.3750\n"_s));
    }

    void refusals_sayWhyAndWriteNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // This path lies under folders that do not exist, so the write must fail; the row only
        // checks that the message contains the path.
        const QString unwritable = m_dir.filePath(u"no/such/folder/out.sps"_s);
        QTest::newRow("not a values node")
            << QStringList{u"table-output"_s, m_study, u"5"_s} << u"No analyse based on Emotions"_s;
        QTest::newRow("export of a node without table")
            << QStringList{u"stata"_s, m_study, u"6"_s, m_dir.filePath(u"x.do"_s)}
            << u"No analyse based on Anger"_s;
        QTest::newRow("file that cannot be written")
            << QStringList{u"spss"_s, m_study, u"1"_s, unwritable} << unwritable;
        QTest::newRow("text file picked") << QStringList{u"coincidence"_s, m_study, u"6"_s, u"2"_s}
                                          << u"node 2 is a text file's node"_s;
        QTest::newRow("unknown option")
            << QStringList{u"coincidence"_s, m_study, u"6"_s, u"7"_s, u"--share"_s}
            << u"unknown option --share"_s;
    }
    void refusals_sayWhyAndWriteNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const auto r = cli(args);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        // Only the stata row names x.do, so this check guards that refused export.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"x.do"_s)));
    }
};

MORLA_TEST(AnalysisCliTest)
#include "tst_analysiscli.moc"

// morla-cli agreement: the report on stdout, the figures as CSV, the refusals, projects another
// program holds, and the measures against outside implementations.
#include "core/analysis/agreementfixture.h"
#include "support/core/testregistry.h"

#include <QProcess>
#include <QSysInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace agreementtest;

namespace {

// Runs the built program as its own process; the run it returns carries the exit status, stdout
// and stderr that each test checks.
morlatest::ProgramRun morlaCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

// Column order of the figures file. The expected rows in the data function follow this order, and
// the file ends every line, the last one too, with a carriage return and line feed.
const QString header = u"code,both,first only,second only,neither,agreement,kappa,coded "
                       u"agreement,alpha,first segments,first agreed,second segments,second "
                       u"agreed"_s;

// Two coders over two texts: "We grow beans.\nAnd peas." (25 positions) and "Rain." (5).
Pair smallPair()
{
    Pair p;
    p.codes = {{u"Crops"_s}, {u"Crops/Beans"_s}, {u"Weather"_s}};
    p.texts = {u"We grow beans.\nAnd peas."_s, u"Rain."_s};
    // Each segment reads as text index, code index, start and end, with the end excluded. The
    // first coder marks Beans at 8-13, Crops at 16-25 and Weather at 0-4, all in text 0 except
    // Weather, which is in text 1.
    p.first = {{0, 1, 8, 13}, {0, 0, 16, 25}, {1, 2, 0, 4}};
    // The second coder differs only where Beans ends at 14 and Crops ends at 20. That gives one
    // position coded only by the second coder and five coded only by the first.
    p.second = {{0, 1, 8, 14}, {0, 0, 16, 20}, {1, 2, 0, 4}};
    return p;
}

} // namespace

class AgreementCliTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Pair m_pair;

private Q_SLOTS:
    void initTestCase()
    {
        m_pair = smallPair();
        // The pair is written once for all tests. Later tests read its two project folders, and
        // any change they make there, such as the lock, must be removed again.
        QVERIFY(write(m_dir.filePath(u"small"_s), m_pair));
    }

    void report_onStdout_figuresAsCsv_data()
    {
        QTest::addColumn<QStringList>("options");
        // Worked Crops row at the default threshold: 30 positions in all. 4 are coded by both
        // (16-20), 5 by the first only (20-25), none by the second only and 21 by neither, so
        // agreement is (4+21)/30 = 0.8333. The all-codes row adds the three codes over 90
        // positions: (13+71)/90 = 0.9333.
        QTest::addColumn<QStringList>("rows");
        // Crops: 16-25 against 16-20; Beans: 8-13 against 8-14; Weather the same.
        QTest::newRow("all codes, 90 %")
            << QStringList()
            << QStringList{u"Crops,4,5,0,21,0.8333,0.5283,0.4444,0.5172,1,0,1,1"_s,
                           u"Crops/Beans,5,0,1,24,0.9667,0.8889,0.8333,0.8905,1,1,1,0"_s,
                           u"Weather,4,0,0,26,1.0000,1.0000,1.0000,1.0000,1,1,1,1"_s,
                           u"(all codes),13,5,1,71,0.9333,0.7727,0.6842,0.7732,3,2,3,2"_s};
        // Node 4 and 80 % drop Weather, leaving 60 positions, and change one figure. The second
        // coder's Beans segment 8-14 shares 5 of its 6 positions (83 %), and the rows fit counting
        // it as agreed at 80 % but not at 90 %. The first coder's Crops segment shares only 4 of 9
        // and stays unagreed.
        QTest::newRow("below Crops, 80 %")
            << QStringList{u"4"_s, u"--threshold"_s, u"80"_s}
            << QStringList{u"Crops,4,5,0,21,0.8333,0.5283,0.4444,0.5172,1,0,1,1"_s,
                           u"Crops/Beans,5,0,1,24,0.9667,0.8889,0.8333,0.8905,1,1,1,1"_s,
                           u"(all codes),9,5,1,45,0.9000,0.6897,0.6000,0.6901,2,1,2,2"_s};
    }
    void report_onStdout_figuresAsCsv()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, rows);
        // The file is named after the data tag, so the two rows write separate files.
        const QString csv =
            m_dir.filePath(u"figures-%1.csv"_s.arg(QString::fromUtf8(QTest::currentDataTag())));
        const auto r = morlaCli(
            QStringList{u"agreement"_s, m_pair.firstFolder, m_pair.secondFolder, u"--csv"_s, csv} +
            options);
        // On failure the stderr text is shown; on success stderr must also be empty.
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        QVERIFY(r.out.startsWith(QString(70, u'-') + u"\nAgreement of two coders\n"_s));
        // The one position marked only by the second coder is the full stop after "beans", at
        // 13-14 in the first text.
        QVERIFY(r.out.contains(u"\n  second only  t0.txt  13-14  \".\"\n"_s));
        QCOMPARE(QString::fromUtf8(morlatest::readAll(csv)),
                 (QStringList{header} + rows).join(u"\r\n"_s) + u"\r\n"_s);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args"); // FIRST and SECOND stand for the two projects
        QTest::addColumn<QString>("message");
        QTest::newRow("one project")
            << QStringList{u"FIRST"_s} << u"morla-cli: usage: morla-cli agreement PROJECT-FOLDER"_s;
        // A trailing slash on the same folder must still be recognised as the same project.
        QTest::newRow("the same project twice")
            << QStringList{u"FIRST"_s, u"FIRST/"_s}
            << u"morla-cli: Both folders are the same project."_s;
        QTest::newRow("threshold 0")
            << QStringList{u"FIRST"_s, u"SECOND"_s, u"--threshold"_s, u"0"_s}
            << u"morla-cli: --threshold needs a percentage above 0 "
               u"and at most 100, not 0"_s;
        // Only the end of the message is checked, so this row holds however its start is worded.
        QTest::newRow("threshold no number")
            << QStringList{u"FIRST"_s, u"SECOND"_s, u"--threshold"_s, u"most"_s} << u"not most"_s;
        QTest::newRow("csv without a file") << QStringList{u"FIRST"_s, u"SECOND"_s, u"--csv"_s}
                                            << u"morla-cli: --csv needs a value"_s;
        QTest::newRow("unknown option") << QStringList{u"FIRST"_s, u"SECOND"_s, u"--kappa"_s}
                                        << u"morla-cli: unknown option --kappa"_s;
        QTest::newRow("a text's node") << QStringList{u"FIRST"_s, u"SECOND"_s, u"2"_s}
                                       << u"morla-cli: node 2 is a text file's node"_s;
        QTest::newRow("the files node") << QStringList{u"FIRST"_s, u"SECOND"_s, u"1"_s}
                                        << u"morla-cli: node 1 is the files node"_s;
        QTest::newRow("no such node")
            << QStringList{u"FIRST"_s, u"SECOND"_s, u"99"_s} << u"no node has the identifier 99"_s;
        QTest::newRow("no project")
            << QStringList{u"FIRST"_s, u"/nonexistent/Study.mpf"_s}
            << u"morla-cli: the other project /nonexistent/Study.mpf cannot be opened"_s;
        QTest::newRow("csv into a folder that is not there")
            << QStringList{u"FIRST"_s, u"SECOND"_s, u"--csv"_s, u"/nonexistent/f.csv"_s}
            << u"morla-cli: The figures cannot be written to /nonexistent/f.csv"_s;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // replaceInStrings replaces substrings, so "FIRST/" becomes the first folder followed by a
        // slash.
        args.replaceInStrings(u"FIRST"_s, m_pair.firstFolder);
        args.replaceInStrings(u"SECOND"_s, m_pair.secondFolder);
        const auto r = morlaCli(QStringList{u"agreement"_s} + args);
        // Every refusal exits with status 1 and names its cause on stderr.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void noTextInCommon_saidAndFails()
    {
        // Same codes as the small pair, but different texts and no segments for either coder.
        Pair other = smallPair();
        other.texts = {u"Something else."_s, u"Wind."_s};
        other.first = other.second = {};
        QVERIFY(write(m_dir.filePath(u"other"_s), other));
        // Compares the small pair's first coder with the new pair's second folder, whose texts
        // match none of the first project's texts.
        const auto r = morlaCli({u"agreement"_s, m_pair.firstFolder, other.secondFolder});
        QCOMPARE(r.status, 1);
        // Even when the run fails, the report on stdout says why each text was skipped.
        QVERIFY(r.out.contains(u"\nNo text was compared.\n"_s));
        QVERIFY(r.out.contains(u"t0.txt: its text differs from the second project's "_s));
        QVERIFY2(r.err.contains(u"no text was compared"_s), qPrintable(r.err));
    }

    // Another coder has the copy open: it is read all the same, and nothing in it changes.
    void projectHeldByAnotherProgram_read()
    {
        // A live process supplies a pid that the lock can name. It is killed only after the
        // agreement run, so the pid stays valid while the program reads the lock.
        QProcess holder;
        holder.start(u"sleep"_s, {u"60"_s});
        QVERIFY(holder.waitForStarted());
        const QString lock = m_pair.secondFolder + u"/morla.lock"_s;
        // In /proc/PID/stat the command name sits in parentheses and may contain spaces, so the
        // fields are split only after the last ')'. Index 19 is then field 22 of the line, the
        // process start time.
        const QByteArray stat = morlatest::readAll(u"/proc/%1/stat"_s.arg(holder.processId()));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        QVERIFY(morlatest::writeAll(
            lock, "Morla project lock\nuser=bob\nhost=" + QSysInfo::machineHostName().toUtf8() +
                      "\npid=" + QByteArray::number(holder.processId()) +
                      "\nprogram=morla\nsince=2026-03-01T09:15:00Z\nstarted=" + fields.value(19) +
                      '\n'));
        // Kept to prove afterwards that the run left the lock byte for byte as it was written.
        const QByteArray lockBytes = morlatest::readAll(lock);
        const auto r = morlaCli({u"agreement"_s, m_pair.firstFolder, m_pair.secondFolder});
        // Killed before any check, so a failing check does not leave the process running.
        holder.kill();
        holder.waitForFinished();
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The held project is read anyway; the run only warns on stderr instead of refusing.
        QVERIFY2(r.err.contains(u"the project is in use by bob"_s), qPrintable(r.err));
        // 25 plus 5 characters across the two texts.
        QVERIFY(r.out.contains(u"Texts: 2 compared, 30 characters"_s));
        QCOMPARE(morlatest::readAll(lock), lockBytes);
        // Removed so that later tests see the folder without a lock.
        QFile::remove(lock);
    }

    void measures_matchOutsideImplementations_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 11") << 11u;
        QTest::newRow("seed 12") << 12u;
        QTest::newRow("seed 13") << 13u;
    }
    void measures_matchOutsideImplementations()
    {
        QFETCH(quint32, seed);
        // A fixed seed makes each row build the same texts and segments on every run.
        QRandomGenerator g(seed);
        Pair p;
        p.codes = {{u"A"_s}, {u"A/B"_s}, {u"C"_s}, {u"Empty"_s}, {u"Whole"_s}};
        for (int t = 0; t < 3; ++t)
            p.texts << randomText(g, 50 + int(g.bounded(300)));
        for (int t = 0; t < 3; ++t) {
            // Lengths are counted in the text as catalogTextOf gives it, so the segments fit the
            // length the program measures.
            const qint32 length = qint32(catalogTextOf(p.texts[t]).size());
            for (int c = 0; c < 3; ++c) {
                // Codes A, A/B and C each get zero to four random segments per coder and text.
                // Empty never gets any.
                randomSegments(g, p.first, t, c, length, int(g.bounded(5)));
                randomSegments(g, p.second, t, c, length, int(g.bounded(5)));
            }
            // Whole covers every text for the first coder, but the second coder leaves out text 1,
            // so that code disagrees fully on one text.
            p.first.append({t, 4, 0, length});
            if (t != 1)
                p.second.append({t, 4, 0, length});
        }
        const QString parent = m_dir.filePath(u"outside-%1"_s.arg(seed));
        QVERIFY(write(parent, p));
        const QString labels = parent + u"/labels.tsv"_s;
        const QString csv = parent + u"/figures.csv"_s;
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Tells the program where to write a labels file, which the checking script reads together
        // with the figures file.
        env.insert(u"MORLA_AGREEMENT_LABELS"_s, labels);
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(MORLA_CLI),
                  {u"agreement"_s, p.firstFolder, p.secondFolder, u"--csv"_s, csv});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

        // Debian's Python, where python3-sklearn and python3-nltk are installed.
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        // Passes the labels file and the figures file to the checking script; its output is merged
        // into one stream.
        check.start(u"/usr/bin/python3"_s, {QStringLiteral(MORLA_AGREEMENT_CHECK), labels, csv});
        QVERIFY(check.waitForFinished(120000));
        const QString said = QString::fromUtf8(check.readAll());
        // Exit code 77 from the script skips the test, with the script's output as the reason.
        if (check.exitCode() == 77)
            QSKIP(qPrintable(said.trimmed()));
        QVERIFY2(check.exitCode() == 0, qPrintable(said));
        // Six rows: the five codes plus the all-codes row.
        QVERIFY2(said.contains(u"6 rows checked, 0 differences"_s), qPrintable(said));
    }
};

MORLA_TEST(AgreementCliTest)
#include "tst_agreementcli.moc"

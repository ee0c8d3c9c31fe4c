// morla-cli retrieve and select on a project built with morla-cli itself: the report's lines,
// the report written as Rich Text, the passive marks that select keeps in the node file, and
// refusals that say why.
#include "core/text/loadedtext.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Run = morlatest::ProgramRun;

Run morlaCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

// Alpha.mpf with two plain texts, the codes Emotions (5) with Anger (6) below it, and Work
// (7); the files table has the variable "age": 34 for one.txt, 20 for two.txt. Codings:
// one.txt Anger 0..9 and Work 5..14, two.txt Anger 0..4.
struct Project
{
    QTemporaryDir dir;
    QString folder;
    QString one;
    QString two;
    bool ok = true;

    Project()
    {
        one = dir.filePath(u"one.txt"_s);
        two = dir.filePath(u"two.txt"_s);
        morlatest::writeAll(one, "0123456789abcdefghij\nsecond line\n");
        morlatest::writeAll(two, "Second text.\n");
        const Run created = morlaCli({u"new"_s, dir.path(), u"Alpha"_s, one, two});
        folder = created.out.trimmed();
        for (const QStringList &args :
             {QStringList{u"add-node"_s, folder, u"1"_s, u"Emotions"_s, u"--side"_s},
              QStringList{u"add-node"_s, folder, u"4"_s, u"Anger"_s},
              QStringList{u"add-node"_s, folder, u"4"_s, u"Work"_s, u"--side"_s},
              QStringList{u"code"_s, folder, one, u"0"_s, u"9"_s, u"5"_s},
              QStringList{u"code"_s, folder, one, u"5"_s, u"14"_s, u"6"_s},
              QStringList{u"code"_s, folder, two, u"0"_s, u"4"_s, u"5"_s},
              QStringList{u"variables-add"_s, folder, u"1"_s, u"age"_s, u"0"_s},
              QStringList{u"set-value"_s, folder, u"1"_s, one, u"age"_s, u"34"_s},
              QStringList{u"set-value"_s, folder, u"1"_s, two, u"age"_s, u"20"_s}}) {
            const Run r = morlaCli(args);
            if (r.status != 0) {
                qWarning("%s: %s", qPrintable(args.join(u' ')), qPrintable(r.err));
                ok = false;
            }
        }
    }
};

} // namespace

class RetrievalCliTest : public QObject
{
    Q_OBJECT

    // One project for every test; a test that marks texts passive makes them active again.
    std::unique_ptr<Project> m_project;

private Q_SLOTS:
    void initTestCase()
    {
        m_project = std::make_unique<Project>();
        QVERIFY(m_project->ok);
    }
    void cleanupTestCase() { m_project.reset(); }

    void retrieve_printsReport()
    {
        Project &p = *m_project;
        const Run r = morlaCli({u"retrieve"_s, p.folder, u"4"_s, u"overlap"_s, u"6"_s});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(u'\n');
        QCOMPARE(lines.mid(3, 6),
                 (QStringList{u"Retrieval of text segments"_s, u"Nodes to determine retrieval:"_s,
                              u"Alpha\\Emotions"_s, u"overlap"_s, u"Alpha\\Work"_s, QString()}));
        QVERIFY(lines.contains(u"Text-----  5 : 9 --- Node  Alpha\\Work : Alpha\\Emotions\\Anger"
                               u"  ---------------------"_s));
        QVERIFY(lines.contains(u"5678"_s));
        QVERIFY(lines.contains(u"Retrieved from 1 files"_s));
        QVERIFY(lines.contains(u"------ Total TextSeg length 5"_s));
        // The timed message of the file without blocks goes to stderr.
        QCOMPARE(r.err.trimmed(), u"Nothing to retrieve from "_s + p.two);
    }

    // The Rich Text report reads back with the text that was printed.
    void retrieve_writesRichText()
    {
        Project &p = *m_project;
        const QString out = p.dir.filePath(u"report.rtf"_s);
        const Run printed = morlaCli({u"retrieve"_s, p.folder, u"--both"_s, u"5"_s});
        const Run written = morlaCli({u"retrieve"_s, p.folder, u"--both"_s, u"5"_s, u"-o"_s, out});
        QCOMPARE(written.status, 0);
        QVERIFY(written.out.isEmpty());
        LoadedText report;
        QVERIFY2(report.load(out), qPrintable(report.errorString()));
        // The date line may differ by a second between the two runs.
        QStringList expected = printed.out.trimmed().split(u'\n');
        QStringList got = report.catalogText().trimmed().split(u"\r\n"_s);
        expected.removeAt(1);
        got.removeAt(1);
        QCOMPARE(got, expected);
    }

    void retrieve_refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown node") << QStringList{u"99"_s} << u"99"_s;
        QTest::newRow("unknown operator") << QStringList{u"5"_s, u"minus"_s, u"6"_s} << u"minus"_s;
        QTest::newRow("operator without node") << QStringList{u"5"_s, u"plus"_s} << u"usage"_s;
        QTest::newRow("unknown option") << QStringList{u"--all"_s, u"5"_s} << u"--all"_s;
    }
    void retrieve_refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Project &p = *m_project;
        const Run r = morlaCli(QStringList{u"retrieve"_s, p.folder} + args);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // The marks stay in the node file: the next retrieval sorts the passive text out.
    void select_keepsMarksForRetrieval()
    {
        Project &p = *m_project;
        const Run s = morlaCli({u"select"_s, p.folder, u"1"_s, u"age"_s, u">"_s, u"25"_s});
        QCOMPARE(s.status, 0);
        QCOMPARE(s.out, u"2\tactive\t"_s + p.one + u"\n3\tpassive\t"_s + p.two + u'\n');
        const Run r = morlaCli({u"retrieve"_s, p.folder, u"5"_s});
        QVERIFY(r.out.contains(u" ***** File "_s + p.two + u" sorted out!"_s));

        // No condition makes every text active again.
        const Run all = morlaCli({u"select"_s, p.folder, u"1"_s});
        QCOMPARE(all.status, 0);
        QVERIFY(!morlaCli({u"retrieve"_s, p.folder, u"5"_s}).out.contains(u"sorted out"_s));
    }

    void select_refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("value not a number") << QStringList{u"age"_s, u"<"_s, u"3x"_s}
                                            << u"\"3x\" is not a valid integer value "
                                               u"for the variable \"age\""_s;
        QTest::newRow("unknown variable")
            << QStringList{u"height"_s, u"<"_s, u"3"_s} << u"no variable \"height\""_s;
        QTest::newRow("unknown relation") << QStringList{u"age"_s, u"=<"_s, u"3"_s} << u"=<"_s;
        QTest::newRow("unknown join")
            << QStringList{u"age"_s, u"<"_s, u"3"_s, u"xor"_s, u"age"_s, u">"_s, u"1"_s}
            << u"xor"_s;
    }
    void select_refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Project &p = *m_project;
        const Run r = morlaCli(QStringList{u"select"_s, p.folder, u"1"_s} + args);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

MORLA_TEST(RetrievalCliTest)
#include "tst_retrievalcli.moc"

// morla-cli prestructure run as a user runs it, on an interview transcript typed with speaker
// codes (plain text with LF line ends): the codes it reports, the segments it writes at the
// positions the coding window shows, the refusal of a second run, and the refusals that leave
// everything as it was.
#include "core/catalog/catalogfilename.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Run = morlatest::ProgramRun;

Run morlaCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

// Alpha.mpf with the transcript as its one text, a code node Work and the files table.
struct Project
{
    QTemporaryDir dir;
    QString folder;
    QString text;

    Project()
    {
        folder = dir.filePath(u"Alpha.mpf"_s);
        text = dir.filePath(u"interview-harbour.txt"_s);
        QDir().mkpath(folder);
        QFile::copy(morlatest::dataPath(u"prestructured/interview-harbour.txt"_s), text);
        const QByteArray nod = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 " +
                               text.toUtf8() + "\r\n3 1 0 255 0 Work\r\n";
        NodeTree tree;
        QString error;
        if (!parseNodeFile(tree, nod, u"sample"_s).ok ||
            !createFilesTable(tree.filesNode(), folder, &error))
            qWarning("%s", qPrintable(error));
        morlatest::writeAll(nodeFile(), nod);
    }
    QString nodeFile() const { return folder + u"/Alpha.nod"_s; }
    QByteArray catalog() const { return morlatest::readAll(catalogFileName(folder, text)); }
    int numCod() const
    {
        VariableTable t(variableTablePath(folder, 1));
        if (!t.open())
            return -1;
        return t.dbf().value(t.findRowByName(text), kFieldNumCod).toInt();
    }

    // The text of every segment of the catalog, as "node id: text", taken from the text as
    // the catalog counts it (end - begin + 1 characters).
    QStringList segmentTexts() const
    {
        const QString catalogText = morlaCli({u"text"_s, text}).out;
        QStringList out;
        const QList<QByteArray> lines = catalog().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].simplified().split(' ');
            if (f.size() < 3)
                continue;
            const int begin = f[0].toInt();
            const int end = f[1].toInt();
            out << QString::fromUtf8(f[2]) + u": "_s + catalogText.mid(begin, end - begin + 1);
        }
        return out;
    }
};

} // namespace

class TestPrestructureCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codesTheTranscript()
    {
        Project p;
        const int countBefore = p.numCod();
        const Run r = morlaCli({u"prestructure"_s, p.folder, p.text});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, u"* Interviewer\n* Maria\n* Note\nNumber of segments found : 12\n"_s);

        // The speakers' turns, answers running on over indented lines, and the note that
        // codes the line after it.
        const QStringList texts = p.segmentTexts();
        QCOMPARE(texts.size(), 12);
        QCOMPARE(texts.at(0), u"5: Interviewer Thank you for taking the time. Could you start "
                              "by telling me about your job?\r\n"_s);
        QCOMPARE(texts.at(3),
                 u"6: Maria The people, I think. My colleagues have become friends over the "
                 "years, and the\r\n captains always stop by for coffee before the morning "
                 "departures.\r\n But the hours can be long, especially in July.\r\n"_s);
        QCOMPARE(texts.at(8), u"7: The respondent asked for a short break here; the recording "
                              "was paused for five minutes.\r\n"_s);
        QCOMPARE(texts.at(11), u"5: Interviewer Thank you, Maria.\r\n"_s);

        // The nodes are in the node file, under "#Subject".
        const QByteArray nod = morlatest::readAll(p.nodeFile());
        QVERIFY2(nod.endsWith("3 1 0 255 0 Work\r\n4 1 0 8388736 4 #Subject\r\n"
                              "5 2 0 8388736 0 Interviewer\r\n6 2 0 8388736 0 Maria\r\n"
                              "7 2 0 8388736 0 Note\r\n"),
                 nod.constData());
        // The main segment's record keeps the count; the files table counts every segment,
        // the main segment included, from the first run on.
        QVERIFY(p.catalog().startsWith(" 0 \t1186 \t0 \t12 \t"));
        QCOMPARE(countBefore, 0);
        QCOMPARE(p.numCod(), 13);

        // A second run is refused and changes nothing.
        const QByteArray catalog = p.catalog();
        const Run again = morlaCli({u"prestructure"_s, p.folder, p.text});
        QCOMPARE(again.status, 1);
        QCOMPARE(again.out, QString());
        QCOMPARE(again.err, u"morla-cli: File already coded using pre-structured coding\n"_s);
        QCOMPARE(p.catalog(), catalog);
        QCOMPARE(morlatest::readAll(p.nodeFile()), nod);
        // Its opening of the catalog sets the count from the catalog, main segment included.
        QCOMPARE(p.numCod(), 13);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a text of the project")
            << u"other"_s << u"Error: not a text file of the project"_s;
        QTest::newRow("text gone") << u"gone"_s << u" disappeared"_s;
    }

    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        Project p;
        QString arg = p.text;
        if (what == u"other"_s)
            arg = morlatest::dataPath(u"prestructured/interview-harbour.txt"_s);
        else
            QVERIFY(QFile::remove(p.text));
        const QByteArray nod = morlatest::readAll(p.nodeFile());
        const Run r = morlaCli({u"prestructure"_s, p.folder, arg});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(morlatest::readAll(p.nodeFile()), nod);
        QCOMPARE(p.catalog(), QByteArray());
    }
};

MORLA_TEST(TestPrestructureCli)
#include "tst_prestructurecli.moc"

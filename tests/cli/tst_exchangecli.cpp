#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

morlatest::ProgramRun cli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

} // namespace

class TestExchangeCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A project made, coded and given values through the command line, exported and imported
    // again: the same tree, catalogs and values.
    void exportImport_roundTrip()
    {
        QTemporaryDir dir;
        const QString text = dir.filePath(u"a.txt"_s);
        morlatest::writeAll(text, "Eins zwei\r\ndrei \xC3\xBC vier\r\n");
        QCOMPARE(cli({u"new"_s, dir.path(), u"Alpha"_s, text}).status, 0);
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QCOMPARE(cli({u"add-node"_s, folder, u"1"_s, u"Codes"_s, u"--side"_s}).status, 0);
        QCOMPARE(cli({u"add-node"_s, folder, u"3"_s, u"Inner"_s}).status, 0);
        QCOMPARE(cli({u"code"_s, folder, text, u"5"_s, u"17"_s, u"4"_s}).status, 0);
        QCOMPARE(cli({u"variables-add"_s, folder, u"1"_s, u"Age"_s, u"0"_s}).status, 0);
        QCOMPARE(cli({u"set-value"_s, folder, u"1"_s, text, u"Age"_s, u"31"_s}).status, 0);

        const QString file = dir.filePath(u"a.qdpx"_s);
        morlatest::ProgramRun r = cli({u"export-qdpx"_s, folder, file});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, file + u"\n2 codes, 1 texts, 1 codings, 0 memos\n"_s);
        r = cli({u"export-qdc"_s, folder, dir.filePath(u"a.qdc"_s)});
        QVERIFY2(r.status == 0, qPrintable(r.err));

        const QString back = dir.filePath(u"back"_s);
        QDir().mkpath(back);
        r = cli({u"import-qdpx"_s, file, back});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        const QString imported = back + u"/Alpha.mpf"_s;
        QCOMPARE(r.out.section(u'\n', 0, 0), imported);

        auto withoutPaths = [](QString s, const QString &path) { return s.replace(path, u"T"_s); };
        QCOMPARE(withoutPaths(cli({u"tree"_s, imported}).out, back + u"/Alpha_texts/a.txt"_s),
                 withoutPaths(cli({u"tree"_s, folder}).out, text));
        const QString catalog = cli({u"catalog"_s, folder, text}).out;
        QVERIFY2(catalog.contains(u" 5 \t17 \t4 \t"_s), qPrintable(catalog));
        QCOMPARE(cli({u"catalog"_s, imported, back + u"/Alpha_texts/a.txt"_s}).out, catalog);
        const QString table = cli({u"table"_s, folder, u"1"_s}).out;
        QVERIFY2(table.endsWith(u"\t1\t31\n"_s), qPrintable(table));
        QCOMPARE(cli({u"table"_s, imported, u"1"_s}).out.section(u'\t', -2),
                 table.section(u'\t', -2));
    }

    void errors_messageAndStatus_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no project") << QStringList{u"export-qdpx"_s, u"None.mpf"_s, u"x.qdpx"_s}
                                    << u"Selected project does not exist"_s;
        QTest::newRow("no archive")
            << QStringList{u"import-qdpx"_s, u"none.qdpx"_s, u"."_s} << u"does not exist"_s;
        QTest::newRow("not an archive")
            << QStringList{u"import-qdpx"_s, u"bad.qdpx"_s, u"."_s} << u"no zip archive"_s;
        QTest::newRow("no parent")
            << QStringList{u"import-qdpx"_s, u"bad.qdpx"_s, u"nowhere"_s} << u"does not exist"_s;
    }
    void errors_messageAndStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        morlatest::writeAll(dir.filePath(u"bad.qdpx"_s), "not a zip");
        for (QString &a : args) {
            if (!a.startsWith(u'-') && a != args.first())
                a = dir.filePath(a);
        }
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const morlatest::ProgramRun r = cli(args);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
};

MORLA_TEST(TestExchangeCli)
#include "tst_exchangecli.moc"

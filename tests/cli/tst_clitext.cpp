#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Run = morlatest::ProgramRun;

Run runCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

} // namespace

class TestCliText final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void text_file_printsExactCatalogText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("expected");
        const auto data = [](const QString &name) {
            return morlatest::readAll(morlatest::dataPath(name));
        };
        QTest::newRow("rich text") << u"rtf/word-style.rtf"_s << data(u"rtf/word-style.txt"_s);
        QTest::newRow("textedit") << u"rtf/textedit-style.rtf"_s
                                  << data(u"rtf/textedit-style.txt"_s);
        QTest::newRow("plain text, LF line ends")
            << u"rtf/sources/plain.txt"_s
            << QByteArray("Plain line one\r\nSecond line with tab\there\r\n\r\n"
                          "After an empty line: caf\xC3\xA9 \xE2\x82\xAC\r\n");
    }
    void text_file_printsExactCatalogText()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, expected);
        const Run r = runCli({u"text"_s, morlatest::dataPath(file)});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.rawErr, QByteArray());
        QCOMPARE(r.rawOut, expected);
    }

    void text_cp1252File_printsUtf8WithCrLf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"notes.txt"_s);
        QVERIFY(morlatest::writeAll(path, "caf\xE9\n\x80 5\r"));
        const Run r = runCli({u"text"_s, path});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.rawOut, QByteArray("caf\xC3\xA9\r\n\xE2\x82\xAC 5\r\n"));
    }

    void text_missingFile_failsOnStderr()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"missing.rtf"_s);
        const Run r = runCli({u"text"_s, path});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.rawOut, QByteArray());
        QVERIFY(r.rawErr.startsWith("morla-cli: "));
        QVERIFY(r.rawErr.contains(path.toUtf8()));
    }

    // morla-cli loads Qt's GUI classes only with its text module: without the module, the
    // other subcommands run and the text subcommands name what is missing.
    void textModuleMissing_otherSubcommandsRun()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath(u"morla-cli"_s);
        QVERIFY(QFile::copy(QStringLiteral(MORLA_CLI), copy));
        const Run help = morlatest::runProgram(copy, {u"--help"_s});
        QCOMPARE(help.status, 0);
        QVERIFY(help.rawOut.contains("  text TEXT-FILE"));

        const QString path = dir.filePath(u"notes.txt"_s);
        QVERIFY(morlatest::writeAll(path, "one line\n"));
        const Run r = morlatest::runProgram(copy, {u"text"_s, path});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.rawOut, QByteArray());
        QVERIFY2(r.rawErr.startsWith("morla-cli: the subcommand \"text\" needs ") &&
                     r.rawErr.contains("morla-cli-text.so, which is missing"),
                 r.rawErr.constData());
    }

    void text_brokenRtf_failsOnStderr()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"deep.rtf"_s);
        QVERIFY(morlatest::writeAll(path, "{\\rtf1 " + QByteArray(2000, '{')));
        const Run r = runCli({u"text"_s, path});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.rawOut, QByteArray());
        QVERIFY(r.rawErr.contains("nests groups deeper than 1000 levels"));
    }

    void text_wrongArguments_printsUsage()
    {
        const Run r = runCli({u"text"_s});
        QCOMPARE(r.status, 1);
        QVERIFY(r.rawErr.contains("usage: morla-cli text TEXT-FILE"));
    }
};

MORLA_TEST(TestCliText)
#include "tst_clitext.moc"

/*
 * Runs the command-line program's matrix and frequencies commands against the study written by
 * writeStudy. The tests check the figures printed or saved as CSV, and the SVG picture, whose
 * title svgTitle pulls out. Without --csv the figures go to stdout with plain line feeds; files
 * written with --csv use carriage return and line feed. A copy of the program in an empty folder
 * still prints figures, while asking it for a picture fails. Refusals must exit with status 1,
 * print only on stderr and create no file.
 */
#include "core/analysis/analysisfixture.h"
#include "support/core/testregistry.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using namespace analysistest;

class ChartsCliTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_study;

    static morlatest::ProgramRun cli(const QStringList &args)
    {
        return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
    }

    // The title of an SVG document; empty when it is not well-formed.
    static QString svgTitle(const QByteArray &bytes)
    {
        QXmlStreamReader xml(bytes);
        QString title;
        while (!xml.atEnd()) {
            // Each title element replaces the previous one, so the last title in the document is
            // returned.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title"_s)
                title = xml.readElementText();
        }
        // A parse error anywhere discards the title, so a malformed file never matches an expected
        // title.
        return xml.hasError() ? QString() : title;
    }

private Q_SLOTS:
    void initTestCase() { m_study = writeStudy(m_dir.path()); }

    void matrix_printsTheFiguresAsCsv_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("csv");
        // Codes are named by their paths joined with backslashes; the first column holds the row's
        // code.
        const QString header = u"code,Study\\Emotions\\Anger,Study\\Emotions\\Joy\n"_s;
        QTest::newRow("segments") << QStringList()
                                  << header + u"Study\\Emotions\\Anger,3,1\n"
                                              u"Study\\Emotions\\Joy,1,1\n"_s;
        QTest::newRow("characters") << QStringList{u"--measure"_s, u"characters"_s}
                                    << header + u"Study\\Emotions\\Anger,23,6\n"
                                                u"Study\\Emotions\\Joy,6,16\n"_s;
        // With cc the diagonal is 1.0000, each code against itself, and the table is symmetric.
        QTest::newRow("cc") << QStringList{u"--measure"_s, u"cc"_s}
                            << header + u"Study\\Emotions\\Anger,1.0000,0.1818\n"
                                        u"Study\\Emotions\\Joy,0.1818,1.0000\n"_s;
    }
    void matrix_printsTheFiguresAsCsv()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, csv);
        const auto r = cli(QStringList{u"matrix"_s, m_study, u"5"_s} + options);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, csv);
        QCOMPARE(r.err, QString());
    }

    void matrix_writesCsvAndSvg()
    {
        const QString csv = m_dir.filePath(u"matrix.csv"_s);
        const QString svg = m_dir.filePath(u"matrix.svg"_s);
        // Node 0 covers the whole study. With both files given, nothing is printed to stdout.
        const auto r = cli({u"matrix"_s, m_study, u"0"_s, u"--svg"_s, svg, u"--csv"_s, csv,
                            u"--measure"_s, u"cc"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString());
        const QByteArray table = morlatest::readAll(csv);
        QVERIFY(table.startsWith("code,Study\\Emotions,Study\\Emotions\\Anger,"));
        QVERIFY(table.contains("\r\nStudy\\Emotions\\Anger,"));
        QCOMPARE(table.count("\r\n"), 7); // the header and six codes
        QCOMPARE(svgTitle(morlatest::readAll(svg)), u"Code relations below Study"_s);
    }

    void frequencies_writeCsvAndSvg()
    {
        const QString csv = m_dir.filePath(u"frequencies.csv"_s);
        const QString svg = m_dir.filePath(u"frequencies.svg"_s);
        auto r = cli({u"frequencies"_s, m_study, u"5"_s, u"group"_s, u"--measure"_s,
                      u"characters"_s, u"--csv"_s, csv, u"--svg"_s, svg});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Texts without a value for the variable form the "(no value)" column.
        QCOMPARE(morlatest::readAll(csv), QByteArray("code,A,(no value)\r\n"
                                                     "Study\\Emotions\\Anger,17,6\r\n"
                                                     "Study\\Emotions\\Joy,16,0\r\n"));
        QCOMPARE(svgTitle(morlatest::readAll(svg)),
                 u"Code frequencies below Study\\Emotions by group"_s);

        // With --percent and the texts measure, the figures are printed with one decimal place.
        r = cli({u"frequencies"_s, m_study, u"5"_s, u"group"_s, u"--measure"_s, u"texts"_s,
                 u"--percent"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, u"code,A,(no value)\nStudy\\Emotions\\Anger,100.0,100.0\n"
                        u"Study\\Emotions\\Joy,100.0,0.0\n"_s);
    }

    // The figures need Qt Core alone: without the text module they are still printed, and only
    // the picture names what is missing.
    void textModuleMissing_figuresWithoutPicture()
    {
        QTemporaryDir dir;
        // The copy sits alone in a fresh folder, so no file that sits beside the built program is
        // beside the copy.
        const QString copy = dir.filePath(u"morla-cli"_s);
        QVERIFY(QFile::copy(QStringLiteral(MORLA_CLI), copy));
        auto r = morlatest::runProgram(copy, {u"matrix"_s, m_study, u"5"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(r.out.startsWith(u"code,"_s));
        const QString svg = dir.filePath(u"m.svg"_s);
        // Only the picture fails: the error names the missing library and no SVG file is created.
        r = morlatest::runProgram(copy, {u"matrix"_s, m_study, u"5"_s, u"--svg"_s, svg});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(u"morla-cli-text.so, which is missing"_s), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(svg));
    }

    void refusals_sayWhyAndWriteNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Every row that can takes this file, so the final check proves that no refusal creates
        // it.
        const QString out = m_dir.filePath(u"refused.csv"_s);
        const QString unwritable = m_dir.filePath(u"no/such/folder/m.csv"_s);
        QTest::newRow("unknown measure")
            << QStringList{u"matrix"_s, m_study, u"5"_s, u"--measure"_s, u"olap"_s, u"--csv"_s, out}
            << u"--measure is one of segments, characters and cc, not \"olap\""_s;
        // The measures allowed depend on the command: cc belongs to matrix only.
        QTest::newRow("measure of the other chart")
            << QStringList{u"frequencies"_s, m_study, u"5"_s,     u"group"_s,
                           u"--measure"_s,   u"cc"_s, u"--csv"_s, out}
            << u"--measure is one of segments, characters and texts"_s;
        QTest::newRow("text file") << QStringList{u"matrix"_s, m_study, u"2"_s, u"--csv"_s, out}
                                   << u"is a text file, which takes no codings"_s;
        QTest::newRow("a code without sub codes")
            << QStringList{u"matrix"_s, m_study, u"6"_s, u"--csv"_s, out}
            << u"\"Anger\" has no codes below it"_s;
        QTest::newRow("unknown variable")
            << QStringList{u"frequencies"_s, m_study, u"0"_s, u"role"_s, u"--csv"_s, out}
            << u"The text files have no variable \"role\"; their variables are group, age"_s;
        // --csv as the last argument has no value to take.
        QTest::newRow("no value") << QStringList{u"matrix"_s, m_study, u"5"_s, u"--csv"_s}
                                  << u"--csv needs a value"_s;
        QTest::newRow("twice") << QStringList{u"matrix"_s, m_study,    u"5"_s, u"--csv"_s,
                                              out,         u"--csv"_s, out}
                               << u"--csv is given more than once"_s;
        QTest::newRow("unknown option")
            << QStringList{u"matrix"_s, m_study, u"5"_s, u"--png"_s, out}
            << u"unknown option --png"_s;
        QTest::newRow("folder that is not there")
            << QStringList{u"matrix"_s, m_study, u"5"_s, u"--csv"_s, unwritable} << unwritable;
        // Only the identifier is matched, not the wording around it.
        QTest::newRow("unknown node") << QStringList{u"matrix"_s, m_study, u"99"_s} << u"99"_s;
    }
    void refusals_sayWhyAndWriteNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const auto r = cli(args);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"refused.csv"_s)));
    }
};

MORLA_TEST(ChartsCliTest)
#include "tst_chartscli.moc"

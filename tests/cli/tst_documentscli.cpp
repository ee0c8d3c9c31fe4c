// Word and OpenDocument texts in a project, run as a user runs morla-cli: adding them (and the
// refusal of files that only look like them, which leaves the project as it was), their catalog
// text, coding a span of each, retrieving it, and prestructured coding of a Word document.
#include "core/catalog/catalogfilename.h"
#include "support/core/officetestutil.h"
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

QString para(const QString &text)
{
    return u"<w:p><w:r><w:t xml:space=\"preserve\">"_s + text + u"</w:t></w:r></w:p>"_s;
}

// Study.mpf with the interview as a Word and as an OpenDocument text.
struct Project
{
    QTemporaryDir dir;
    QString folder;
    QString docx;
    QString odt;
    bool ok = false;

    Project()
    {
        const QString texts = dir.filePath(u"Texts"_s);
        QDir().mkpath(texts);
        docx = texts + u"/Interview 12.docx"_s;
        odt = texts + u"/Interview 12.odt"_s;
        QFile::copy(morlatest::dataPath(u"office/word-interview.docx"_s), docx);
        QFile::copy(morlatest::dataPath(u"office/writer-word-interview.odt"_s), odt);
        const Run r = morlaCli({u"new"_s, dir.path(), u"Study"_s, docx, odt});
        folder = r.out.trimmed();
        ok = r.status == 0 && r.err.isEmpty();
    }
    QString nodeFile() const { return folder + u"/Study.nod"_s; }
};

} // namespace

class TestDocumentsCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wordAndOpenDocument_codedAndRetrieved()
    {
        Project p;
        QVERIFY(p.ok);
        for (const QString &file : {p.docx, p.odt}) {
            const Run text = morlaCli({u"text"_s, file});
            QCOMPARE(text.status, 0);
            QCOMPARE(text.out, officetest::interviewText());
        }
        const Run node = morlaCli({u"add-node"_s, p.folder, u"1"_s, u"Crops"_s, u"--side"_s});
        QCOMPARE(node.status, 0);
        const QString crops = node.out.trimmed();
        // "Tomatoes" in each, as the coding window codes a selection (end one past it).
        const qsizetype begin = officetest::interviewText().indexOf(u"Tomatoes"_s);
        const QString end = QString::number(begin + 8);
        for (const QString &file : {p.docx, p.odt}) {
            const Run code =
                morlaCli({u"code"_s, p.folder, file, QString::number(begin), end, crops});
            QVERIFY2(code.status == 0, qPrintable(code.err));
            QVERIFY(QFile::exists(catalogFileName(p.folder, file)));
        }
        const Run report = morlaCli({u"retrieve"_s, p.folder, crops});
        QCOMPARE(report.status, 0);
        QCOMPARE(report.err, QString());
        QCOMPARE(report.out.count(u"\nTomatoes\n"_s), 2);
        QVERIFY2(report.out.contains(u"Retrieved from 2 files"_s), qPrintable(report.out));
        // The project opens without taking the documents' zero bytes for a binary file.
        const Run tree = morlaCli({u"print-tree"_s, p.folder});
        QCOMPARE(tree.status, 0);
        QCOMPARE(tree.err, QString());
    }

    // Files that only look like Word or OpenDocument texts, or are damaged or locked: refused
    // with the file named, and the project left as it was.
    void addFiles_hostileDocument_refusedNothingChanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("a .doc renamed .docx")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(2048, '\x01')
            << u"Word 97-2003 document"_s;
        QByteArray locked =
            QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0');
        for (char c : QByteArray("EncryptedPackage"))
            locked += QByteArray(1, c) + '\0';
        QTest::newRow("protected with a password") << locked << u"protected with a password"_s;
        const QByteArray good = officetest::wordDocument(para(u"x"_s));
        QTest::newRow("cut short")
            << good.left(good.size() - 30) << u"damaged or unsafe zip archive"_s;
        QTest::newRow("a zip of something else")
            << morlatest::readAll(morlatest::dataPath(u"office/word-interview.docx"_s))
                   .replace("word/document.xml", "word/documenx.xml")
            << u"no Word document"_s;
    }
    void addFiles_hostileDocument_refusedNothingChanged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Project p;
        QVERIFY(p.ok);
        const QString path = p.dir.filePath(u"Texts/Bad.docx"_s);
        QVERIFY(morlatest::writeAll(path, bytes));
        const QString good = p.dir.filePath(u"Texts/Second.odt"_s);
        QVERIFY(QFile::copy(p.odt, good));
        const QByteArray nodeFile = morlatest::readAll(p.nodeFile());
        const QByteArray table = morlatest::readAll(p.folder + u"/db1.dbf"_s);
        const Run r = morlaCli({u"add-files"_s, p.folder, good, path});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(path + u": "_s) && r.err.contains(message) &&
                     r.err.contains(u"Nothing was changed."_s),
                 qPrintable(r.err));
        QCOMPARE(morlatest::readAll(p.nodeFile()), nodeFile);
        QCOMPARE(morlatest::readAll(p.folder + u"/db1.dbf"_s), table);
        const Run made = morlaCli({u"new"_s, p.dir.path(), u"Other"_s, path});
        QCOMPARE(made.status, 1);
        QVERIFY(!QDir(p.dir.filePath(u"Other.mpf"_s)).exists());
    }

    // A Word transcript typed with speaker codes, coded from them.
    void prestructure_wordDocument()
    {
        Project p;
        QVERIFY(p.ok);
        const QString path = p.dir.filePath(u"Texts/Harbour.docx"_s);
        QVERIFY(morlatest::writeAll(
            path, officetest::wordDocument(para(u"Interviewer What is your job?"_s) +
                                           para(u"Maria I work at the harbour,"_s) +
                                           para(u" and I like it."_s) + para(QString()))));
        QCOMPARE(morlaCli({u"add-files"_s, p.folder, path}).status, 0);
        const Run r = morlaCli({u"prestructure"_s, p.folder, path});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, u"* Interviewer\n* Maria\nNumber of segments found : 2\n"_s);
        const Run catalog = morlaCli({u"catalog"_s, p.folder, path});
        QCOMPARE(catalog.status, 0);
        // The second stretch: "Maria ..." to the line feed after "it.", in catalog positions.
        const QString text = morlaCli({u"text"_s, path}).out;
        const QString maria = QString::number(text.indexOf(u"Maria"_s));
        const QString end = QString::number(text.indexOf(u"it.\r\n"_s) + 4);
        bool found = false;
        for (const QString &line : catalog.out.split(u'\n')) {
            const QStringList f = line.simplified().split(u' ');
            found = found || (f.size() > 2 && f[0] == maria && f[1] == end);
        }
        QVERIFY2(found, qPrintable(maria + u".."_s + end + u" not in\n"_s + catalog.out));
    }
};

MORLA_TEST(TestDocumentsCli)
#include "tst_documentscli.moc"

/*
 * Drives the command-line program's exchange subcommands, exporting and importing QDA-XML project
 * archives (.qdpx) and codebooks (.qdc), and checks their output, exit status and effect on disk.
 * The round trip builds a project through the command line, exports it, imports it into a new
 * folder, and compares tree, catalog and variable table once the different text paths are masked.
 * Further tests check that export leaves out texts or memos it must not read and still succeeds,
 * that an archive with no usable text makes nothing, that a codebook imported twice adds its codes
 * only once, and that argument errors leave the folder unchanged. Each test works in its own
 * temporary folder.
 */
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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
        // The text has CRLF line ends and one non-ASCII character that takes two UTF-8 bytes.
        morlatest::writeAll(text, "Eins zwei\r\ndrei \xC3\xBC vier\r\n");
        QCOMPARE(cli({u"new"_s, dir.path(), u"Alpha"_s, text}).status, 0);
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        // The side node added under node 1 becomes node 3, so Inner becomes node 4, the node the
        // coding below uses.
        QCOMPARE(cli({u"add-node"_s, folder, u"1"_s, u"Codes"_s, u"--side"_s}).status, 0);
        QCOMPARE(cli({u"add-node"_s, folder, u"3"_s, u"Inner"_s}).status, 0);
        // This codes the span from 5 to 17 of the text with node 4.
        QCOMPARE(cli({u"code"_s, folder, text, u"5"_s, u"17"_s, u"4"_s}).status, 0);
        QCOMPARE(cli({u"variables-add"_s, folder, u"1"_s, u"Age"_s, u"0"_s}).status, 0);
        QCOMPARE(cli({u"set-value"_s, folder, u"1"_s, text, u"Age"_s, u"31"_s}).status, 0);
        // The counts as reindexing writes them: the main segment and the one coding.
        QCOMPARE(cli({u"reindex"_s, folder}).status, 0);

        const QString file = dir.filePath(u"a.qdpx"_s);
        morlatest::ProgramRun r = cli({u"export-qdpx"_s, folder, file});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // There are 2 codes (Codes and Inner), 1 text, 1 coding and no memos.
        QCOMPARE(r.out, file + u"\n2 codes, 1 texts, 1 codings, 0 memos\n"_s);
        // The codebook export is checked only for success.
        r = cli({u"export-qdc"_s, folder, dir.filePath(u"a.qdc"_s)});
        QVERIFY2(r.status == 0, qPrintable(r.err));

        const QString back = dir.filePath(u"back"_s);
        QDir().mkpath(back);
        // The import makes back/Alpha.mpf and copies the texts into back/Alpha_texts.
        r = cli({u"import-qdpx"_s, file, back});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Nothing is lost; the one user of the export is named in a note.
        QCOMPARE(r.err, u"morla-cli: note: The user \"Morla user\" made everything in the "
                        u"archive; a project keeps no users, so it is the project's own\n"_s);
        const QString imported = back + u"/Alpha.mpf"_s;
        // The first line of stdout is the path of the new project.
        QCOMPARE(r.out.section(u'\n', 0, 0), imported);

        // Each text path is replaced by T, so the two trees can be compared even though their
        // texts lie in different folders.
        auto withoutPaths = [](QString s, const QString &path) { return s.replace(path, u"T"_s); };
        QCOMPARE(withoutPaths(cli({u"tree"_s, imported}).out, back + u"/Alpha_texts/a.txt"_s),
                 withoutPaths(cli({u"tree"_s, folder}).out, text));
        const QString catalog = cli({u"catalog"_s, folder, text}).out;
        // The coding's catalog line holds begin 5, end 17 and node 4, separated by tabs.
        QVERIFY2(catalog.contains(u" 5 \t17 \t4 \t"_s), qPrintable(catalog));
        QCOMPARE(cli({u"catalog"_s, imported, back + u"/Alpha_texts/a.txt"_s}).out, catalog);
        const QString table = cli({u"table"_s, folder, u"1"_s}).out;
        // The row of node 1 ends with the count 2 and the value 31 of Age.
        QVERIFY2(table.endsWith(u"\t2\t31\n"_s), qPrintable(table));
        const QString importedTable = cli({u"table"_s, imported, u"1"_s}).out;
        // Only the last two tab fields are compared, the count and the value; the fields before
        // them may differ between the two projects.
        QCOMPARE(importedTable.section(u'\t', -2), table.section(u'\t', -2));
        // The import counts as reindexing does.
        QCOMPARE(cli({u"reindex"_s, imported}).status, 0);
        // Reindexing the import leaves its table as it was, so the import wrote the same counts
        // reindexing would.
        QCOMPARE(cli({u"table"_s, imported, u"1"_s}).out, importedTable);
    }

    // A text or memo that is no regular file, or larger than a text may be, is left out with
    // the reason; it is never read (a FIFO would block for ever, /dev/zero never end).
    void export_textOrMemoNoRegularFile_data()
    {
        QTest::addColumn<QString>("replaced"); // "text" or "memo"
        QTest::addColumn<QString>("by");       // "fifo", "zero" (a link to /dev/zero), "sparse"
        QTest::addColumn<QString>("reason");
        QTest::newRow("text: FIFO") << u"text"_s << u"fifo"_s << u"not a regular file"_s;
        QTest::newRow("memo: FIFO") << u"memo"_s << u"fifo"_s << u"not a regular file"_s;
        QTest::newRow("text: link to /dev/zero")
            << u"text"_s << u"zero"_s << u"not a regular file"_s;
        QTest::newRow("memo: link to /dev/zero")
            << u"memo"_s << u"zero"_s << u"not a regular file"_s;
        QTest::newRow("text: 2 GB sparse file")
            << u"text"_s << u"sparse"_s << u"more than the 64.0 MB a text may have"_s;
        QTest::newRow("memo: 2 GB sparse file")
            << u"memo"_s << u"sparse"_s << u"more than the 64.0 MB a text may have"_s;
    }
    void export_textOrMemoNoRegularFile()
    {
        QFETCH(QString, replaced);
        QFETCH(QString, by);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString text = dir.filePath(u"a.txt"_s);
        const QString other = dir.filePath(u"b.txt"_s);
        morlatest::writeAll(text, "Eins zwei\r\n");
        morlatest::writeAll(other, "drei\r\n");
        QCOMPARE(cli({u"new"_s, dir.path(), u"Alpha"_s, text, other}).status, 0);
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        // The memo of the text a.txt (node 2).
        const QString path = replaced == u"text"_s ? text : folder + u"/NodeMemo2.rtf"_s;
        // The file is removed first, because mkfifo and QFile::link fail when the path already
        // exists.
        QFile::remove(path);
        if (by == u"fifo"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        else if (by == u"zero"_s)
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
        else {
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // qint64(2) << 30 is 2147483648 bytes; resize sets that size without writing any data.
            QVERIFY(sparse.resize(qint64(2) << 30));
        }
        const QString file = dir.filePath(u"a.qdpx"_s);
        const morlatest::ProgramRun r = cli({u"export-qdpx"_s, folder, file});
        // The export still succeeds; stderr names the left-out path and the reason.
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(path) && r.err.contains(reason), qPrintable(r.err));
        // The second stdout line reads like "2 codes, 1 texts, ..."; its field after the first
        // comma shows b.txt alone exported when a text was replaced, and both texts when only a
        // memo was.
        QCOMPARE(r.out.section(u'\n', 1, 1).section(u',', 1, 1),
                 replaced == u"text"_s ? u" 1 texts"_s : u" 2 texts"_s);
    }

    // An archive none of whose texts can be carried over makes no project: the reasons, then
    // "Nothing was made.", and exit status 1.
    void import_noTextCarried_fails()
    {
        QTemporaryDir dir;
        const QString text = dir.filePath(u"a.txt"_s);
        morlatest::writeAll(text, "Eins zwei\r\n");
        QCOMPARE(cli({u"new"_s, dir.path(), u"Alpha"_s, text}).status, 0);
        const QString file = dir.filePath(u"a.qdpx"_s);
        QCOMPARE(cli({u"export-qdpx"_s, dir.filePath(u"Alpha.mpf"_s), file}).status, 0);
        // The archive without its texts: project.qde alone.
        QProcess strip;
        // The script reads project.qde and reopens the archive in write mode, which empties it, so
        // only project.qde is written back.
        strip.start(u"python3"_s, {u"-c"_s,
                                   u"import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                   u"q=z.read('project.qde')\nz.close()\n"
                                   u"zipfile.ZipFile(sys.argv[1],'w').writestr('project.qde',q)"_s,
                                   file});
        // When python3 cannot be started, the test is skipped, not failed.
        if (!strip.waitForStarted())
            QSKIP("python3 is not installed");
        QVERIFY(strip.waitForFinished());
        QCOMPARE(strip.exitCode(), 0);
        const QString back = dir.filePath(u"back"_s);
        QDir().mkpath(back);
        const morlatest::ProgramRun r = cli({u"import-qdpx"_s, file, back});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.startsWith(u"morla-cli: Error: None of the archive's 1 texts could be "
                                  u"carried over:\nThe text \"a.txt\" and its codings: "_s),
                 qPrintable(r.err));
        QVERIFY2(r.err.endsWith(u"\nNothing was made.\n"_s), qPrintable(r.err));
        // Not even a hidden file is left in back.
        QCOMPARE(QDir(back).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A codebook's codes are added below the node given and reach the node file, with their
    // colours and descriptions; a second import adds nothing and names what exists.
    void importCodebook_codesReachTheNodeFile()
    {
        QTemporaryDir dir;
        const QString text = dir.filePath(u"a.txt"_s);
        morlatest::writeAll(text, "Hello\r\n");
        QCOMPARE(cli({u"new"_s, dir.path(), u"Alpha"_s, text}).status, 0);
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QCOMPARE(cli({u"add-node"_s, folder, u"1"_s, u"Codes"_s, u"--side"_s}).status, 0);
        const QString book = dir.filePath(u"book.qdc"_s);
        // The codebook has one codable parent code with a colour and a description, and one child
        // code that is not codable.
        morlatest::writeAll(
            book, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                  "<CodeBook xmlns=\"urn:QDA-XML:codebook:1.0\"><Codes>"
                  "<Code guid=\"11111111-1111-1111-1111-111111111111\" name=\"G\xC3\xA4rten\" "
                  "isCodable=\"true\" color=\"#FF0000\"><Description>Gardens</Description>"
                  "<Code guid=\"11111111-1111-1111-1111-111111111112\" name=\"Beet\" "
                  "isCodable=\"false\"/></Code></Codes></CodeBook>");

        // Node 3 is the Codes node added above, and the codes go below it.
        morlatest::ProgramRun r = cli({u"import-qdc"_s, folder, book, u"3"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, u"2 codes added below \"Codes\", 0 existed already\n"_s);
        const QString tree = cli({u"tree"_s, folder}).out;
        QVERIFY2(tree.contains(u"G\u00e4rten"_s) && tree.contains(u"Beet"_s), qPrintable(tree));

        // The second import adds nothing and reports both codes as existing, and the tree text
        // stays identical.
        r = cli({u"import-qdc"_s, folder, book, u"3"_s});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, u"0 codes added below \"Codes\", 2 existed already\n"_s);
        QCOMPARE(cli({u"tree"_s, folder}).out, tree);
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
        // The target folder nowhere does not exist.
        QTest::newRow("no parent")
            << QStringList{u"import-qdpx"_s, u"bad.qdpx"_s, u"nowhere"_s} << u"does not exist"_s;
    }
    void errors_messageAndStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        morlatest::writeAll(dir.filePath(u"bad.qdpx"_s), "not a zip");
        // Every argument but the subcommand that does not start with '-' becomes a path inside the
        // temporary folder; "." becomes the folder itself.
        for (QString &a : args) {
            if (!a.startsWith(u'-') && a != args.first())
                a = dir.filePath(a);
        }
        // The folder's entries before the run, so that a half-written archive or project left by
        // the failure would show up.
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

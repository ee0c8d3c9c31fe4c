/*
 * Tests how LoadedText turns plain-text or RTF bytes into a QTextDocument and a catalog text where
 * every break is CR LF, and how it maps positions between the two in both directions.
 * verifyPositions is the shared round-trip check over every position. catalogTextOfFile writes the
 * same bytes to a temporary file so each test also shows that the static LoadedText::catalogTextOf
 * gives the same text as a loaded object. The failure tests check that a failed load clears the
 * earlier text, and that the object and the static reader give the same message. The size limit is
 * static, so the test that lowers it restores it at once.
 */
#include "core/text/loadedtext.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The character at a document position as the catalog text has it: a break is its CR.
QChar documentChar(QTextDocument *doc, int pos)
{
    // QTextDocument reports the end of a block as QChar::ParagraphSeparator and a line break
    // inside a block as QChar::LineSeparator. Each takes one document position, which lines up
    // with the CR of the catalog's CR LF pair.
    const QChar c = doc->characterAt(pos);
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return u'\r';
    return c;
}

// The catalog text of bytes written to a file, as LoadedText::catalogTextOf reads it.
QString catalogTextOfFile(const QByteArray &bytes, const QString &fileName)
{
    // The directory and its file are deleted when dir goes out of scope, so the file exists only
    // while catalogTextOf reads it.
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // The sentinel strings hold angle brackets and a reason, so a failed write or read shows up in
    // the QCOMPARE output rather than as an empty text.
    if (!morlatest::writeAll(path, bytes))
        return u"<not written>"_s;
    QString text;
    QString error;
    if (!LoadedText::catalogTextOf(path, &text, &error))
        return u"<not read: %1>"_s.arg(error);
    return text;
}

// Checks every position of a loaded text both ways.
void verifyPositions(const LoadedText &text)
{
    QTextDocument *doc = text.document();
    // For "ab\ncd" characterCount is 6, so the real positions are 0 to 5, with the break at 2.
    const int docLength = doc->characterCount() - 1; // without the final paragraph separator
    QCOMPARE(text.toCatalog(docLength), text.length());
    QCOMPARE(text.toDocument(text.length()), docLength);
    for (int d = 0; d < docLength; ++d) {
        const int c = text.toCatalog(d);
        // Each document position must land on a catalog character that is the same one, or a CR
        // for a break, and map back to itself.
        QCOMPARE(text.catalogText().at(c), documentChar(doc, d));
        QCOMPARE(text.toDocument(c), d);
    }
    for (int c = 0; c <= text.length(); ++c) {
        const int d = text.toDocument(c);
        const bool isLf = c > 0 && text.catalogText().at(c - 1) == u'\r' && c < text.length() &&
                          text.catalogText().at(c) == u'\n';
        QCOMPARE(text.toCatalog(d), isLf ? c - 1 : c);
    }
}

} // namespace

class TestLoadedText final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every line-end form becomes one CR LF: "CR CR LF" is a lone CR and then a pair, and "LF CR"
    // is two breaks, not one pair. Decoding keeps UTF-8, drops a BOM and reads UTF-16 LE with a
    // BOM. Per the row name, bytes that are not valid UTF-8 are read as cp1252.
    void loadBytes_plainText_lineEndsCountTwo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("catalog");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("one line") << QByteArray("abc") << u"abc"_s;
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << u"a\r\nb"_s;
        QTest::newRow("LF") << QByteArray("a\nb") << u"a\r\nb"_s;
        QTest::newRow("CR") << QByteArray("a\rb") << u"a\r\nb"_s;
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << u"a\r\n\r\nb"_s;
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << u"a\r\n\r\nb"_s;
        QTest::newRow("mixed") << QByteArray("1\r\n2\n3\r4") << u"1\r\n2\r\n3\r\n4"_s;
        QTest::newRow("trailing break") << QByteArray("a\n") << u"a\r\n"_s;
        QTest::newRow("only breaks") << QByteArray("\n\n") << u"\r\n\r\n"_s;
        QTest::newRow("tab kept") << QByteArray("a\tb") << u"a\tb"_s;
        QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << u"café €"_s;
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBFok") << u"ok"_s;
        QTest::newRow("utf-8 outside the BMP") << QByteArray("a\xF0\x9F\x98\x80z") << u"a😀z"_s;
        QTest::newRow("invalid utf-8 is cp1252")
            << QByteArray("caf\xE9 \x80 \x93q\x94") << u"café € “q”"_s;
        // The length is given because the literal holds NUL bytes, and the char-pointer
        // constructor alone would stop at the first one.
        QTest::newRow("utf-16 LE with BOM") << QByteArray("\xFF\xFEh\0i\0\n\0", 8) << u"hi\r\n"_s;
        QTest::newRow("line separator") << QByteArray("a\xE2\x80\xA8z") << u"a\r\nz"_s;
        QTest::newRow("paragraph separator") << QByteArray("a\xE2\x80\xA9z") << u"a\r\nz"_s;
        QTest::newRow("frame marker") << QByteArray("a\xEF\xB7\x90z") << u"a\uFFFDz"_s;
        // The catalog text is made from the decoded text, not read back from the document:
        // characters the document might treat apart must come out as they went in.
        QTest::newRow("controls and object marks")
            << QByteArray::fromHex("6100620b630c64efbfbc65c2a066")
            << u"a"_s + QChar(0) + u"b\013c\014d\uFFFCe\u00A0f"_s;
    }
    // Plain text must not report rich text, and its length must be the catalog's size, where each
    // break counts two.
    void loadBytes_plainText_lineEndsCountTwo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, catalog);
        LoadedText text;
        QVERIFY2(text.loadBytes(bytes), qPrintable(text.errorString()));
        QVERIFY(!text.isRichText());
        QCOMPARE(text.catalogText(), catalog);
        QCOMPARE(text.length(), catalog.size());
        verifyPositions(text);
        QCOMPARE(catalogTextOfFile(bytes, u"t.txt"_s), catalog);
    }

    // \par and \line both become CR LF, but the last \par ends the final paragraph without adding
    // a break. "one paragraph" gives "Hello", and the trailing \par\par of "empty paragraphs"
    // gives one break, while a trailing \line keeps its break.
    void loadBytes_richText_breaksMapBothWays_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("catalog");
        QTest::newRow("one paragraph") << QByteArray("{\\rtf1 Hello\\par}") << u"Hello"_s;
        QTest::newRow("no final par") << QByteArray("{\\rtf1 Hello}") << u"Hello"_s;
        QTest::newRow("two paragraphs") << QByteArray("{\\rtf1 ab\\par cd\\par}") << u"ab\r\ncd"_s;
        QTest::newRow("line and par")
            << QByteArray("{\\rtf1 ab\\line cd\\par ef}") << u"ab\r\ncd\r\nef"_s;
        QTest::newRow("empty paragraphs")
            << QByteArray("{\\rtf1 \\par\\par x\\par\\par}") << u"\r\n\r\nx\r\n"_s;
        QTest::newRow("line at the end") << QByteArray("{\\rtf1 x\\line}") << u"x\r\n"_s;
        QTest::newRow("empty") << QByteArray("{\\rtf1 }") << QString();
        QTest::newRow("surrogates")
            << QByteArray("{\\rtf1 \\u-10179?\\u-8704?\\par b}") << u"😀\r\nb"_s;
        QTest::newRow("truncated loads what there is")
            << QByteArray("{\\rtf1 ab\\par c") << u"ab\r\nc"_s;
    }
    void loadBytes_richText_breaksMapBothWays()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, catalog);
        LoadedText text;
        QVERIFY2(text.loadBytes(rtf), qPrintable(text.errorString()));
        QVERIFY(text.isRichText());
        QCOMPARE(text.catalogText(), catalog);
        verifyPositions(text);
        // The .rtf name matters because catalogTextOf works from a path and must pick rich text
        // for these bytes as loadBytes does.
        QCOMPARE(catalogTextOfFile(rtf, u"t.rtf"_s), catalog);
    }

    void toDocument_lfOfBreak_mapsToTheBreak()
    {
        LoadedText text;
        QVERIFY(text.loadBytes("ab\ncd"));
        // catalog a b CR LF c d; document a b <break> c d
        const int expected[] = {0, 1, 2, 2, 3, 4, 5};
        for (int c = 0; c <= 6; ++c)
            QCOMPARE(text.toDocument(c), expected[c]);
        const int back[] = {0, 1, 2, 4, 5, 6};
        for (int d = 0; d <= 5; ++d)
            QCOMPARE(text.toCatalog(d), back[d]);
    }

    void toDocument_outOfRange_isClamped()
    {
        LoadedText text;
        QVERIFY(text.loadBytes("ab\ncd"));
        // Positions are clamped to 0 through the length on each side: 5 in the document and 6 in
        // the catalog for this text.
        QCOMPARE(text.toDocument(-5), 0);
        QCOMPARE(text.toDocument(1000), 5);
        QCOMPARE(text.toCatalog(-1), 0);
        QCOMPARE(text.toCatalog(1000), 6);
    }

    void loadBytes_notWellFormedRtf_failsWithMessage_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        // Rather than loading what it can, as the truncated RTF does, these inputs must fail: 5000
        // nested groups, and a \bin count of 99 bytes with only a few bytes after it.
        QTest::newRow("too deep") << QByteArray("{\\rtf1 ") + QByteArray(5000, '{');
        QTest::newRow("bin past end") << QByteArray("{\\rtf1 a{\\bin99 xx}}");
    }
    void loadBytes_notWellFormedRtf_failsWithMessage()
    {
        QFETCH(QByteArray, rtf);
        LoadedText text;
        // The earlier successful load shows that a failure clears the previous text; it is not
        // left in place.
        QVERIFY(text.loadBytes("previous text"));
        QVERIFY(!text.loadBytes(rtf, u"/x/broken.rtf"_s));
        // The message starts with the name passed to loadBytes, here a path that does not exist.
        QVERIFY(text.errorString().startsWith(u"/x/broken.rtf: The Rich Text"_s));
        QCOMPARE(text.catalogText(), QString());
        QCOMPARE(text.length(), 0);
        QCOMPARE(text.toDocument(3), 0);

        // The text alone fails on the same file with the same message.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"broken.rtf"_s);
        QVERIFY(morlatest::writeAll(path, rtf));
        QVERIFY(!text.load(path));
        QString catalog = u"kept?"_s;
        QString error;
        QVERIFY(!LoadedText::catalogTextOf(path, &catalog, &error));
        // load(path) and catalogTextOf fail on the same file with the same message.
        QCOMPARE(error, text.errorString());
    }

    void load_missingFile_errorNamesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"missing.txt"_s);
        LoadedText text;
        QVERIFY(!text.load(path));
        QVERIFY(text.errorString().contains(path));
        QString catalog;
        QString error;
        QVERIFY(!LoadedText::catalogTextOf(path, &catalog, &error));
        QVERIFY(error.contains(path));
    }

    // Reloading into the same object must give the same text as loading into a fresh one.
    void load_sameFileTwice_sameCatalogText()
    {
        LoadedText a;
        LoadedText b;
        const QString path = morlatest::dataPath(u"rtf/word-style.rtf"_s);
        QVERIFY2(a.load(path), qPrintable(a.errorString()));
        QVERIFY(b.load(path));
        QVERIFY(a.load(path)); // reloading into the same object too
        QCOMPARE(a.catalogText().toUtf8(), b.catalogText().toUtf8());
        // The length check keeps the comparison from passing on two empty texts.
        QVERIFY(a.length() > 100);
    }

    // A FIFO with no writer blocks an open for reading, and /dev/zero never ends. These paths, and
    // a directory, must be refused from what kind of file they are.
    void load_notARegularFile_refused()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(u"pipe.txt"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString &path : {fifo, u"/dev/zero"_s, dir.path()}) {
            LoadedText text;
            QVERIFY(!text.load(path));
            QVERIFY2(text.errorString().contains(path) &&
                         text.errorString().contains(u"not a regular file"_s),
                     qPrintable(text.errorString()));
            QString error;
            QString catalogText;
            QVERIFY(!LoadedText::catalogTextOf(path, &catalogText, &error));
            QVERIFY2(error.contains(u"not a regular file"_s), qPrintable(error));
        }
    }

    void load_pastTheSizeLimit_refused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.txt"_s);
        QVERIFY(morlatest::writeAll(path, QByteArray(2000, 'a')));
        // The limit is shared by every LoadedText. It is put back before any check, because a
        // failing QVERIFY returns at once and would leave the 1000-byte limit for later tests.
        LoadedText::setSizeLimit(1000);
        LoadedText text;
        const bool loaded = text.load(path);
        LoadedText::setSizeLimit(LoadedText::defaultSizeLimit);
        QVERIFY(!loaded);
        QVERIFY2(text.errorString().contains(u"big.txt"_s) &&
                     text.errorString().contains(u"MaxTextMB"_s),
                 qPrintable(text.errorString()));
        // With the default limit the same file loads, which shows that the size alone caused the
        // refusal.
        QVERIFY(text.load(path));
        QCOMPARE(text.length(), 2000);
    }
};

// Adds the class to the test registry, so the suite runs it.
MORLA_TEST(TestLoadedText)
#include "tst_loadedtext.moc"

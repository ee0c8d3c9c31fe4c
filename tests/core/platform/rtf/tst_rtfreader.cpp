/*
 * Tests RtfReader against fixture files and inline snippets, reading RTF into a QTextDocument and
 * checking its text, its formatting account from rtftest::describe, its paragraph properties, its
 * error status and message, or its limits. Text checks go through catalogOf, which turns every
 * paragraph and line break into CR LF. readText additionally requires that readText on a second
 * reader gives the same status and raw text as the full read. Fixtures are compared byte for byte
 * with a .txt file beside each .rtf and are also loaded through LoadedText. fixtureFormats lists
 * the lines that must appear somewhere in each fixture's account.
 */
#include "core/platform/rtf/rtfreader.h"
#include "core/text/loadedtext.h"
#include "docdescribe.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The catalog text of a document: every break as CR LF (as LoadedText gives it).
QString catalogOf(const QTextDocument &doc)
{
    // toRawText keeps paragraph and line separators as the Unicode characters, so both kinds map
    // to CR LF here and the result has no break after the last paragraph.
    QString s = doc.toRawText();
    s.replace(QChar::ParagraphSeparator, u"\r\n"_s);
    s.replace(QChar::LineSeparator, u"\r\n"_s);
    return s;
}

// The catalog text of rtf as read into a document; the text read alone must be the same.
QString readText(const QByteArray &rtf, RtfReader::Status expected = RtfReader::Status::Ok)
{
    QTextDocument doc;
    RtfReader reader;
    const bool ok = reader.read(rtf, &doc);
    // The status must match, and read must return true exactly when Ok was expected; on a mismatch
    // a marker string with status and message comes back, so QCOMPARE shows it as the actual text.
    if (reader.status() != expected || ok != (expected == RtfReader::Status::Ok))
        return u"<status %1: %2>"_s.arg(int(reader.status())).arg(reader.errorString());
    QString alone;
    RtfReader textReader;
    // A separate reader runs the text-only path; its return value and status must equal those of
    // the full read.
    if (textReader.readText(rtf, &alone) != ok || textReader.status() != reader.status())
        return u"<text alone: status %1>"_s.arg(int(textReader.status()));
    // Compared before CR LF conversion, so separators must agree as well as characters.
    if (alone != doc.toRawText())
        return u"<text alone differs: %1>"_s.arg(alone);
    return catalogOf(doc);
}

// Fixture lines that the formatting account (rtftest::describe) of each fixture must hold.
const QStringList &fixtureFormats(const QString &name)
{
    // Built once on first use; each line is checked only with contains, so order and extra account
    // lines do not matter.
    static const QHash<QString, QStringList> formats = {
        {u"word-style"_s,
         {u"para center li 0 ri 0 fi 0 sb 0 sa 160"_s,
          u"  [Calibri 16pt bold] Interview with Møller"_s,
          u"para justify li 567 ri 284 fi -567 sb 0 sa 160"_s, u"  [Calibri 11pt italic] started"_s,
          u"  [Calibri 11pt underline] Yes"_s, u"  [Calibri 11pt color #ff0000] red"_s,
          u"  [Calibri 11pt underline color #0563c1] the project page"_s,
          u"  [Calibri 11pt super] 1"_s, u"  [Symbol 11pt] •<tab>"_s,
          u"  [Calibri Cyr 11pt] Привет "_s, u"  [Times New Roman Greek 11pt] αεγ "_s,
          u"  [Calibri 11pt] Second point with a picture here."_s}},
        {u"textedit-style"_s,
         {u"  [Helvetica-Bold 12pt bold] we were"_s, u"  [Helvetica-Oblique 12pt italic] never"_s,
          u"para left li 720 ri 0 fi -720 sb 0 sa 0 tab left@220 tab left@720"_s,
          u"  [AppleColorEmoji 12pt] 😀"_s, u"para center li 0 ri 0 fi 0 sb 0 sa 0"_s,
          u"  [Helvetica 12pt color #fb0207] Centred red line"_s,
          u"  [Helvetica 12pt underline] Right aligned underlined"_s}},
        {u"wordpad-style"_s,
         {u"  [Arial CYR 10pt] Интервью: «Да, конечно»."_s,
          u"  [ＭＳ 明朝 10pt] 日本語のテキスト"_s, u"  [Times New Roman Greek 10pt] Καλημέρα"_s,
          u"  [Arial CYR 10pt bold color #0000ff] Ж"_s,
          u"para center li 720 ri -360 fi -360 sb 0 sa 0 tab left@720 tab right@4320"_s}},
        {u"libreoffice-interview"_s,
         {u"  [Liberation Serif 12pt bold] Interviewer:"_s,
          u"  [Liberation Serif 12pt italic] factory"_s,
          u"para center li 0 ri 0 fi 0 sb 0 sa 140"_s,
          u"  [Liberation Serif 12pt underline] Centred and underlined"_s,
          u"para right li 0 ri 0 fi 0 sb 0 sa 140"_s,
          u"  [Liberation Serif 12pt color #c00000] Red text"_s,
          u"para justify li 1440 ri 0 fi -720 sb 0 sa 140"_s,
          u"  [Courier New 9pt] Small courier"_s, u"  [Liberation Serif 18pt] big text"_s}},
        {u"libreoffice-focusgroup"_s,
         {u"  [Liberation Serif 16pt bold] Focus group 2: Work and family"_s,
          u"para justify li 720 ri 360 fi -360 sb 0 sa 0"_s,
          u"  [Liberation Serif 12pt underline color #0000ff] blue underlined"_s,
          u"  [Liberation Mono 10pt] Right-aligned mono: Ærø, «Grüße», "_s}},
        {u"abiword-interview"_s,
         {u"  [Liberation Serif 12pt italic] factory"_s,
          u"  [Liberation Serif 12pt underline] Centred and underlined"_s,
          u"  [Liberation Serif 12pt color #c00000] Red text"_s,
          u"  [Courier New 9pt] Small courier"_s}},
        {u"abiword-focusgroup"_s,
         {u"para justify li 720 ri 360 fi -360 sb 0 sa 0"_s,
          u"  [Liberation Serif 12pt underline color #0000ff] blue underlined"_s}},
    };
    // Fixtures without an entry, such as the plain ones, check no formats.
    static const QStringList none;
    const auto it = formats.constFind(name);
    return it == formats.constEnd() ? none : *it;
}

} // namespace

// Qt Test runs the private slots in declaration order; each _data slot fills the table that its
// namesake without _data reads through QFETCH.
class TestRtfReader final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Files written by LibreOffice and AbiWord (made headless from tests/data/rtf/sources, see
    // the README there) and written by hand in the style of Word, WordPad and TextEdit; each
    // beside the exact catalog text it must give.
    void fixture_givesExactCatalogTextAndFormats_data()
    {
        QTest::addColumn<QString>("name");
        // Each name is both the row tag and the file stem, so it needs a .rtf and a .txt under
        // rtf/ in the test data.
        for (const char *name : {"libreoffice-interview", "libreoffice-focusgroup",
                                 "libreoffice-plain", "abiword-interview", "abiword-focusgroup",
                                 "abiword-plain", "word-style", "wordpad-style", "textedit-style"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void fixture_givesExactCatalogTextAndFormats()
    {
        QFETCH(QString, name);
        const QByteArray rtf =
            morlatest::readAll(morlatest::dataPath(u"rtf/"_s + name + u".rtf"_s));
        const QByteArray expected =
            morlatest::readAll(morlatest::dataPath(u"rtf/"_s + name + u".txt"_s));
        // Both files must have content, so a missing or empty fixture fails here rather than in a
        // confusing comparison below.
        QVERIFY(!rtf.isEmpty());
        QVERIFY(!expected.isEmpty());

        QTextDocument doc;
        RtfReader reader;
        QVERIFY2(reader.read(rtf, &doc), qPrintable(reader.errorString()));
        // Compared as UTF-8 bytes, so the .txt must match exactly, CR LF included.
        QCOMPARE(catalogOf(doc).toUtf8(), expected);
        QString alone;
        // Unlike the readText helper, this reuses the reader that has already read the document.
        QVERIFY(reader.readText(rtf, &alone));
        QCOMPARE(alone, doc.toRawText());

        // LoadedText opens the file by path and must reach the same catalog text by its own route.
        LoadedText text;
        QVERIFY2(text.load(morlatest::dataPath(u"rtf/"_s + name + u".rtf"_s)),
                 qPrintable(text.errorString()));
        QCOMPARE(text.catalogText().toUtf8(), expected);

        // Each expected line must equal a whole account line, including the two-space indent of
        // run lines.
        const QString account = rtftest::describe(doc);
        const QStringList lines = account.split(u'\n');
        for (const QString &line : fixtureFormats(name))
            QVERIFY2(lines.contains(line),
                     qPrintable(u"missing: "_s + line + u"\nin:\n"_s + account));
    }

    void read_snippet_givesText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, const char *rtf, const QString &text) {
            QTest::newRow(name) << QByteArray(rtf) << text;
        };
        row("plain", "{\\rtf1 Hello}", u"Hello"_s);
        // The space after \b0 is its delimiter and is consumed, so only one of the two spaces
        // reaches the text.
        row("delimiter space eaten", "{\\rtf1\\b bold\\b0  x}", u"bold x"_s);
        row("CR LF in source ignored", "{\\rtf1 a\r\nb\rc\nd}", u"abcd"_s);
        row("escaped specials", "{\\rtf1 \\\\ \\{ \\}}", u"\\ { }"_s);
        // The control symbols \~, \_ and \- map to no-break space, non-breaking hyphen and soft
        // hyphen.
        row("control symbols", "{\\rtf1 a\\~b\\_c\\-d}", u"a\u00A0b\u2011c\u00ADd"_s);
        row("backslash newline is par", "{\\rtf1 a\\\nb}", u"a\r\nb"_s);
        row("named characters",
            "{\\rtf1 \\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\endash\\emdash}",
            u"‘’“”•–—"_s);
        row("hex cp1252", "{\\rtf1\\ansi caf\\'e9 \\'80\\'85}", u"café €…"_s);
        row("hex ansicpg1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", u"При"_s);
        // The charset on \f1 wins over \ansicpg, so the same byte decodes differently under \f1
        // and under \f0.
        row("fcharset over ansicpg",
            "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
            "\\f1\\'cf\\f0\\'cf}",
            u"ПÏ"_s);
        row("cpg over fcharset", "{\\rtf1{\\fonttbl{\\f1\\fcharset0\\cpg1253 G;}}\\f1\\'e1}",
            u"α"_s);
        row("font without charset uses ansicpg",
            "{\\rtf1\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0\\'9a}", u"š"_s);
        row("mac charset", "{\\rtf1{\\fonttbl{\\f0\\fcharset77 Geneva;}}\\f0\\'8e}", u"é"_s);
        row("shift-jis pair", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\'93\\'fa}",
            u"日"_s);
        // The second byte of a double-byte pair may arrive as an escaped brace, which must pair
        // with the lead byte and not touch group nesting.
        row("shift-jis trail as escaped brace",
            "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\'96\\{x}", u"本x"_s);
        row("symbol bullet", "{\\rtf1{\\fonttbl{\\f3\\fcharset2 Symbol;}}{\\f3\\'b7}}", u"•"_s);
        row("wingdings square", "{\\rtf1{\\fonttbl{\\f3\\fcharset2 Wingdings;}}{\\f3\\'a7}}",
            u"▪"_s);
        row("unicode with fallback", "{\\rtf1 \\u1055?\\u1088?}", u"Пр"_s);
        row("unicode negative", "{\\rtf1 \\u-1279?}", u"\uFB01"_s);
        row("uc2 skips two hex", "{\\rtf1\\uc2\\u26085\\'93\\'fa!}", u"日!"_s);
        row("uc0 skips nothing", "{\\rtf1\\uc0\\u8226 x}", u"•x"_s);
        row("uc is group scoped", "{\\rtf1 {\\uc2\\u65\\'41\\'42}\\u66\\'43D}", u"ABD"_s);
        // Closing the group stops the pending skip of three, so x inside is dropped but y and z
        // after the brace are kept.
        row("skip ends at group end", "{\\rtf1\\uc3{\\u65 x}yz}", u"Ayz"_s);
        row("skip counts a control word", "{\\rtf1\\u65\\'3f\\u66\\tab x}", u"ABx"_s);
        row("surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", u"😀"_s);
        row("lone high surrogate", "{\\rtf1 \\u-10179?x}", u"\uFFFDx"_s);
        row("lone low surrogate", "{\\rtf1 a\\u-8704?b}", u"a\uFFFDb"_s);
        row("unicode paragraph separator", "{\\rtf1 a\\u8233?b}", u"a\r\nb"_s);
        row("unicode line separator", "{\\rtf1\\uc0 a\\u8232 b}", u"a\r\nb"_s);
        row("unicode controls dropped", "{\\rtf1 a\\u13?\\u10?\\u0?\\u9?b}", u"a\tb"_s);
        row("frame markers replaced", "{\\rtf1 \\u-560?\\u-4?}", u"\uFFFD\uFFFD"_s);
        row("tab line par", "{\\rtf1 a\\tab b\\line c\\par d}", u"a\tb\r\nc\r\nd"_s);
        // A trailing \par adds no empty last paragraph, while empty paragraphs before or between
        // texts are kept, as the next row shows.
        row("last par makes no paragraph", "{\\rtf1 a\\par}", u"a"_s);
        row("empty paragraphs", "{\\rtf1 \\par a\\par\\par}", u"\r\na\r\n"_s);
        // \page inside text breaks the paragraph, but right after \par it adds no further break,
        // and neither do \sect and \sectd.
        row("page inside text", "{\\rtf1 a\\page b}", u"a\r\nb"_s);
        row("page after par", "{\\rtf1 a\\par\\page b\\par\\sect\\sectd c}", u"a\r\nb\r\nc"_s);
        // \v hides text until \v0 or the end of its group.
        row("hidden text", "{\\rtf1 a{\\v hidden}b\\v c\\v0 d}", u"abd"_s);
        row("unknown star destination", "{\\rtf1 a{\\*\\foo bar{nested}}b}", u"ab"_s);
        row("unknown word ignored", "{\\rtf1 a\\foo123 b}", u"ab"_s);
        row("info header footer", "{\\rtf1{\\info{\\title T}}{\\header H\\par}{\\footer F}x}",
            u"x"_s);
        // Footnote bodies, starred or not, are skipped, while the \chftn marks outside them show
        // as running numbers.
        row("footnote skipped, mark shown",
            "{\\rtf1 a{\\super\\chftn}{\\footnote{\\super\\chftn} note}b{\\chftn}{\\*\\footnote "
            "n}}",
            u"a1b2"_s);
        row("annotation", "{\\rtf1 a{\\*\\atnid X}\\chatn{\\*\\annotation note}b}", u"ab"_s);
        row("stylesheet and lists",
            "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\*\\listtable{\\list{\\leveltext \\'01\\u8226 "
            "?;}}}"
            "{\\listoverridetable{\\listoverride\\ls1}}x}",
            u"x"_s);
        row("pict skipped", "{\\rtf1 a{\\pict\\pngblip 89504e47{\\*\\blipuid 1}}b}", u"ab"_s);
        row("pict in nonshppict", "{\\rtf1 a{\\*\\shppict{\\pict 00}}{\\nonshppict{\\pict 11}}b}",
            u"ab"_s);
        // \bin5 takes the next five bytes as data, so the braces and backslashes in them neither
        // nest nor escape.
        row("bin skipped with braces inside", "{\\rtf1 a{\\pict\\bin5 }{\\\\x}b}", u"ab"_s);
        // In body text too, \bin3 swallows the three braces as data rather than opening groups.
        row("bin in text", "{\\rtf1 a\\bin3 {{{b}", u"ab"_s);
        // Only the \result part of an \object contributes text.
        row("object shows result",
            "{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102}{\\result{\\rtlch shown}}}b}",
            u"ashownb"_s);
        // \fldinst is skipped with or without a star, and \fldrslt is shown even when starred.
        row("field shows result",
            "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} end}", u"link end"_s);
        row("field instruction without star", "{\\rtf1 {\\field{\\fldinst PAGE}{\\fldrslt 3}}}",
            u"3"_s);
        row("starred fldrslt (AbiWord)", "{\\rtf1 {\\field{\\*\\fldinst X}{\\*\\fldrslt shown}}}",
            u"shown"_s);
        // List markers come only from \listtext and \pntext; the \*\pn group is skipped, so each
        // marker appears once.
        row("listtext once",
            "{\\rtf1{\\listtext\\pard\\plain \\'95\\tab}\\ls1 item\\par{\\pntext\\f1 2.\\tab}"
            "{\\*\\pn\\pnlvlbody{\\pntxtb .}}two}",
            u"•\titem\r\n2.\ttwo"_s);
        row("upr reads the ansi part", "{\\rtf1 {\\upr{a}{\\*\\ud{\\u1055?}}}b}", u"ab"_s);
        // \cell becomes a tab and \row a paragraph break.
        row("table",
            "{\\rtf1 \\trowd\\cellx100\\cellx200 \\intbl a\\cell b\\cell\\row "
            "\\trowd\\intbl c\\cell d\\cell\\row\\pard after}",
            u"a\tb\r\nc\td\r\nafter"_s);
        // Three cells give two tabs: empty cells still separate, but the cell before \row adds
        // none.
        row("table with empty cells", "{\\rtf1 \\intbl\\cell x\\cell\\cell\\row}", u"\tx\t"_s);
        // A row at the end of the document adds no trailing break.
        row("table row at the end", "{\\rtf1 \\intbl a\\cell b\\cell\\row}", u"a\tb"_s);
        row("cell with two paragraphs", "{\\rtf1 \\intbl a\\par b\\cell c\\cell\\row}",
            u"a\r\nb\tc"_s);
        // \nestcell separates with a tab like \cell, and \nestrow ends the nested row with a
        // break.
        row("nested cells", "{\\rtf1 \\intbl a\\nestcell b\\nestcell{\\nestrow}c\\cell\\row}",
            u"a\tb\r\nc"_s);
        row("themedata and datastore",
            "{\\rtf1 x{\\*\\themedata 504b}{\\*\\colorschememapping 3c}{\\*\\datastore 01}}",
            u"x"_s);
        // Everything after the brace that closes the \rtf1 group is ignored.
        row("text after the last brace ignored", "{\\rtf1 a}b{c}", u"a"_s);
        row("literal tab", "{\\rtf1 a\tb}", u"a\tb"_s);
        row("raw 8-bit text", "{\\rtf1\\ansi caf\xe9}", u"café"_s);
        // \u clamps to U+FFFF, which is dropped; its fallback b is skipped.
        row("huge parameter", "{\\rtf1\\fs99999999999999999 a\\u99999999999 b}", u"a"_s);
    }
    void read_snippet_givesText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(readText(rtf), text);
    }

    void read_snippet_givesFormats_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("line");
        const auto row = [](const char *name, const QByteArray &rtf, const QString &line) {
            QTest::newRow(name) << rtf << line;
        };
        // Every snippet shares f0 Arial, f1 Courier New and a colour table whose entry 0 is empty,
        // so \cf1 is red, \cf2 blue and \cf0 automatic.
        const auto with = [](const char *body) -> QByteArray {
            return QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                              "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}") +
                   body + '}';
        };
        row("default size 12", with("x"), u"  [Arial 12pt] x"_s);
        // \fs counts half-points: 20 gives 10pt.
        row("fs", with("\\fs20 x"), u"  [Arial 10pt] x"_s);
        row("font switch", with("\\f1 x"), u"  [Courier New 12pt] x"_s);
        row("bold", with("\\b x"), u"  [Arial 12pt bold] x"_s);
        row("bold off", with("\\b\\b0 x"), u"  [Arial 12pt] x"_s);
        row("italic", with("\\i x"), u"  [Arial 12pt italic] x"_s);
        row("underline", with("\\ul x"), u"  [Arial 12pt underline] x"_s);
        row("ul0 ends underline", with("\\ul a\\ul0 x"), u"  [Arial 12pt] x"_s);
        row("ulnone ends underline", with("\\ul a\\ulnone x"), u"  [Arial 12pt] x"_s);
        row("double underline", with("\\uldb x"), u"  [Arial 12pt underline] x"_s);
        row("ulc is no underline", with("\\ulc1 x"), u"  [Arial 12pt] x"_s);
        row("strike", with("\\strike x"), u"  [Arial 12pt strike] x"_s);
        row("superscript", with("\\super x"), u"  [Arial 12pt super] x"_s);
        row("colour", with("\\cf1 x"), u"  [Arial 12pt color #ff0000] x"_s);
        row("auto colour", with("\\cf1\\cf0 x"), u"  [Arial 12pt] x"_s);
        // \highlight indexes the same colour table but sets the background brush.
        row("highlight", with("\\highlight2 x"), u"  [Arial 12pt background #0000ff] x"_s);
        row("group restores", with("{\\b\\i a}x"), u"  [Arial 12pt] x"_s);
        // \plain drops bold, italic, size, font and colour together, back to f0 at 12pt.
        row("plain resets", with("\\b\\i\\fs40\\f1\\cf1 \\plain x"), u"  [Arial 12pt] x"_s);
        row("center", with("\\qc x\\par"), u"para center li 0 ri 0 fi 0 sb 0 sa 0"_s);
        row("right", with("\\qr x"), u"para right li 0 ri 0 fi 0 sb 0 sa 0"_s);
        row("justify", with("\\qj x"), u"para justify li 0 ri 0 fi 0 sb 0 sa 0"_s);
        row("indents", with("\\li1440\\ri720\\fi-360 x"),
            u"para left li 1440 ri 720 fi -360 sb 0 sa 0"_s);
        row("space before after", with("\\sb120\\sa240 x"),
            u"para left li 0 ri 0 fi 0 sb 120 sa 240"_s);
        row("pard resets", with("\\qc\\li100\\pard x"), u"para left li 0 ri 0 fi 0 sb 0 sa 0"_s);
        row("tabs", with("\\tx720\\tqc\\tx1440\\tqr\\tx2880\\tqdec\\tx4000 x"),
            u"para left li 0 ri 0 fi 0 sb 0 sa 0 tab left@720 tab center@1440 tab right@2880 tab decimal@4000"_s);
        // The \qc set after a's text still applies to a's paragraph at its \par, and \pard then
        // resets the format for b.
        row("paragraph format applies at par", with("a\\qc\\par\\pard b"),
            u"para center li 0 ri 0 fi 0 sb 0 sa 0"_s);
    }
    void read_snippet_givesFormats()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, line);
        QTextDocument doc;
        RtfReader reader;
        QVERIFY2(reader.read(rtf, &doc), qPrintable(reader.errorString()));
        const QString account = rtftest::describe(doc);
        // Only the presence of the line is checked, so other paragraphs and runs in the account
        // are ignored.
        QVERIFY2(account.split(u'\n').contains(line), qPrintable(account));
    }

    // A paragraph takes the properties in force at its \par (or at the end of the document),
    // whatever they were when its text began; they last until \pard or the end of their group.
    void read_paragraphs_takePropertiesAtTheirEnd_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QStringList>("paragraphs");
        // Builds the expected para line in which only alignment and left indent vary and every
        // other length is zero.
        const auto para = [](const char *align, int left = 0) {
            return u"para %1 li %2 ri 0 fi 0 sb 0 sa 0"_s.arg(QLatin1String(align)).arg(left);
        };
        const auto rtf = [](const char *body) -> QByteArray {
            return QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}") + body + '}';
        };
        QTest::newRow("kept into the next paragraph")
            << rtf("\\qc a\\par b\\par") << QStringList{para("center"), para("center")};
        // b and c share one paragraph, which takes \qr at its \par; d, after it, keeps right
        // because no \pard intervenes.
        QTest::newRow("changed after the text began")
            << rtf("a\\par\\pard b\\qr c\\par d")
            << QStringList{para("left"), para("right"), para("right")};
        // The empty paragraph between still carries \qc, and only \pard brings back left.
        QTest::newRow("empty paragraph between")
            << rtf("\\qc a\\par\\par\\pard b")
            << QStringList{para("center"), para("center"), para("left")};
        // \qc inside the group lasts for b's paragraph only; c's reverts to justify once the group
        // closes.
        QTest::newRow("set inside a group")
            << rtf("\\qj a\\par{\\qc b\\par}c")
            << QStringList{para("justify"), para("center"), para("justify")};
        QTest::newRow("indent per paragraph") << rtf("\\li100 a\\par\\li200 b\\par")
                                              << QStringList{para("left", 100), para("left", 200)};
    }
    void read_paragraphs_takePropertiesAtTheirEnd()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QStringList, paragraphs);
        QTextDocument doc;
        RtfReader reader;
        QVERIFY2(reader.read(rtf, &doc), qPrintable(reader.errorString()));
        const QString account = rtftest::describe(doc);
        QStringList found;
        // Only para lines are kept, in order, so the comparison checks both the number and the
        // sequence of paragraphs.
        for (const QString &line : account.split(u'\n')) {
            if (line.startsWith(u"para "_s))
                found << line;
        }
        QVERIFY2(found == paragraphs, qPrintable(account));
    }

    void read_badInput_statusAndTextSoFar_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        using S = RtfReader::Status;
        QTest::newRow("empty") << QByteArray() << int(S::NotRtf) << QString()
                               << u"The file is not Rich Text: it does not begin with {\\rtf."_s;
        QTest::newRow("plain text")
            << QByteArray("Hello {\\rtf1}") << int(S::NotRtf) << QString()
            << u"The file is not Rich Text: it does not begin with {\\rtf."_s;
        QTest::newRow("truncated")
            << QByteArray("{\\rtf1 abc\\par de{\\b f") << int(S::Truncated) << u"abc\r\ndef"_s
            << u"The Rich Text ends before its groups are closed (truncated file)."_s;
        QTest::newRow("truncated in control word")
            << QByteArray("{\\rtf1 abc\\pa") << int(S::Truncated) << u"abc"_s << QString();
        QTest::newRow("truncated after backslash")
            << QByteArray("{\\rtf1 abc\\") << int(S::Truncated) << u"abc"_s << QString();
        QTest::newRow("truncated in hex")
            << QByteArray("{\\rtf1 ab\\'e") << int(S::Truncated) << u"ab"_s << QString();
        // 100000 opening braces exceed the 1000-level limit; the text before them is kept and x is
        // never reached.
        QTest::newRow("deep nesting")
            << QByteArray("{\\rtf1 ok") + QByteArray(100000, '{') + "x" + QByteArray(100000, '}')
            << int(S::TooDeep) << u"ok"_s
            << u"The Rich Text nests groups deeper than 1000 levels."_s;
        // 999 braces plus the \rtf1 group make exactly 1000 levels, which is still accepted.
        QTest::newRow("nesting at the limit")
            << QByteArray("{\\rtf1 ok") + QByteArray(999, '{') + "x" + QByteArray(999, '}') + "}"
            << int(S::Ok) << u"okx"_s << QString();
        QTest::newRow("bin past end")
            << QByteArray("{\\rtf1 a\\par b{\\pict\\bin1000 xyz}}") << int(S::BinPastEnd)
            << u"a\r\nb"_s << u"The Rich Text ends inside binary data (\\bin)."_s;
        // A \bin length far beyond the input still gives BinPastEnd, with the text before it kept.
        QTest::newRow("bin huge") << QByteArray("{\\rtf1 a\\bin99999999999999 }")
                                  << int(S::BinPastEnd) << u"a"_s << QString();
        // Braces after the \rtf1 group has closed are ignored, so the read still succeeds.
        QTest::newRow("extra closing braces")
            << QByteArray("{\\rtf1 a}}}}") << int(S::Ok) << u"a"_s << QString();
    }
    void read_badInput_statusAndTextSoFar()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QTextDocument doc;
        // The document starts with old text, which must be replaced even on failure, leaving only
        // the text read before the fault.
        doc.setPlainText(u"old text"_s);
        RtfReader reader;
        const bool ok = reader.read(rtf, &doc);
        QCOMPARE(ok, status == int(RtfReader::Status::Ok));
        QCOMPARE(int(reader.status()), status);
        QCOMPARE(catalogOf(doc), text);
        if (!message.isEmpty())
            QCOMPARE(reader.errorString(), message);
        // The error string is empty exactly when the read succeeds.
        QCOMPARE(reader.errorString().isEmpty(), ok);

        // Read for its text alone: the same status and the same text so far.
        QString alone = u"old text"_s;
        RtfReader textReader;
        // The string also starts with old text, and the text-only read must overwrite it the same
        // way.
        QCOMPARE(textReader.readText(rtf, &alone), ok);
        QCOMPARE(int(textReader.status()), status);
        QCOMPARE(alone, doc.toRawText());
    }

    // Qt 6.4 hashes all font family lists and tab lists alike, so a document with thousands of
    // them would take minutes; the reader gives the 65th and later ones up.
    void read_manyFamiliesAndTabLists_laterOnesGivenUp()
    {
        // 70 fonts, each used in its own paragraph with one tab stop at a distinct position, so
        // every family list and tab list is a new one.
        QByteArray rtf = "{\\rtf1{\\fonttbl";
        for (int i = 0; i < 70; ++i)
            rtf += "{\\f" + QByteArray::number(i) + " Family" + QByteArray::number(i) + ";}";
        rtf += '}';
        for (int i = 0; i < 70; ++i) {
            rtf += "\\pard\\tx" + QByteArray::number(100 + i) + "{\\f" + QByteArray::number(i) +
                   " x}\\par ";
        }
        rtf += '}';
        QTextDocument doc;
        RtfReader reader;
        QVERIFY(reader.read(rtf, &doc));
        // Families and tabs that are given up still leave all 70 paragraphs in place.
        QCOMPARE(doc.blockCount(), 70);
        int i = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++i) {
            // The first fragment of each block is the run holding x in that paragraph's font.
            const QStringList families = b.begin()
                                             .fragment()
                                             .charFormat()
                                             .property(QTextFormat::FontFamilies)
                                             .toStringList();
            const auto tabs = b.blockFormat().tabPositions();
            // Paragraphs 0 to 63 keep their family and single tab; from the 65th paragraph on,
            // both are empty.
            if (i < 64) {
                QCOMPARE(families, QStringList{u"Family"_s + QString::number(i)});
                QCOMPARE(tabs.size(), 1);
            } else {
                QVERIFY(families.isEmpty());
                QVERIFY(tabs.isEmpty());
            }
        }
    }

    void read_document_undoCleared()
    {
        QTextDocument doc;
        RtfReader reader;
        QVERIFY(reader.read("{\\rtf1 a\\par b}", &doc));
        QVERIFY(doc.isUndoRedoEnabled());
        // Undo stays enabled, yet nothing can be undone and the document is unmodified, so the
        // load itself is no undo step.
        QVERIFY(!doc.isUndoAvailable());
        QVERIFY(!doc.isModified());
        // Two blocks: the final b has no \par after it.
        QCOMPARE(doc.blockCount(), 2);
    }
};

MORLA_TEST(TestRtfReader)
#include "tst_rtfreader.moc"

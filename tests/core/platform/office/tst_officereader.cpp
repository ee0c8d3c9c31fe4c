/*
 * Tests that the office reader turns Word (.docx) and OpenDocument (.odt) packages into the same
 * plain text and formatting the reference tools show, and that it refuses damaged or hostile
 * packages with a message. Each document is read twice, once into a QTextDocument and once as text
 * alone. readCatalog fails unless both reads give the same text, then turns every break into CR
 * LF. The small builders (run, para, field, numbered, wordText, odtText) assemble WordprocessingML
 * and ODF snippets that officetest packs into whole files. The fixture tests compare the read text
 * line by line with LibreOffice's plain-text export, allowing for the known differences in how
 * each side writes tables, list labels and symbol-font characters.
 */
#include "../rtf/docdescribe.h"
#include "core/exchange/zipfile.h"
#include "core/platform/office/listnumbers.h"
#include "core/platform/office/officereader.h"
#include "core/text/loadedtext.h"
#include "support/core/officetestutil.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The catalog text of a document's text: every break as CR LF.
QString catalogOf(QString raw)
{
    raw.replace(QChar::ParagraphSeparator, u"\r\n"_s);
    raw.replace(QChar::LineSeparator, u"\r\n"_s);
    return raw;
}

// The catalog text of a document as read into a QTextDocument; the text read alone must be the
// same, or the result says how it differs.
QString readCatalog(const QByteArray &bytes)
{
    // The formatted read comes first; on failure the result is a message in angle brackets, which
    // the fixture test detects by the leading '<'.
    QTextDocument doc;
    OfficeReader reader;
    if (!reader.read(bytes, &doc))
        return u"<not read: %1>"_s.arg(reader.errorString());
    // A second, separate reader takes the text-only path, so a test that checks the catalog also
    // checks that both paths agree.
    QString alone;
    OfficeReader textReader;
    if (!textReader.readText(bytes, &alone))
        return u"<text alone not read: %1>"_s.arg(textReader.errorString());
    // The alone text is compared with the raw text, separators and all, before any CR LF
    // conversion, so even a different kind of break counts as a difference.
    if (alone != doc.toRawText())
        return u"<text alone differs: %1>"_s.arg(alone);
    return catalogOf(doc.toRawText());
}

// Whether a character of LibreOffice's text and ours are the same. LibreOffice keeps the
// private-use codes of the symbol fonts' characters; ours are the characters they show.
bool sameChar(QChar ours, QChar theirs)
{
    if (ours == theirs)
        return true;
    // Either font's mapping may turn their private-use code into our shown character; the Symbol
    // mapping is tried first, then Wingdings.
    return office::symbolFontChar(theirs.unicode(), u"Symbol") == ours.unicode() ||
           office::symbolFontChar(theirs.unicode(), u"Wingdings") == ours.unicode();
}

bool sameLine(QStringView ours, QStringView theirs)
{
    // Sizes are checked first, so the loop below may index both views up to ours.size().
    if (ours.size() != theirs.size())
        return false;
    for (qsizetype i = 0; i < ours.size(); ++i) {
        if (!sameChar(ours[i], theirs[i]))
            return false;
    }
    return true;
}

// A list paragraph: LibreOffice writes its label after spaces of indent and before one space;
// ours is the label as the list shows it, then a tab, a space or nothing, as the list says.
// LibreOffice writes every bullet as "•".
bool sameListParagraph(const QString &ours, const QString &theirs)
{
    // The label is the first space-separated word of their trimmed line, e.g. "   1. a" gives
    // label "1.".
    const QString label = theirs.trimmed().section(u' ', 0, 0);
    // A line with no label, or with nothing after it (no space and rest), cannot be a list
    // paragraph.
    if (label.isEmpty() || theirs.size() == label.size())
        return false;
    // The rest skips the label and exactly one space; trimming also drops their trailing spaces.
    const QString rest = QStringView(theirs).trimmed().sliced(label.size() + 1).toString();
    // Each separator our list may put after its label is tried, in the order tab, space, nothing.
    for (const QString &follow : {u"\t"_s, u" "_s, QString()}) {
        // Candidate label lengths run from 1 to 16 and must leave ours longer than the label.
        for (qsizetype n = 1; n <= 16 && n < ours.size(); ++n) {
            const QString ourLabel = ours.left(n);
            // Once our prefix takes in a space or tab, every longer prefix would too, so the
            // search for this separator stops.
            if (ourLabel.contains(u' ') || ourLabel.contains(u'\t'))
                break;
            const bool labelMatches =
                sameLine(ourLabel, label) || (label == u"•" && ourLabel.size() == 1);
            if (labelMatches && ours.mid(n) == follow + rest)
                return true;
        }
    }
    return false;
}

// Compares our catalog text with LibreOffice's plain text of the same document: the same
// paragraphs in the same order with the same characters. Where the two write the same thing
// their own way, by design: a table row is one paragraph of ours with its cells separated by
// tabs and one line per cell of LibreOffice's; list labels (sameListParagraph); symbol fonts
// (sameChar). Returns an empty string when they agree, else where they part.
QString compareWithLibreOffice(const QString &catalog, QString theirs)
{
    // A leading byte-order mark and one trailing newline are dropped, so the split yields no extra
    // first character or empty last line.
    if (theirs.startsWith(QChar(0xFEFF)))
        theirs.remove(0, 1);
    if (theirs.endsWith(u'\n'))
        theirs.chop(1);
    const QStringList ourLines = catalog.split(u"\r\n"_s);
    const QStringList theirLines = theirs.split(u'\n');
    qsizetype i = 0;
    qsizetype j = 0;
    // i walks our paragraphs and j walks their lines. A row may use up several of their lines, so
    // the two indexes move apart.
    while (i < ourLines.size() && j < theirLines.size()) {
        const QString &ours = ourLines[i];
        // Plain lines and list paragraphs advance both sides by one.
        if (sameLine(ours, theirLines[j]) || sameListParagraph(ours, theirLines[j])) {
            ++i;
            ++j;
            continue;
        }
        // Otherwise the paragraph is tried as a table row. Our "wide\ttall" must match their
        // consecutive lines "wide" and "tall", and then j moves on by 2.
        const QStringList cells = ours.split(u'\t');
        // A row needs at least two cells and enough of their lines left for all of them; a
        // single-cell paragraph that did not match is a mismatch.
        bool row = cells.size() > 1 && j + cells.size() <= theirLines.size();
        for (qsizetype c = 0; row && c < cells.size(); ++c)
            row = sameLine(cells[c], theirLines[j + c]);
        // Positions are reported 1-based, with both texts, for the test's failure message.
        if (!row)
            return u"paragraph %1 \"%2\" against LibreOffice's line %3 \"%4\""_s.arg(i + 1)
                .arg(ours)
                .arg(j + 1)
                .arg(theirLines[j]);
        ++i;
        j += cells.size();
    }
    // Matching stops at the shorter side, so text left over on either side is a difference too.
    if (i < ourLines.size() || j < theirLines.size())
        return u"ours has %1 paragraphs left, LibreOffice %2 lines"_s.arg(ourLines.size() - i)
            .arg(theirLines.size() - j);
    return QString();
}

// The catalog text of a snippet document, or why it could not be read.
QString wordText(const QString &body)
{
    return readCatalog(officetest::wordDocument(body));
}

// Only the body, the automatic styles and the styles are set; the other package parts come from
// the helper's defaults.
QString odtText(const QString &body, const QString &automaticStyles = QString(),
                const QString &styles = QString())
{
    officetest::OpenDocumentParts parts;
    parts.body = body;
    parts.automaticStyles = automaticStyles;
    parts.styles = styles;
    return readCatalog(officetest::openDocument(parts));
}

// xml:space="preserve" keeps the leading and trailing spaces that many rows depend on, e.g.
// run("On ").
QString run(const QString &text, const QString &props = QString())
{
    return (props.isEmpty() ? u"<w:r>"_s : u"<w:r><w:rPr>"_s + props + u"</w:rPr>"_s) +
           u"<w:t xml:space=\"preserve\">"_s + text + u"</w:t></w:r>"_s;
}

// The paragraph properties come before the content, as the element order of a paragraph needs.
QString para(const QString &content, const QString &pPr = QString())
{
    return u"<w:p>"_s + (pPr.isEmpty() ? QString() : u"<w:pPr>"_s + pPr + u"</w:pPr>"_s) + content +
           u"</w:p>"_s;
}

// Builds a complex field: begin, the instruction, separate, the stored result runs, end. Rows that
// need other shapes write the markers by hand.
QString field(const QString &instruction, const QString &result)
{
    return u"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
           "xml:space=\"preserve\">"_s +
           instruction +
           u"</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"_s + result +
           u"<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"_s;
}

// ilvl is the zero-based list level and numId picks the numbering instance from the numbering
// part.
QString numbered(const QString &text, int num, int level = 0)
{
    return para(
        run(text),
        u"<w:numPr><w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/></w:numPr>"_s.arg(level).arg(num));
}

// Fixture files are read as UTF-8, such as the reference ".txt" beside each document.
QString readFixture(const QString &name)
{
    return QString::fromUtf8(morlatest::readAll(morlatest::dataPath(u"office/"_s + name)));
}

// Level 1 counts "1." and level 2 counts lower letters with ")" and shows two levels, so a nested
// item reads "1.a)". Level 3 is a bullet "–". The expected texts of the list row depend on all
// three.
const QString kListStyle =
    u"<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" "
    "style:num-suffix=\".\" style:num-format=\"1\"/><text:list-level-style-number "
    "text:level=\"2\" style:num-suffix=\")\" style:num-format=\"a\" text:display-levels=\"2\"/>"
    "<text:list-level-style-bullet text:level=\"3\" text:bullet-char=\"–\"/>"
    "</text:list-style>"_s;

} // namespace

class TestOfficeReader final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every document of tests/data/office (made by LibreOffice and python-docx, see
    // sources/make-fixtures.sh) against LibreOffice's own text of it, tracked changes accepted.
    void fixture_sameTextAsLibreOffice_data()
    {
        // One row per .docx or .odt file, sorted by name. At least 10 are required, so a wrong or
        // empty data directory fails instead of passing with no rows.
        QTest::addColumn<QString>("name");
        const QDir dir(morlatest::dataPath(u"office"_s));
        const QStringList names = dir.entryList({u"*.docx"_s, u"*.odt"_s}, QDir::Files, QDir::Name);
        QVERIFY(names.size() >= 10);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void fixture_sameTextAsLibreOffice()
    {
        QFETCH(QString, name);
        const QString path = morlatest::dataPath(u"office/"_s + name);
        // A leading '<' marks one of readCatalog's failure messages, which is printed as the
        // reason.
        const QString catalog = readCatalog(morlatest::readAll(path));
        QVERIFY2(!catalog.startsWith(u'<'), qPrintable(catalog));
        // The reference text lies beside each document under its name with ".txt" appended.
        const QString problem = compareWithLibreOffice(catalog, readFixture(name + u".txt"_s));
        // On a mismatch the whole catalog is printed after the point where the two part.
        QVERIFY2(problem.isEmpty(), qPrintable(problem + u"\n"_s + catalog));

        // LoadedText's full load, its reported format and its static text-only path must all give
        // the catalog readCatalog got.
        LoadedText loaded;
        QVERIFY2(loaded.load(path), qPrintable(loaded.errorString()));
        QCOMPARE(loaded.catalogText(), catalog);
        QCOMPARE(loaded.format(), name.endsWith(u".docx") ? LoadedText::Format::Word
                                                          : LoadedText::Format::OpenDocument);
        QString alone;
        QVERIFY(LoadedText::catalogTextOf(path, &alone));
        QCOMPARE(alone, catalog);
    }

    void interview_wordAndWriter_giveTheSameText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("docx by python-docx") << u"word-interview.docx"_s;
        QTest::newRow("odt by LibreOffice") << u"writer-word-interview.odt"_s;
    }
    void interview_wordAndWriter_giveTheSameText()
    {
        QFETCH(QString, name);
        const QByteArray bytes = morlatest::readAll(morlatest::dataPath(u"office/"_s + name));
        // The Word file and the Writer file must both give the shared interview text exactly.
        QCOMPARE(readCatalog(bytes), officetest::interviewText());
        QTextDocument doc;
        OfficeReader reader;
        QVERIFY(reader.read(bytes, &doc));
        const QStringList lines = rtftest::describe(doc).split(u'\n');
        // The first described line of the run starting "I:" must be bold. value(0) gives an empty
        // string when no line matches, and that fails the check.
        const QString bold = lines.filter(u"] I:"_s).value(0);
        QVERIFY2(bold.contains(u" bold]"_s), qPrintable(bold));
        QVERIFY2(lines.filter(u"] loved"_s).value(0).contains(u" italic]"_s),
                 qPrintable(lines.join(u'\n')));
    }

    // The formatting the editor shows, from Word's and Writer's files of the same document.
    void constructs_formatsAsWordShowsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("docx") << u"word-constructs.docx"_s;
        QTest::newRow("odt") << u"writer-word-constructs.odt"_s;
    }
    void constructs_formatsAsWordShowsThem()
    {
        QFETCH(QString, name);
        QTextDocument doc;
        OfficeReader reader;
        QVERIFY(reader.read(morlatest::readAll(morlatest::dataPath(u"office/"_s + name)), &doc));
        // The description is searched line by line: each expected text ends some line, and that
        // line must carry the expected format.
        const QString account = rtftest::describe(doc);
        // Each word of "Formats: ..." with its own format, whatever the document's font.
        const struct
        {
            const char16_t *text;
            const char16_t *format;
        } expected[] = {
            {u"] bold", u" bold]"},
            {u"] italic", u" italic]"},
            {u"] underlined", u" underline]"},
            {u"] struck", u" strike]"},
            {u"] double", u" strike]"},
            {u"] red", u" color #c00000]"},
            {u"] highlighted", u" background #ffff00]"},
            {u"] shaded", u" background #ccffcc]"},
            {u"] small courier", u"[Courier New 9pt"},
            {u"] big", u" 18pt"},
            {u"] 2", u" super]"}, // E=mc2, then H2O
        };
        // A line matches when it ends with "] " plus the word. Taking the first such line means
        // the first "2" found is the superscript one.
        const QStringList lines = account.split(u'\n');
        for (const auto &e : expected) {
            const QString text = QString::fromUtf16(e.text);
            const auto found = std::find_if(lines.begin(), lines.end(),
                                            [&](const QString &l) { return l.endsWith(text); });
            QVERIFY2(found != lines.end(), qPrintable(text + u" not in\n"_s + account));
            QVERIFY2(found->contains(QString::fromUtf16(e.format)), qPrintable(*found));
        }
        // Exactly two runs are a lone "2". The second, from H2O, must be subscript; the first was
        // already checked as superscript above.
        const QStringList twos = lines.filter(QRegularExpression(u"\\] 2$"_s));
        QCOMPARE(twos.size(), 2);
        QVERIFY2(twos[1].contains(u" sub]"_s), qPrintable(twos[1]));
        // The heading's paragraph and the list's indent.
        QVERIFY2(account.contains(u"para left li 720 ri 0 fi -360"_s), qPrintable(account));
    }

    void word_construct_givesText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        // A field's stored result is taken as written; the date is not worked out again from its
        // format switch.
        QTest::newRow("date field: its result as stored")
            << para(run(u"On "_s) + field(u" DATE \\@ \"d.M.yyyy\" "_s, run(u"4.3.2021"_s)))
            << u"On 4.3.2021"_s;
        // The inner MERGEFIELD lies in the outer IF's instruction, so its result "Ana" is not
        // text; only the outer result "yes" is.
        QTest::newRow("field in a field's instruction: the outer result")
            << para(run(u"Said "_s) +
                    u"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> IF "
                    "</w:instrText></w:r>"_s +
                    field(u"MERGEFIELD Name"_s, run(u"Ana"_s)) +
                    u"<w:r><w:instrText> = \"Ana\" \"yes\" \"no\"</w:instrText></w:r><w:r>"
                    "<w:fldChar w:fldCharType=\"separate\"/></w:r>"_s +
                    run(u"yes"_s) + u"<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"_s +
                    run(u"."_s))
            << u"Said yes."_s;
        // A field with no separate marker has no result, so it adds nothing between A and B.
        QTest::newRow("field without a result: nothing")
            << para(run(u"A"_s) +
                    u"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE "
                    "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"_s +
                    run(u"B"_s))
            << u"AB"_s;
        QTest::newRow("simple field: its result")
            << para(run(u"Page "_s) +
                    u"<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>7</w:t></w:r></w:fldSimple>"_s)
            << u"Page 7"_s;
        // w:vanish hides a run; w:val="0" turns hiding off again, so "b " stays.
        QTest::newRow("hidden text left out, shown again when switched off")
            << para(run(u"a "_s) + run(u"secret "_s, u"<w:vanish/>"_s) +
                    run(u"b "_s, u"<w:vanish w:val=\"0\"/>"_s) + run(u"c"_s))
            << u"a b c"_s;
        // A deleted paragraph mark joins the paragraph to the next one, so there is one break
        // fewer.
        QTest::newRow("deleted paragraph end: the next paragraph goes on in it")
            << para(run(u"A sentence "_s), u"<w:rPr><w:del w:id=\"1\" w:author=\"A\"/></w:rPr>"_s) +
                   para(run(u"goes on."_s)) + para(run(u"Next."_s))
            << u"A sentence goes on.\r\nNext."_s;
        // When both the content and the mark are deleted, the paragraph leaves nothing, not even
        // an empty line.
        QTest::newRow("paragraph deleted whole: gone")
            << para(run(u"Before"_s)) +
                   para(u"<w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>Gone</w:delText></w:r>"
                        "</w:del>"_s,
                        u"<w:rPr><w:del w:id=\"2\" w:author=\"A\"/></w:rPr>"_s) +
                   para(run(u"After"_s))
            << u"Before\r\nAfter"_s;
        // A page break at the start of a paragraph opens no empty paragraph before it.
        QTest::newRow("page break before the text: no empty paragraph")
            << para(run(u"End"_s)) + para(u"<w:r><w:br w:type=\"page\"/><w:t>Chapter</w:t></w:r>"_s)
            << u"End\r\nChapter"_s;
        QTest::newRow("column break inside: two paragraphs")
            << para(u"<w:r><w:t>Left</w:t><w:br w:type=\"column\"/><w:t>Right</w:t></w:r>"_s)
            << u"Left\r\nRight"_s;
        // A note with a custom mark gives the mark "*". The following automatic reference is
        // counted as 1, which suggests only automatic references are numbered.
        QTest::newRow("note with its own mark: the mark")
            << para(run(u"Note"_s) +
                    u"<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/>"
                    "<w:t>*</w:t></w:r>"_s +
                    u"<w:r><w:footnoteReference w:id=\"3\"/></w:r>"_s)
            << u"Note*1"_s;
        // Of alternate content only the fallback is read.
        QTest::newRow("alternate content: the fallback")
            << para(run(u"A "_s) + u"<mc:AlternateContent><mc:Choice Requires=\"wps\">"_s +
                    run(u"choice"_s) + u"</mc:Choice><mc:Fallback>"_s + run(u"fallback"_s) +
                    u"</mc:Fallback></mc:AlternateContent>"_s)
            << u"A fallback"_s;
        // Text-box content, math and comment references add no text; only x and z remain.
        QTest::newRow("text box, formula and comment left out")
            << para(
                   run(u"x"_s) +
                   u"<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox>"
                   "<w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent>"
                   "</v:textbox></v:shape></w:pict></w:r>"
                   "<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "math\"><m:r><m:t>y</m:t></m:r></m:oMath>"
                   "<w:commentRangeStart w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"_s +
                   run(u"z"_s))
            << u"xz"_s;
        // Content controls and smart tags pass their content through. Moved-from text counts as
        // deleted and moved-to text as inserted.
        QTest::newRow("content controls, smart tags, moves")
            << u"<w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr><w:sdtContent>"_s +
                   para(run(u"Block control"_s)) + u"</w:sdtContent></w:sdt>"_s +
                   para(u"<w:smartTag w:element=\"place\">"_s + run(u"Oslo"_s) +
                        u"</w:smartTag><w:moveFrom w:id=\"1\" w:author=\"A\">"_s + run(u" old"_s) +
                        u"</w:moveFrom><w:moveTo w:id=\"2\" w:author=\"A\">"_s + run(u" new"_s) +
                        u"</w:moveTo>"_s)
            << u"Block control\r\nOslo new"_s;
        // The newline inside w:t becomes a space while the tab stays. The Symbol w:sym gives the
        // character shown at the end of the expected text.
        QTest::newRow("control characters in a text are spaces, tabs stay")
            << para(u"<w:r><w:t>a\nb\tc</w:t><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/></w:r>"_s)
            << u"a b\tc•"_s;
        // Empty cells still take their place, so the row reads tab, "b", tab.
        QTest::newRow("cell without a paragraph: still a cell")
            << u"<w:tbl><w:tr><w:tc/><w:tc>"_s + para(run(u"b"_s)) +
                   u"</w:tc><w:tc/></w:tr>"
                   "</w:tbl>"_s +
                   para(run(u"after"_s))
            << u"\tb\t\r\nafter"_s;
        // An empty body still yields one empty paragraph, whose catalog is the empty string.
        QTest::newRow("empty document: one empty paragraph") << QString() << QString();
    }
    void word_construct_givesText()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(wordText(body), expected);
    }

    void word_numbering_asWordCounts_data()
    {
        QTest::addColumn<QString>("numbering");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        // Level 0 counts "1.", "2."; level 1 is lower roman, but w:isLgl shows the level-0 number
        // of "%1.%2" in decimal.
        const QString decimal =
            u"<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
            "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl>"
            "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerRoman\"/>"
            "<w:lvlText w:val=\"%1.%2\"/><w:isLgl/></w:lvl></w:abstractNum>"_s;
        // Two numbering instances of one abstract definition share one count, so "b" is 2 even
        // after a paragraph outside the list.
        QTest::newRow("two lists of one definition count on")
            << decimal + u"<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
                         "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"_s
            << numbered(u"a"_s, 1) + para(run(u"between"_s)) + numbered(u"b"_s, 2)
            << u"1.\ta\r\nbetween\r\n2.\tb"_s;
        // numId 2 overrides level 0 to start at 5, so c and d count 5 and 6 while the list of
        // numId 1 gives 1 and 2.
        QTest::newRow("a list that restarts, where it starts")
            << decimal + u"<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
                         "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride "
                         "w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>"_s
            << numbered(u"a"_s, 1) + numbered(u"b"_s, 1) + numbered(u"c"_s, 2) + numbered(u"d"_s, 2)
            << u"1.\ta\r\n2.\tb\r\n5.\tc\r\n6.\td"_s;
        // The level-1 count restarts under each new level-0 item: a1 and a2 are 1.i and 1.ii, then
        // b1 is 2.i.
        QTest::newRow("legal numbering: the levels above in decimal")
            << decimal + u"<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"_s
            << numbered(u"a"_s, 1) + numbered(u"a1"_s, 1, 1) + numbered(u"a2"_s, 1, 1) +
                   numbered(u"b"_s, 1) + numbered(u"b1"_s, 1, 1)
            << u"1.\ta\r\n1.i\ta1\r\n1.ii\ta2\r\n2.\tb\r\n2.i\tb1"_s;
        // numId 0 means no list, and numId 9 is not defined; both paragraphs come out without a
        // label.
        QTest::newRow("number 0 and unknown numbers: no label")
            << decimal + u"<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"_s
            << numbered(u"a"_s, 0) + numbered(u"b"_s, 9) << u"a\r\nb"_s;
        // Abstract 1 only links to the numbering style Outline. That style's numId 2 leads to
        // abstract 2, whose upper letters and space suffix give "A) first".
        QTest::newRow("a list through a numbering style")
            << u"<w:abstractNum w:abstractNumId=\"1\"><w:numStyleLink w:val=\"Outline\"/>"
               "</w:abstractNum><w:abstractNum w:abstractNumId=\"2\"><w:styleLink "
               "w:val=\"Outline\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt "
               "w:val=\"upperLetter\"/><w:lvlText w:val=\"%1)\"/><w:suff w:val=\"space\"/>"
               "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/>"
               "</w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>"_s
            << numbered(u"first"_s, 1) + numbered(u"second"_s, 1) << u"A) first\r\nB) second"_s;
    }
    void word_numbering_asWordCounts()
    {
        QFETCH(QString, numbering);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        officetest::WordParts parts;
        parts.body = body;
        parts.numbering = numbering;
        // The Outline numbering style is added to every row's styles, but only the last row refers
        // to it.
        parts.styles =
            u"<w:style w:type=\"numbering\" w:styleId=\"Outline\"><w:pPr><w:numPr><w:numId "
            "w:val=\"2\"/></w:numPr></w:pPr></w:style>"_s;
        QCOMPARE(readCatalog(officetest::wordDocument(parts)), expected);
    }

    // A chain of 5,000 styles, each based on the next: read, as far as a document's chain goes.
    void word_longStyleChain_read()
    {
        officetest::WordParts parts;
        // s0 is based on s1, and so on up to s4999 based on s5000, which is never defined.
        for (int i = 0; i < 5000; ++i)
            parts.styles += u"<w:style w:type=\"paragraph\" w:styleId=\"s%1\"><w:basedOn "
                            "w:val=\"s%2\"/><w:rPr><w:b/></w:rPr></w:style>"_s.arg(i)
                                .arg(i + 1);
        parts.body = para(run(u"Chained"_s), u"<w:pStyle w:val=\"s0\"/>"_s);
        // Only the text is checked: a chain this long must still be read through and not fail.
        QCOMPARE(readCatalog(officetest::wordDocument(parts)), u"Chained"_s);
    }

    // Word's strict namespaces, and part names in other letter case than the relationships
    // give them (a package's names do not depend on case).
    void word_strictAndLetterCase_read()
    {
        officetest::WordParts parts;
        parts.body = para(run(u"Strict"_s));
        // The strict flag has the helper write the package in Word's strict namespaces.
        parts.strict = true;
        QCOMPARE(readCatalog(officetest::wordDocument(parts)), u"Strict"_s);

        // The same package is copied, entry by entry, with only the main part renamed to another
        // letter case. Its relationships still name it word/document.xml.
        ZipReader zip;
        QVERIFY(zip.open(officetest::wordDocument(para(run(u"Cased"_s)))));
        ZipWriter recased;
        for (const QString &name : zip.names()) {
            QByteArray data;
            QVERIFY(zip.read(name, &data));
            recased.add(name == u"word/document.xml" ? u"Word/Document.XML"_s : name, data);
        }
        QCOMPARE(readCatalog(recased.finish()), u"Cased"_s);
    }

    void openDocument_construct_givesText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("automaticStyles");
        QTest::addColumn<QString>("expected");
        // A text style with display none, which the hidden-text row applies to "secret".
        const QString hidden =
            u"<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
            "text:display=\"none\"/></style:style>"_s;
        // Runs of white space, newline included, become one space, and leading spaces go. text:s
        // c="3" gives three spaces, text:tab a tab, and text:line-break a CR LF. A lone text:s at
        // the start keeps one space.
        QTest::newRow("white space collapses; text:s, text:tab and breaks are kept")
            << u"<text:p>  a   b \n c<text:s text:c=\"3\"/>d<text:tab/>e<text:line-break/>f"
               "</text:p><text:p><text:s/>indented</text:p>"_s
            << QString() << u"a b c   d\te\r\nf\r\n indented"_s;
        // The space ending "a " and the one starting " b" in the span collapse into one.
        QTest::newRow("white space collapses across spans")
            << u"<text:p>a <text:span text:style-name=\"X\"> b</text:span></text:p>"_s << QString()
            << u"a b"_s;
        // The note's citation "1" stays but its body does not. The annotation, the frame and the
        // hidden-text field add nothing, and " c" keeps its space.
        QTest::newRow("hidden text, notes' bodies, comments, drawings left out")
            << u"<text:p>a<text:span text:style-name=\"T1\">secret</text:span>b<text:note "
               "text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
               "<text:note-body><text:p>body</text:p></text:note-body></text:note>"
               "<office:annotation><dc:creator>A</dc:creator><text:p>comment</text:p>"
               "</office:annotation> c<draw:frame><draw:text-box><text:p>box</text:p>"
               "</draw:text-box></draw:frame><text:hidden-text text:is-hidden=\"true\" "
               "text:string-value=\"x\">x</text:hidden-text></text:p>"_s
            << hidden << u"ab1 c"_s;
        // Section, link and date give their content. From the table of contents only the index
        // body is read, not the title template.
        QTest::newRow("fields, links, sections and indexes by their content")
            << u"<text:section><text:p>On <text:date>4.3.2021</text:date>, <text:a "
               "xlink:href=\"x\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">a link</text:a>"
               "</text:p></text:section><text:table-of-content><text:table-of-content-source>"
               "<text:index-title-template>Contents</text:index-title-template>"
               "</text:table-of-content-source><text:index-body><text:p>Entry<text:tab/>1"
               "</text:p></text:index-body></text:table-of-content>"_s
            << QString() << u"On 4.3.2021, a link\r\nEntry\t1"_s;
        // Region c1 records a deletion whose paragraph stays out. The text between change-start
        // and change-end of c2 is an insertion and stays.
        QTest::newRow("tracked changes: insertions kept, deletions left out")
            << u"<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion>"
               "<office:change-info><dc:creator>A</dc:creator></office:change-info><text:p>"
               "Mondays</text:p></text:deletion></text:changed-region></text:tracked-changes>"
               "<text:p>on <text:change text:change-id=\"c1\"/><text:change-start "
               "text:change-id=\"c2\"/>Tuesdays<text:change-end text:change-id=\"c2\"/></text:p>"_s
            << QString() << u"on Tuesdays"_s;
        // The wide cell's covered neighbour adds no cell. Under the tall cell, the covered cell of
        // row 2 is an empty cell, hence the trailing tab.
        QTest::newRow("cells spanned across are none, spanned down into are empty")
            << u"<table:table><table:table-row><table:table-cell "
               "table:number-columns-spanned=\"2\"><text:p>wide</text:p></table:table-cell>"
               "<table:covered-table-cell/><table:table-cell table:number-rows-spanned=\"2\">"
               "<text:p>tall</text:p></table:table-cell></table:table-row><table:table-row>"
               "<table:table-cell><text:p>a</text:p></table:table-cell><table:table-cell>"
               "<text:p>b</text:p></table:table-cell><table:covered-table-cell/>"
               "</table:table-row></table:table>"_s
            << QString() << u"wide\ttall\r\na\tb\t"_s;
        // The row holding the change marker of deletion d drops out as a deleted row under style
        // R. The last row has style R but no marker, so it stays.
        QTest::newRow("a row deleted as a tracked change")
            << u"<text:tracked-changes><text:changed-region text:id=\"d\"><text:deletion>"
               "<text:p>gone</text:p></text:deletion></text:changed-region>"
               "</text:tracked-changes><table:table><table:table-row><table:table-cell><text:p>"
               "kept</text:p></table:table-cell></table:table-row><table:table-row "
               "table:style-name=\"R\"><table:table-cell><text:p><text:change "
               "text:change-id=\"d\"/></text:p></table:table-cell></table:table-row>"
               "<table:table-row table:style-name=\"R\"><table:table-cell><text:p>new</text:p>"
               "</table:table-cell></table:table-row></table:table>"_s
            << u"<style:style style:name=\"R\" style:family=\"table-row\">"
               "<style:table-row-properties loext:text-changes-only=\"false\"/></style:style>"_s
            << u"kept\r\nnew"_s;
        // "more of a" is a second paragraph of item a, so it has no label. The list header has
        // none either. continue-numbering gives 2. The new list restarts at 1, ignoring the stored
        // "9.", then start-value gives 7. continue-list="one" picks up the first list at 3.
        QTest::newRow("lists: levels, continued numbering, a new list, a header")
            << u"<text:list text:style-name=\"L1\" xml:id=\"one\"><text:list-item><text:p>a"
               "</text:p><text:p>more of a</text:p><text:list><text:list-item><text:p>a1"
               "</text:p><text:list><text:list-item><text:p>dash</text:p></text:list-item>"
               "</text:list></text:list-item></text:list></text:list-item><text:list-header>"
               "<text:p>header</text:p></text:list-header></text:list><text:p>between</text:p>"
               "<text:list text:style-name=\"L1\" text:continue-numbering=\"true\">"
               "<text:list-item><text:p>b</text:p></text:list-item></text:list>"
               "<text:list text:style-name=\"L1\"><text:list-item><text:number>9.</text:number>"
               "<text:p>new</text:p></text:list-item><text:list-item text:start-value=\"7\">"
               "<text:p>seven</text:p></text:list-item></text:list>"
               "<text:list text:continue-list=\"one\"><text:list-item><text:p>c</text:p>"
               "</text:list-item></text:list>"_s
            << kListStyle
            << u"1.\ta\r\nmore of a\r\n1.a)\ta1\r\n–\tdash\r\nheader\r\nbetween\r\n2.\tb\r\n"
               "1.\tnew\r\n7.\tseven\r\n3.\tc"_s;
        // Headings are numbered by outline level, with level 2 restarting under each level 1.
        // is-list-header leaves a heading unnumbered.
        QTest::newRow("headings numbered by the outline style")
            << u"<text:h text:outline-level=\"1\">Intro</text:h><text:h text:outline-level=\"2\">"
               "Part</text:h><text:h text:outline-level=\"1\">Method</text:h><text:h "
               "text:outline-level=\"2\">Part</text:h><text:h text:outline-level=\"2\" "
               "text:is-list-header=\"true\">Unnumbered</text:h>"_s
            << QString() << u"1\tIntro\r\n1.1\tPart\r\n2\tMethod\r\n2.1\tPart\r\nUnnumbered"_s;
        QTest::newRow("no text at all: one empty paragraph") << QString() << QString() << QString();
    }
    void openDocument_construct_givesText()
    {
        QFETCH(QString, body);
        QFETCH(QString, automaticStyles);
        QFETCH(QString, expected);
        // The outline style reaches the styles part for every row; rows without headings do not
        // use it.
        const QString outline =
            u"<text:outline-style style:name=\"Outline\"><text:outline-level-style "
            "text:level=\"1\" style:num-format=\"1\"/><text:outline-level-style text:level=\"2\" "
            "style:num-format=\"1\" text:display-levels=\"2\"/></text:outline-style>"_s;
        QCOMPARE(odtText(body, automaticStyles, outline), expected);
    }

    // Files that are not what they claim, damaged, or built to harm: refused with a message
    // that says what is wrong, and nothing read.
    void hostile_refusedWithMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // An 8-byte signature padded with zeros to 512 bytes, shared by the .doc and
        // encrypted-.docx rows.
        const QByteArray compound =
            QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0');
        QTest::newRow("a Word 97-2003 document")
            << compound + QByteArray(1024, '\x01') << u"Word 97-2003 document (.doc)"_s;
        QByteArray encrypted = compound;
        // "EncryptedPackage" is appended in UTF-16LE, each character followed by a zero byte.
        for (char c : QByteArray("EncryptedPackage"))
            encrypted += QByteArray(1, c) + '\0';
        QTest::newRow("a .docx protected with a password")
            << encrypted << u"protected with a password"_s;
        officetest::OpenDocumentParts odt;
        odt.body = u"<text:p>x</text:p>"_s;
        ZipReader plainOdt;
        QVERIFY(plainOdt.open(officetest::openDocument(odt)));
        ZipWriter locked;
        for (const QString &name : plainOdt.names()) {
            QByteArray data;
            QVERIFY(plainOdt.read(name, &data));
            // The content.xml manifest entry gets an encryption-data child, which marks it as
            // encrypted.
            if (name == u"META-INF/manifest.xml")
                data.replace("<manifest:file-entry manifest:full-path=\"content.xml\" "
                             "manifest:media-type=\"text/xml\"/>",
                             "<manifest:file-entry manifest:full-path=\"content.xml\" "
                             "manifest:media-type=\"text/xml\"><manifest:encryption-data/>"
                             "</manifest:file-entry>");
            locked.add(name, data);
        }
        QTest::newRow("an .odt protected with a password")
            << locked.finish() << u"protected with a password"_s;
        ZipWriter other;
        other.add(u"readme.txt"_s, "not a document");
        QTest::newRow("a zip archive of something else")
            << other.finish() << u"a zip archive, but no Word (.docx) or OpenDocument"_s;
        // odt is reused: the mimetype is set to spreadsheet for this row, then set back and the
        // body cleared for later use.
        odt.mimetype = u"application/vnd.oasis.opendocument.spreadsheet"_s;
        QTest::newRow("an OpenDocument spreadsheet")
            << officetest::openDocument(odt) << u"an OpenDocument spreadsheet (.ods)"_s;
        odt.mimetype = u"application/vnd.oasis.opendocument.text"_s;
        odt.body = QString();
        ZipReader workbook;
        QVERIFY(workbook.open(officetest::wordDocument(para(run(u"x"_s)))));
        ZipWriter xlsx;
        for (const QString &name : workbook.names()) {
            QByteArray data;
            QVERIFY(workbook.read(name, &data));
            // Swapping the main content type in every entry makes the Word package claim to be a
            // spreadsheet.
            data.replace("wordprocessingml.document.main", "spreadsheetml.sheet.main");
            xlsx.add(name, data);
        }
        QTest::newRow("a spreadsheet") << xlsx.finish() << u"a spreadsheet (.xlsx)"_s;
        officetest::WordParts doctype;
        // Entity b expands to ten copies of a, which the reader must refuse for the declaration
        // itself.
        doctype.document =
            u"<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><w:document%1><w:body><w:p><w:r>"
            "<w:t>&b;</w:t></w:r></w:p></w:body></w:document>"_s;
        QTest::newRow("a document type declaration (entities)")
            << officetest::wordDocument(doctype) << u"document type declaration"_s;
        QTest::newRow("XML that is not well formed")
            << officetest::wordDocument(u"<w:p><w:r><w:t>open"_s)
            << u"The document's part word/document.xml is damaged:"_s;
        ZipWriter climbing;
        climbing.add(u"[Content_Types].xml"_s, "<Types/>");
        // An entry name with ".." segments that would lead outside the archive.
        climbing.add(u"../../etc/evil.xml"_s, "<x/>");
        QTest::newRow("an entry name that climbs out")
            << climbing.finish() << u"whose name leads out of it"_s;
        // A directory that promises far more than the limit: refused before unpacking.
        QByteArray bomb = officetest::wordDocument(para(run(u"x"_s)));
        // In the zip format the four bytes at offset 24 of a central directory entry hold the
        // uncompressed size. Little-endian FF FF FF 7F makes it 0x7FFFFFFF, far over the limit,
        // while the data stays small.
        const qsizetype central = bomb.lastIndexOf("PK\x01\x02");
        QVERIFY(central > 0);
        bomb[central + 24] = '\xff';
        bomb[central + 25] = '\xff';
        bomb[central + 26] = '\xff';
        bomb[central + 27] = '\x7f';
        QTest::newRow("an archive bomb") << bomb << u"more than the"_s;
        const QByteArray whole = officetest::wordDocument(para(run(u"x"_s)));
        // Half the package: the end of the archive is missing.
        QTest::newRow("cut short")
            << whole.left(whole.size() / 2) << u"damaged or unsafe zip archive"_s;
        ZipWriter noDocument;
        noDocument.add(u"[Content_Types].xml"_s, "<Types/>");
        QTest::newRow("no main document part")
            << noDocument.finish() << u"no Word document: it has no main document part"_s;
        // 3000 nested content controls, and 5000 spans in the next row, pass the 1000-level limit
        // the message names.
        QTest::newRow("elements nested without end")
            << officetest::wordDocument(u"<w:sdt><w:sdtContent>"_s.repeated(3000) +
                                        para(run(u"x"_s)) +
                                        u"</w:sdtContent></w:sdt>"_s.repeated(3000))
            << u"nests elements deeper than 1000 levels"_s;
        QTest::newRow("spans nested without end")
            << officetest::openDocument(u"<text:p>"_s + u"<text:span>"_s.repeated(5000) + u"x"_s +
                                        u"</text:span>"_s.repeated(5000) + u"</text:p>"_s)
            << u"nests elements deeper than 1000 levels"_s;
        officetest::WordParts noBody;
        // The document element holds only a background, no body.
        noBody.document = u"<w:document%1><w:background w:color=\"FFFFFF\"/></w:document>"_s;
        QTest::newRow("no body") << officetest::wordDocument(noBody) << u"holds no body"_s;
        officetest::OpenDocumentParts sheet;
        // The content is replaced so that the body holds a spreadsheet instead of text.
        sheet.content = u"<office:document-content%1><office:body><office:spreadsheet/>"
                        "</office:body></office:document-content>"_s;
        QTest::newRow("an .odt without a text body")
            << officetest::openDocument(sheet) << u"holds no text body"_s;
    }
    void hostile_refusedWithMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Every row must still be taken for a package, so its refusal comes from reading, not from
        // sniffing the type.
        QVERIFY(OfficeReader::isPackage(bytes));
        OfficeReader reader;
        // The output is filled in advance, so the test shows that a failed text read clears it.
        QString text = u"left over"_s;
        QVERIFY(!reader.readText(bytes, &text));
        QVERIFY2(reader.errorString().contains(message), qPrintable(reader.errorString()));
        QVERIFY(text.isEmpty());
        QTextDocument doc;
        // The same holds for the document: a failed read must leave it empty.
        doc.setPlainText(u"before"_s);
        QVERIFY(!reader.read(bytes, &doc));
        QVERIFY(doc.isEmpty());

        // A text file that is such a file is refused with the file named.
        LoadedText loaded;
        // Through LoadedText the error must begin with the path it was given, followed by ": ".
        QVERIFY(!loaded.loadBytes(bytes, u"/home/ann/Interview.docx"_s));
        QVERIFY2(loaded.errorString().startsWith(u"/home/ann/Interview.docx: "_s),
                 qPrintable(loaded.errorString()));
        QVERIFY(loaded.catalogText().isEmpty());
    }

    // A small package can unpack to far more text than its size: the text a document gives is
    // held to the limit of a text file, counted in characters with a paragraph break as one.
    void textLimit_refusesLongerText_data()
    {
        QTest::addColumn<bool>("word");
        QTest::addColumn<int>("secondParagraph");
        QTest::addColumn<bool>("taken");
        // 60 characters, a break, then the second paragraph: 100 characters in all is the limit.
        QTest::newRow("docx at the limit") << true << 39 << true;
        QTest::newRow("docx one over") << true << 40 << false;
        QTest::newRow("odt at the limit") << false << 39 << true;
        QTest::newRow("odt one over") << false << 40 << false;
    }
    void textLimit_refusesLongerText()
    {
        QFETCH(bool, word);
        QFETCH(int, secondParagraph);
        QFETCH(bool, taken);
        const QString first(60, u'a');
        const QString second(secondParagraph, u'b');
        const QByteArray bytes =
            word ? officetest::wordDocument(para(run(first)) + para(run(second)))
                 : officetest::openDocument(
                       u"<text:p>%1</text:p><text:p>%2</text:p>"_s.arg(first, second));
        // The global limit is saved, set to 100 for both reads, and restored before any check. A
        // failing QCOMPARE returns early and would otherwise leave the limit at 100 for later
        // tests.
        const qint64 before = LoadedText::sizeLimit();
        LoadedText::setSizeLimit(100);
        LoadedText loaded;
        // The load and the static text-only path must agree on whether the text is taken.
        const bool loadedOk = loaded.loadBytes(bytes, u"/data/long.docx"_s);
        QString text;
        QString error;
        const bool textOk =
            LoadedText::catalogTextOfBytes(bytes, u"/data/long.docx"_s, &text, &error);
        LoadedText::setSizeLimit(before);
        QCOMPARE(loadedOk, taken);
        QCOMPARE(textOk, taken);
        if (taken) {
            QCOMPARE(loaded.catalogText(), first + u"\r\n"_s + second);
            QCOMPARE(text, loaded.catalogText());
        } else {
            // Both errors must name the path, say the text is too long, and name the setting that
            // raises the limit.
            for (const QString &message : {loaded.errorString(), error}) {
                QVERIFY2(message.startsWith(u"/data/long.docx: "_s) &&
                             message.contains(u"more text than"_s) &&
                             message.contains(u"MaxTextMB"_s),
                         qPrintable(message));
            }
            QVERIFY(loaded.catalogText().isEmpty());
        }
    }

    void formatNumber_asListsWriteThem_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("expected");
        using F = office::NumberFormat;
        // Each row gives the number, the format, whether letters repeat, and the expected label.
        QTest::newRow("decimal") << 12 << int(F::Decimal) << true << u"12"_s;
        QTest::newRow("zero padded") << 9 << int(F::DecimalZero) << true << u"09"_s;
        QTest::newRow("letter") << 3 << int(F::LowerLetter) << true << u"c"_s;
        // Repeated letters: 27 is AA, so 28 is BB.
        QTest::newRow("letters repeated, as Word") << 28 << int(F::UpperLetter) << true << u"BB"_s;
        // Letters counted on as digits of base 26: 27 is aa, so 28 is ab.
        QTest::newRow("letters counted on, as Writer")
            << 28 << int(F::LowerLetter) << false << u"ab"_s;
        QTest::newRow("roman") << 1994 << int(F::UpperRoman) << true << u"MCMXCIV"_s;
        // Roman numerals have no zero, so 0 is written in decimal.
        QTest::newRow("roman below one") << 0 << int(F::LowerRoman) << true << u"0"_s;
        // A number too large for repeated letters falls back to decimal.
        QTest::newRow("letters of a hostile start")
            << 2000000 << int(F::LowerLetter) << true << u"2000000"_s;
        // The None format writes no label at all.
        QTest::newRow("none") << 5 << int(F::None) << true << QString();
    }
    void formatNumber_asListsWriteThem()
    {
        QFETCH(int, n);
        QFETCH(int, format);
        QFETCH(bool, repeat);
        QFETCH(QString, expected);
        // The format travels through the data as int and is cast back to the enum here.
        QCOMPARE(office::formatNumber(n, office::NumberFormat(format), repeat), expected);
    }
};

MORLA_TEST(TestOfficeReader)
#include "tst_officereader.moc"

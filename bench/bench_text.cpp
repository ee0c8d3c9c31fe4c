// Loading texts and converting catalog positions (coding/loadedtext.h, platform/rtf).
//
// Generates a 1 MB Rich Text interview (speaker turns with bold names, italics, colours, font
// changes, cp1252 \'hh and \uN characters, line breaks, a table now and then, a stylesheet and
// \info as Word writes them), the same interview as a Word (.docx) and an OpenDocument (.odt)
// file (the same text: checked before they are timed) and a 1 MB plain text one, loads each (as
// a document, and for its catalog text alone), and converts 10,000 positions each way. Beside it,
// in the same run, the time of `unrtf --text` on the same RTF file (the yardstick; skipped when
// unrtf is not installed).
//
// Build and run: cmake --preset bench && cmake --build build-bench && build-bench/bench/bench_text
#include "benchmain.h"
#include "core/exchange/zipfile.h"
#include "core/text/loadedtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>

namespace {

// 1 << 20 is 1,048,576 bytes. makeRtf() and makePlain() stop adding turns once their output
// reaches it, so each file ends slightly past that size.
constexpr qsizetype kSize = 1 << 20; // 1 MB of each kind
// Each direction gets this many positions in convert(), so one iteration does 20,000 conversions,
// the figure SetItemsProcessed reports.
constexpr int kConversions = 10000;

// Both sentence() and sentenceMarkup() pick a word from this list with the same draw, so the Rich
// Text and the markup files pick the same word at each step.
const char *const kWords[] = {
    "work",  "shift",   "family",  "time",  "never", "always", "said", "manager", "children",
    "money", "worried", "factory", "union", "felt",  "really", "home", "evening", "because",
    "we",    "they",    "it",      "was",   "and",   "the",    "a",    "to",      "of",
    "in",    "that",    "I",       "you",   "but",   "so",     "just", "like",    "know",
};

// Paths of the generated files. The files live in dir only when MORLA_BENCH_TEXT_DIR is unset;
// otherwise they are written to that folder and outlive the run.
struct Corpus
{
    QTemporaryDir dir;
    QString rtfPath;
    QString plainPath;
    QString docxPath;
    QString odtPath;
    // Why the Word or OpenDocument interview does not give the Rich Text's text (which the
    // comparison needs); empty when they all give the same.
    QString notTheSame;
};

// Builds one sentence of 6 to 19 words (6 + bounded(14)), ending in a full stop. Every word uses
// two draws, its word and a style from 0 to 39, even when rtf is false. Styles 0 to 4 each wrap
// about one word in 40 in Rich Text markup; the rest stay plain.
QByteArray sentence(QRandomGenerator &rng, bool rtf)
{
    QByteArray s;
    const int n = 6 + int(rng.bounded(14));
    for (int i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        const char *w = kWords[rng.bounded(int(std::size(kWords)))];
        const int style = int(rng.bounded(40));
        if (!rtf) {
            s += w;
        } else if (style == 0) {
            s += QByteArray("{\\i ") + w + '}';
        } else if (style == 1) {
            // \cf2 picks entry 2 of the colour table in makeRtf(): red 192, hex C0. The Word run
            // and the OpenDocument style T1 give the same colour as C00000.
            s += QByteArray("{\\b\\cf2 ") + w + '}';
        } else if (style == 2) {
            // \f1 is Arial in the font table and \fs counts half-points, so \fs20 is 10 pt. This
            // matches w:sz 20 in Word and the 10pt of style T2.
            s += QByteArray("{\\f1\\fs20 ") + w + '}';
        } else if (style == 3) {
            s += QByteArray("caf\\'e9 \\u8220\\'93") + w + "\\u8221\\'94";
        } else if (style == 4) {
            s += QByteArray("\\ul ") + w + "\\ulnone ";
        } else {
            s += w;
        }
    }
    s += '.';
    return s;
}

// Builds the Rich Text interview from seed 42: font, colour and style tables, \info and page size,
// then alternating I: and R: turns until kSize bytes. makeMarkup() replays the same seed and draw
// order, so a change to the draws here must be made there too, or corpus() marks the documents as
// not the same.
QByteArray makeRtf()
{
    QRandomGenerator rng(42);
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fmodern\\fcharset0 Courier New;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;\\red0\\green0\\blue255;}\n"
        "{\\stylesheet{\\ql \\f0\\fs24 Normal;}{\\s1\\b\\fs32 heading 1;}}\n"
        "{\\info{\\title Interview}{\\author Morla bench}}\n"
        "\\paperw11906\\paperh16838\\margl1134\\margr1134\n";
    int turn = 0;
    while (out.size() < kSize) {
        ++turn;
        // Odd turns are the interviewer's, so the first turn is I:.
        const bool interviewer = turn % 2;
        // Each turn opens with exactly one \pard\plain. makeMarkup() counts these to know how many
        // turns to write, so no other output may contain that sequence.
        out += "\\pard\\plain\\ql\\sa120\\f0\\fs24 {\\b ";
        out += interviewer ? "I:" : "R:";
        out += "}\\tab ";
        // The draws in each turn come in this order: the count of 1 to 6 sentences, each
        // sentence's draws, then one bounded(12) that adds a line break with chance 1 in 12.
        // makeMarkup() draws in the same order.
        const int sentences = 1 + int(rng.bounded(6));
        for (int i = 0; i < sentences; ++i) {
            out += sentence(rng, true);
            out += ' ';
            if (rng.bounded(12) == 0)
                out += "\\line ";
        }
        out += "\\par\n";
        // Every 97th turn adds a two-row, two-cell table. Its rows use \pard\intbl, not
        // \pard\plain, so they do not count as turns.
        if (turn % 97 == 0) {
            out += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Code\\cell Count\\cell\\row\n"
                   "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Strain\\cell 12\\cell\\row\n";
        }
    }
    // Closes the outer {\rtf1 group opened in the header.
    out += "}\n";
    return out;
}

// The interview of makeRtf() as Word or Writer would save it: the same random choices in the
// same order, so the same text (a speaker in bold, italics, a red bold word, a word in Arial
// 10 pt, "café “word”", underlines, line breaks, a table now and then).
enum class Markup { Word, OpenDocument };

// A run of text in one of the styles sentence() uses: 0 italic, 1 bold red, 2 Arial 10 pt,
// 4 underlined, -1 plain.
void addRun(QByteArray &out, Markup m, int style, const QByteArray &text)
{
    // props is indexed by style. Entry 3 is empty because style 3 never reaches addRun(); its text
    // goes into the plain run instead. Style -1 writes a run with no rPr.
    if (m == Markup::Word) {
        static const char *const props[] = {"<w:i/>", "<w:b/><w:color w:val=\"C00000\"/>",
                                            "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>"
                                            "<w:sz w:val=\"20\"/>",
                                            "", "<w:u w:val=\"single\"/>"};
        out += "<w:r>";
        if (style >= 0)
            out += QByteArray("<w:rPr>") + props[style] + "</w:rPr>";
        // xml:space="preserve" keeps the leading and trailing spaces of plain runs, such as the
        // single space run written after each sentence.
        out += "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
    } else if (style >= 0) {
        out += "<text:span text:style-name=\"T" + QByteArray::number(style) + "\">" + text +
               "</text:span>";
    } else {
        out += text;
    }
}

// Works like sentence(), with the same draws in the same order per word. Adjacent plain words,
// including the style-3 words, gather into one run, and each styled word gets its own run. For
// example, plain, italic, plain gives a plain run "w1 ", an italic run "w2" and a plain run "
// w3.".
QByteArray sentenceMarkup(QRandomGenerator &rng, Markup m)
{
    QByteArray s;
    QByteArray plain; // plain words not yet written, as one run
    const auto flush = [&] {
        if (!plain.isEmpty())
            addRun(s, m, -1, plain);
        plain.clear();
    };
    const int n = 6 + int(rng.bounded(14));
    for (int i = 0; i < n; ++i) {
        if (i)
            plain += ' ';
        const char *w = kWords[rng.bounded(int(std::size(kWords)))];
        const int style = int(rng.bounded(40));
        if (style == 0 || style == 1 || style == 2 || style == 4) {
            flush();
            addRun(s, m, style, w);
        } else if (style == 3) {
            plain += QByteArray("caf\xC3\xA9 \xE2\x80\x9C") + w + "\xE2\x80\x9D";
        } else {
            plain += w;
        }
    }
    // The full stop joins the last plain run, or starts a new one after a styled word; flush()
    // then writes it.
    plain += '.';
    flush();
    return s;
}

// Builds the Word or OpenDocument package of the interview. The body XML comes from the same
// seed-42 draws as makeRtf(); then a ZipWriter archive is made from the parts added below, naming
// the main document and its styles.
QByteArray makeMarkup(Markup m)
{
    const bool word = m == Markup::Word;
    QRandomGenerator rng(42);
    QByteArray body;
    int turn = 0;
    const auto cell = [&](const char *text) -> QByteArray {
        if (word)
            return QByteArray("<w:tc><w:p><w:r><w:t>") + text + "</w:t></w:r></w:p></w:tc>";
        return QByteArray("<table:table-cell><text:p>") + text + "</text:p></table:table-cell>";
    };
    const auto row = [&](const char *a, const char *b) -> QByteArray {
        if (word)
            return "<w:tr>" + cell(a) + cell(b) + "</w:tr>";
        return "<table:table-row>" + cell(a) + cell(b) + "</table:table-row>";
    };
    // As long as the Rich Text is: the same number of turns.
    const int turns = [] {
        // makeRtf() is built again only to count its turns, so each call of makeMarkup() generates
        // the 1 MB Rich Text once more; the cost falls on building the corpus.
        const QByteArray rtf = makeRtf();
        return int(rtf.count("\\pard\\plain"));
    }();
    while (turn < turns) {
        ++turn;
        const bool interviewer = turn % 2;
        if (word) {
            // The speaker label is bold: a w:b run in Word and the bold span T5 in OpenDocument. A
            // tab follows, as \tab does in the Rich Text.
            body += "<w:p><w:pPr><w:spacing w:after=\"120\"/></w:pPr><w:r><w:rPr><w:b/>"
                    "</w:rPr><w:t>";
            body += interviewer ? "I:" : "R:";
            body += "</w:t></w:r><w:r><w:tab/></w:r>";
        } else {
            body += "<text:p text:style-name=\"P1\"><text:span text:style-name=\"T5\">";
            body += interviewer ? "I:" : "R:";
            body += "</text:span><text:tab/>";
        }
        // Same draws as makeRtf(): the sentence count, each sentence, then the 1-in-12 line break.
        const int sentences = 1 + int(rng.bounded(6));
        for (int i = 0; i < sentences; ++i) {
            body += sentenceMarkup(rng, m);
            // A plain run holding the space the Rich Text writes after each sentence.
            addRun(body, m, -1, " ");
            if (rng.bounded(12) == 0)
                body += word ? "<w:r><w:br/></w:r>" : "<text:line-break/>";
        }
        body += word ? "</w:p>" : "</text:p>";
        // The same 97-turn table as the Rich Text. OpenDocument needs a table-column declaration,
        // here one element repeated for two columns.
        if (turn % 97 == 0) {
            body += word ? "<w:tbl>"
                         : "<table:table><table:table-column "
                           "table:number-columns-repeated=\"2\"/>";
            body += row("Code", "Count") + row("Strain", "12");
            body += word ? "</w:tbl>" : "</table:table>";
        }
    }
    ZipWriter zip;
    if (word) {
        const QByteArray w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                             "main\"";
        // [Content_Types].xml gives the main part's content type, _rels/.rels points the package
        // at word/document.xml, and that part's own rels file links styles.xml.
        zip.add(QStringLiteral("[Content_Types].xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas."
                "openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
                "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml."
                "document.main+xml\"/></Types>");
        zip.add(QStringLiteral("_rels/.rels"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://"
                "schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
        zip.add(QStringLiteral("word/_rels/document.xml.rels"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://"
                "schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/styles\" Target=\"styles.xml\"/></Relationships>");
        // The default run font is Times New Roman at 24 half-points (12 pt), the same as \f0\fs24
        // in the Rich Text.
        zip.add(QStringLiteral("word/styles.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles " + w +
                    "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New "
                    "Roman\" w:hAnsi=\"Times New Roman\"/><w:sz w:val=\"24\"/></w:rPr>"
                    "</w:rPrDefault></w:docDefaults><w:style w:type=\"paragraph\" "
                    "w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
                    "</w:style></w:styles>");
        zip.add(QStringLiteral("word/document.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + w + "><w:body>" + body +
                    "</w:body></w:document>");
    } else {
        const QByteArray ns =
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";
        // mimetype is added as the first entry, the position OpenDocument packages give it.
        zip.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text");
        zip.add(QStringLiteral("styles.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles " + ns +
                    "><office:styles><style:default-style style:family=\"paragraph\">"
                    "<style:text-properties style:font-name=\"Times New Roman\" "
                    "fo:font-size=\"12pt\"/></style:default-style></office:styles>"
                    "</office:document-styles>");
        zip.add(QStringLiteral("content.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + ns +
                    "><office:automatic-styles><style:style style:name=\"P1\" "
                    "style:family=\"paragraph\"><style:paragraph-properties "
                    "fo:margin-bottom=\"6pt\"/></style:style><style:style style:name=\"T0\" "
                    "style:family=\"text\"><style:text-properties fo:font-style=\"italic\"/>"
                    "</style:style><style:style style:name=\"T1\" style:family=\"text\">"
                    "<style:text-properties fo:font-weight=\"bold\" fo:color=\"#c00000\"/>"
                    "</style:style><style:style style:name=\"T2\" style:family=\"text\">"
                    "<style:text-properties style:font-name=\"Arial\" fo:font-size=\"10pt\"/>"
                    "</style:style><style:style style:name=\"T4\" style:family=\"text\">"
                    "<style:text-properties style:text-underline-style=\"solid\"/>"
                    "</style:style><style:style style:name=\"T5\" style:family=\"text\">"
                    "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
                    "</office:automatic-styles><office:body><office:text>" +
                    body + "</office:text></office:body></office:document-content>");
    }
    // finish() returns the whole archive as bytes, which corpus() writes to disk.
    return zip.finish();
}

// Builds a plain interview of its own with the same seed. It uses sentence() without markup, CRLF
// line ends, a fixed UTF-8 phrase at the end of each turn and a blank line every fifth turn. It
// draws no line-break number, so its words part from the Rich Text's after the first sentence, and
// it is never compared.
QByteArray makePlain()
{
    QRandomGenerator rng(42);
    QByteArray out;
    int turn = 0;
    while (out.size() < kSize) {
        ++turn;
        out += turn % 2 ? "I:\t" : "R:\t";
        const int sentences = 1 + int(rng.bounded(6));
        for (int i = 0; i < sentences; ++i) {
            out += sentence(rng, false);
            out += ' ';
        }
        out += "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D\r\n";
        if (turn % 5 == 0)
            out += "\r\n";
    }
    return out;
}

Corpus &corpus()
{
    // The static initializer builds the corpus once, on the first call, and every benchmark shares
    // it. After writing the four files it reads the catalog text of the Rich Text and of each
    // document. notTheSame records why a document differs, which makes the document benchmarks
    // skip.
    static std::unique_ptr<Corpus> c = [] {
        auto c = std::make_unique<Corpus>();
        // MORLA_BENCH_TEXT_DIR keeps the two files in that folder, to time whole processes on
        // them (morla-cli text, unrtf --text).
        const QString keep = qEnvironmentVariable("MORLA_BENCH_TEXT_DIR");
        const QDir folder(keep.isEmpty() ? c->dir.path() : keep);
        c->rtfPath = folder.filePath(QStringLiteral("interview.rtf"));
        c->plainPath = folder.filePath(QStringLiteral("interview.txt"));
        QFile rtf(c->rtfPath);
        if (rtf.open(QIODevice::WriteOnly))
            rtf.write(makeRtf());
        QFile plain(c->plainPath);
        if (plain.open(QIODevice::WriteOnly))
            plain.write(makePlain());
        c->docxPath = folder.filePath(QStringLiteral("interview.docx"));
        c->odtPath = folder.filePath(QStringLiteral("interview.odt"));
        QFile docx(c->docxPath);
        if (docx.open(QIODevice::WriteOnly))
            docx.write(makeMarkup(Markup::Word));
        QFile odt(c->odtPath);
        if (odt.open(QIODevice::WriteOnly))
            odt.write(makeMarkup(Markup::OpenDocument));
        docx.close();
        odt.close();
        QString rtfText;
        LoadedText::catalogTextOf(c->rtfPath, &rtfText);
        // When both documents differ, the .odt message is kept because it is checked last. An
        // error from catalogTextOf takes the place of the comparison.
        for (const QString &path : {c->docxPath, c->odtPath}) {
            QString text;
            QString error;
            if (!LoadedText::catalogTextOf(path, &text, &error))
                c->notTheSame = error;
            else if (text != rtfText)
                c->notTheSame = path + QStringLiteral(" does not give the Rich Text's text");
        }
        return c;
    }();
    return *c;
}

// Loads the file with a fresh LoadedText in each iteration, so nothing carries over between loads.
// Throughput is counted in bytes of the file on disk, not of the text.
void load(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        LoadedText text;
        if (!text.load(path)) {
            state.SkipWithError(qPrintable(text.errorString()));
            return;
        }
        benchmark::DoNotOptimize(text.length());
        // The counter is overwritten in each iteration and keeps the last load's catalog text
        // length.
        state.counters["catalog_chars"] = text.length();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_LoadRtf(benchmark::State &state)
{
    load(state, corpus().rtfPath);
}
BENCHMARK(BM_LoadRtf)->Unit(benchmark::kMillisecond);

// The same interview as Word and OpenDocument files, loaded as the coding window loads a text.
void loadDocument(benchmark::State &state, const QString &path)
{
    // Skips rather than times when corpus() found that the document's text differs from the Rich
    // Text's, so document timings are only reported for the same text.
    if (!corpus().notTheSame.isEmpty()) {
        state.SkipWithError(qPrintable(corpus().notTheSame));
        return;
    }
    load(state, path);
}

void BM_LoadDocx(benchmark::State &state)
{
    loadDocument(state, corpus().docxPath);
}
BENCHMARK(BM_LoadDocx)->Unit(benchmark::kMillisecond);

void BM_LoadOdt(benchmark::State &state)
{
    loadDocument(state, corpus().odtPath);
}
BENCHMARK(BM_LoadOdt)->Unit(benchmark::kMillisecond);

void BM_LoadPlain(benchmark::State &state)
{
    load(state, corpus().plainPath);
}
BENCHMARK(BM_LoadPlain)->Unit(benchmark::kMillisecond);

void BM_CatalogTextOfPlain(benchmark::State &state)
{
    // Reads the plain text as catalogTextOf reads it, with no document, to set beside
    // BM_LoadPlain.
    for (auto _ : state) {
        QString text;
        LoadedText::catalogTextOf(corpus().plainPath, &text);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_CatalogTextOfPlain)->Unit(benchmark::kMillisecond);

// The Rich Text read for its text alone, as the exports, prestructuring and morla-cli read it.
void BM_CatalogTextOfRtf(benchmark::State &state)
{
    for (auto _ : state) {
        QString text;
        if (!LoadedText::catalogTextOf(corpus().rtfPath, &text)) {
            state.SkipWithError("the Rich Text did not read");
            return;
        }
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(corpus().rtfPath).size());
}
BENCHMARK(BM_CatalogTextOfRtf)->Unit(benchmark::kMillisecond);

// The Word and OpenDocument interviews read for their text alone.
void catalogTextOfDocument(benchmark::State &state, const QString &path)
{
    if (!corpus().notTheSame.isEmpty()) {
        state.SkipWithError(qPrintable(corpus().notTheSame));
        return;
    }
    for (auto _ : state) {
        QString text;
        LoadedText::catalogTextOf(path, &text);
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_CatalogTextOfDocx(benchmark::State &state)
{
    catalogTextOfDocument(state, corpus().docxPath);
}
BENCHMARK(BM_CatalogTextOfDocx)->Unit(benchmark::kMillisecond);

void BM_CatalogTextOfOdt(benchmark::State &state)
{
    catalogTextOfDocument(state, corpus().odtPath);
}
BENCHMARK(BM_CatalogTextOfOdt)->Unit(benchmark::kMillisecond);

// 10,000 conversions each way on a loaded text, at spread positions.
void convert(benchmark::State &state, const QString &path)
{
    LoadedText text;
    if (!text.load(path)) {
        state.SkipWithError(qPrintable(text.errorString()));
        return;
    }
    QRandomGenerator rng(7);
    std::vector<int> catalogPositions(kConversions);
    for (int &p : catalogPositions)
        p = int(rng.bounded(text.length() + 1));
    // QTextDocument::characterCount counts the final paragraph separator, so one less is the last
    // position a cursor can take. Document positions run from 0 to that value.
    const int docLength = text.document()->characterCount() - 1;
    std::vector<int> documentPositions(kConversions);
    for (int &p : documentPositions)
        p = int(rng.bounded(docLength + 1));
    // Both lists were drawn before timing with seed 7, so every iteration converts the same 20,000
    // positions. The sum keeps the calls from being optimized away.
    for (auto _ : state) {
        long long sum = 0;
        for (int p : catalogPositions)
            sum += text.toDocument(p);
        for (int p : documentPositions)
            sum += text.toCatalog(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kConversions);
}

void BM_Convert10000EachWay_Rtf(benchmark::State &state)
{
    convert(state, corpus().rtfPath);
}
BENCHMARK(BM_Convert10000EachWay_Rtf)->Unit(benchmark::kMicrosecond);

void BM_Convert10000EachWay_Plain(benchmark::State &state)
{
    convert(state, corpus().plainPath);
}
BENCHMARK(BM_Convert10000EachWay_Plain)->Unit(benchmark::kMicrosecond);

// User and system time of the finished child processes so far, in milliseconds.
double childCpuMs()
{
    struct rusage u
    {
    };
    // RUSAGE_CHILDREN counts only children that have ended and been waited for, which std::system
    // does before it returns. Seconds become microseconds and the total becomes milliseconds: 1 s
    // user and 250,000 µs system give (1e6 + 250000) / 1000 = 1250 ms.
    getrusage(RUSAGE_CHILDREN, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec) +
            double(u.ru_stime.tv_usec)) /
           1000.0;
}

// The yardstick: unrtf turning the same file into plain text (output thrown away).
void BM_UnrtfText(benchmark::State &state)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty()) {
        state.SkipWithError("unrtf is not installed (Debian package unrtf)");
        return;
    }
    // Each path is put in single quotes so the shell takes it as one word. Output and errors are
    // discarded, so only the conversion and the shell are timed.
    const QByteArray command = "'" + QFile::encodeName(unrtf) + "' --text '" +
                               QFile::encodeName(corpus().rtfPath) + "' > /dev/null 2>&1";
    // Taken before the loop, so the difference afterwards covers only this benchmark's runs; it is
    // then divided by the iteration count.
    const double before = childCpuMs();
    for (auto _ : state) {
        // A non-zero status, whether from unrtf or the shell, stops the benchmark.
        if (std::system(command.constData()) != 0) {
            state.SkipWithError("unrtf failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(corpus().rtfPath).size());
    // The processor time of unrtf (and its shell) per run, beside the loads' "CPU" column: on a
    // busy machine the wall time of a child process says little.
    state.counters["child_cpu_ms"] = (childCpuMs() - before) / double(state.iterations());
}
// Uses real time, since this process only waits while the child runs and its own CPU time stays
// near zero.
BENCHMARK(BM_UnrtfText)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// No setup function is passed, so the files are generated by the first call of corpus(), from
// whichever benchmark runs first.
int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}

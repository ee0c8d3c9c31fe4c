// Loading texts and converting catalog positions (coding/loadedtext.h, platform/rtf).
//
// Generates a 1 MB Rich Text interview (speaker turns with bold names, italics, colours, font
// changes, cp1252 \'hh and \uN characters, line breaks, a table now and then, a stylesheet and
// \info as Word writes them) and a 1 MB plain text one, loads each (as a document, and for its
// catalog text alone), and converts 10,000 positions each way. Beside it, in the same run, the
// time of `unrtf --text` on the same RTF file (the yardstick; skipped when unrtf is not
// installed).
//
// Build and run: cmake --preset bench && cmake --build build-bench && build-bench/bench/bench_text
#include "benchmain.h"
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

constexpr qsizetype kSize = 1 << 20; // 1 MB of each kind
constexpr int kConversions = 10000;

const char *const kWords[] = {
    "work",  "shift",   "family",  "time",  "never", "always", "said", "manager", "children",
    "money", "worried", "factory", "union", "felt",  "really", "home", "evening", "because",
    "we",    "they",    "it",      "was",   "and",   "the",    "a",    "to",      "of",
    "in",    "that",    "I",       "you",   "but",   "so",     "just", "like",    "know",
};

struct Corpus
{
    QTemporaryDir dir;
    QString rtfPath;
    QString plainPath;
};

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
            s += QByteArray("{\\b\\cf2 ") + w + '}';
        } else if (style == 2) {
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
        const bool interviewer = turn % 2;
        out += "\\pard\\plain\\ql\\sa120\\f0\\fs24 {\\b ";
        out += interviewer ? "I:" : "R:";
        out += "}\\tab ";
        const int sentences = 1 + int(rng.bounded(6));
        for (int i = 0; i < sentences; ++i) {
            out += sentence(rng, true);
            out += ' ';
            if (rng.bounded(12) == 0)
                out += "\\line ";
        }
        out += "\\par\n";
        if (turn % 97 == 0) {
            out += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Code\\cell Count\\cell\\row\n"
                   "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Strain\\cell 12\\cell\\row\n";
        }
    }
    out += "}\n";
    return out;
}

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
        return c;
    }();
    return *c;
}

void load(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        LoadedText text;
        if (!text.load(path)) {
            state.SkipWithError(qPrintable(text.errorString()));
            return;
        }
        benchmark::DoNotOptimize(text.length());
        state.counters["catalog_chars"] = text.length();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_LoadRtf(benchmark::State &state)
{
    load(state, corpus().rtfPath);
}
BENCHMARK(BM_LoadRtf)->Unit(benchmark::kMillisecond);

void BM_LoadPlain(benchmark::State &state)
{
    load(state, corpus().plainPath);
}
BENCHMARK(BM_LoadPlain)->Unit(benchmark::kMillisecond);

void BM_CatalogTextOfPlain(benchmark::State &state)
{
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
    const int docLength = text.document()->characterCount() - 1;
    std::vector<int> documentPositions(kConversions);
    for (int &p : documentPositions)
        p = int(rng.bounded(docLength + 1));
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
    const QByteArray command = "'" + QFile::encodeName(unrtf) + "' --text '" +
                               QFile::encodeName(corpus().rtfPath) + "' > /dev/null 2>&1";
    const double before = childCpuMs();
    for (auto _ : state) {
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
BENCHMARK(BM_UnrtfText)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}

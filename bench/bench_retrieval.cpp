// Retrieval on a generated project: 1,000 plain texts of about 10 KB, each with a catalog of
// 300 segments coded with 200 codes (20 level-1 codes with 9 children each), 10 to 400
// positions long. BM_LoadTexts loads every text whole (document and catalog text, as the coding
// window does); BM_ReadTexts reads them as the retrieval does (a plain text's catalog text
// alone); BM_Retrieval runs a three-node chain over the whole project, building the report in
// memory. Each reports the process's peak resident memory so far.
#include "benchmain.h"
#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectsession.h"
#include "core/retrieval/retrievalreport.h"
#include "core/text/loadedtext.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTexts = 1000;
constexpr int kTextBytes = 10000;
constexpr int kSegments = 300;
constexpr int kCodes = 200;

double peakResidentMiB()
{
    struct rusage u
    {
    };
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

// Interview-like plain text: lines of words, a paragraph every few lines.
QByteArray makeText(QRandomGenerator &rng)
{
    static const char *const words[] = {"the",   "work",    "was",   "never", "easy",   "and",
                                        "I",     "thought", "about", "my",    "family", "often",
                                        "anger", "came",    "when",  "they",  "asked",  "again"};
    QByteArray text;
    text.reserve(kTextBytes + 200);
    int lineLength = 0;
    while (text.size() < kTextBytes) {
        text += words[rng.bounded(int(std::size(words)))];
        lineLength += 6;
        if (lineLength > 60 + int(rng.bounded(20))) {
            text += rng.bounded(4) == 0 ? "\r\n\r\n" : "\r\n";
            lineLength = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

struct Project
{
    QTemporaryDir dir;
    ProjectSession session;
    std::vector<Node *> codes;
    QStringList textPaths;

    Project()
    {
        auto top = std::make_unique<Node>(u"Bench"_s, 0, 0, 0, 0);
        auto files = std::make_unique<Node>(u"files"_s, 8, 1, 0, 0x808000);
        qint32 id = 2;
        for (int i = 0; i < kTexts; ++i, ++id) {
            const QString path =
                dir.path() + u"/texts/interview%1.txt"_s.arg(i, 4, 10, QChar(u'0'));
            textPaths << path;
            NodeTree::adopt(files.get(), std::make_unique<Node>(path, 0, id, 0, 0x808000));
        }
        NodeTree::adopt(top.get(), std::move(files));
        const qint32 firstCode = id;
        while (id < firstCode + kCodes) {
            auto parent = std::make_unique<Node>(u"Code %1"_s.arg(id), 0, id, 0, 0);
            Node *p = parent.get();
            ++id;
            for (int c = 0; c < 9 && id < firstCode + kCodes; ++c, ++id)
                NodeTree::adopt(p, std::make_unique<Node>(u"Sub %1"_s.arg(id), 0, id, 0, 0));
            NodeTree::adopt(top.get(), std::move(parent));
        }
        session.tree.reset(std::move(top), nullptr, id);
        for (qint32 c = firstCode; c < firstCode + kCodes; ++c)
            codes.push_back(session.tree.findNodeById(c));
        session.setProject(ProjectPaths::forFolder(dir.path()));

        QDir().mkpath(dir.path() + u"/texts"_s);
        QRandomGenerator rng(14);
        CatalogContext context;
        context.tree = &session.tree;
        context.projectFolder = dir.path();
        const QList<Node *> fileNodes = [&] {
            QList<Node *> out;
            for (const auto &c : session.tree.filesNode()->children())
                out << c.get();
            return out;
        }();
        for (int i = 0; i < kTexts; ++i) {
            const QByteArray text = makeText(rng);
            QFile f(textPaths.at(i));
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
                qFatal("cannot write %s", qPrintable(textPaths.at(i)));
            f.close();
            auto cat =
                Catalog::openCatalog(context, fileNodes.at(i), int(text.size()), false).catalog;
            for (int s = 0; s < kSegments; ++s) {
                const int length = 10 + int(rng.bounded(390));
                const int begin = int(rng.bounded(int(text.size()) - length));
                cat->addSegment(begin, begin + length, codes.at(rng.bounded(kCodes)));
            }
            if (cat->writeCatalog() < 0)
                qFatal("cannot write a catalog");
        }
    }

    // Level-1 code 0 (with its 9 children) overlap level-1 code 1, plus the single code 25.
    RetrievalQuery query() const
    {
        RetrievalQuery q;
        appendNode(q.chain, codes.at(0), false, opOverlap);
        appendNode(q.chain, codes.at(10), false, opPlus);
        appendNode(q.chain, codes.at(25), false, opEnd);
        return q;
    }
};

Project &project()
{
    static Project p;
    return p;
}

void BM_LoadTexts(benchmark::State &state)
{
    Project &p = project();
    for (auto _ : state) {
        LoadedText text;
        qint64 chars = 0;
        for (const QString &path : std::as_const(p.textPaths)) {
            if (!text.load(path)) {
                state.SkipWithError("a text did not load");
                return;
            }
            chars += text.length();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_LoadTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading every text as the retrieval reads a plain text it copies from: its catalog text
// alone, no document (Rich Text would be loaded whole, as above).
void BM_ReadTexts(benchmark::State &state)
{
    Project &p = project();
    for (auto _ : state) {
        QString text;
        qint64 chars = 0;
        for (const QString &path : std::as_const(p.textPaths)) {
            if (!LoadedText::catalogTextOf(path, &text)) {
                state.SkipWithError("a text did not load");
                return;
            }
            chars += text.size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_ReadTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading every catalog as the retrieval does (read-only), for the share of the catalogs.
void BM_ReadCatalogs(benchmark::State &state)
{
    Project &p = project();
    CatalogContext context;
    context.tree = &p.session.tree;
    context.projectFolder = p.session.projectFolder;
    context.createMissing = false;
    for (auto _ : state) {
        qint64 segments = 0;
        for (const auto &f : p.session.tree.filesNode()->children()) {
            const auto opened = Catalog::openCatalog(context, f.get(), -1, false);
            segments += opened.catalog ? opened.catalog->segmentCount() : 0;
        }
        benchmark::DoNotOptimize(segments);
    }
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_ReadCatalogs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Retrieval(benchmark::State &state)
{
    Project &p = project();
    int files = 0;
    qint64 length = 0;
    int characters = 0;
    const RetrievalQuery query = p.query();
    for (auto _ : state) {
        const RetrievalReport r = runRetrieval(p.session, query, nullptr);
        if (!r.document) {
            state.SkipWithError("the retrieval stopped");
            return;
        }
        files = r.filesRetrieved;
        length = r.totalTextLength;
        characters = r.document->characterCount();
    }
    state.counters["files"] = files;
    state.counters["text_length"] = double(length);
    state.counters["report_chars"] = characters;
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_Retrieval)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [] { project(); });
}

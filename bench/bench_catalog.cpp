// Catalog reading, writing, adding and removing on generated catalogs: a tree of 200 codes and
// one text, with segments spread densely over the text (20 positions per segment), 10 to 500
// positions long.
#include "benchmain.h"
#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/progress.h"
#include "core/prestructured/prestructuredcoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCodes = 200;

// A project folder with a tree (top, files node, one text, 20 level-1 codes with 9 children
// each) and the catalogs generated so far, one per size.
struct Corpus
{
    QTemporaryDir dir;
    NodeTree tree;
    Node *file = nullptr;
    std::vector<Node *> codes;
    std::map<int, QByteArray> catalogs;

    Corpus()
    {
        auto top = std::make_unique<Node>(u"Alpha"_s, 0, 0, 0, 0);
        auto files = std::make_unique<Node>(u"files"_s, 8, 1, 0, 0x808000);
        auto text = std::make_unique<Node>(u"/home/ann/Texts/interview1.rtf"_s, 0, 2, 0, 0x808000);
        Node *filesRaw = files.get();
        NodeTree::adopt(filesRaw, std::move(text));
        NodeTree::adopt(top.get(), std::move(files));
        qint32 id = 3;
        while (id < 3 + kCodes) {
            auto parent = std::make_unique<Node>(u"Code %1"_s.arg(id), 0, id, 0, 0);
            Node *p = parent.get();
            ++id;
            for (int c = 0; c < 9 && id < 3 + kCodes; ++c, ++id)
                NodeTree::adopt(p, std::make_unique<Node>(u"Sub %1"_s.arg(id), 0, id, 0, 0));
            NodeTree::adopt(top.get(), std::move(parent));
        }
        tree.reset(std::move(top), nullptr, id);
        file = tree.findNodeById(2);
        for (qint32 i = 3; i < 3 + kCodes; ++i)
            codes.push_back(tree.findNodeById(i));
    }

    CatalogContext context()
    {
        CatalogContext c;
        c.tree = &tree;
        c.projectFolder = dir.path();
        return c;
    }
    QString path() const { return catalogFileName(dir.path(), file->name()); }

    // The catalog file of n segments, as writeCatalog writes it.
    const QByteArray &catalog(int n)
    {
        auto it = catalogs.find(n);
        if (it != catalogs.end())
            return it->second;
        QRandomGenerator rng{quint32(n)};
        const qint32 length = n * 20;
        struct Rec
        {
            qint32 b, e, id;
        };
        std::vector<Rec> recs;
        recs.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const qint32 b = qint32(rng.bounded(length));
            const qint32 e = std::min(length, b + 10 + qint32(rng.bounded(491)));
            recs.push_back({b, e, codes[rng.bounded(quint32(codes.size()))]->data.id});
        }
        std::stable_sort(recs.begin(), recs.end(),
                         [](const Rec &x, const Rec &y) { return x.b < y.b; });
        QByteArray bytes = "0 " + QByteArray::number(length) + " 0 0 0 0\r\n";
        int number = 1;
        for (const Rec &r : recs)
            bytes += QByteArray::number(r.b) + ' ' + QByteArray::number(r.e) + ' ' +
                     QByteArray::number(r.id) + ' ' + QByteArray::number(number++) + " 0 0\r\n";
        writeFile(bytes);
        // Normalised by one round through the catalog, so the file is what the program writes.
        auto r = Catalog::openCatalog(context(), file, length, false);
        return catalogs.emplace(n, r.catalog->catalogBytes()).first->second;
    }

    void writeFile(const QByteArray &bytes) const
    {
        QFile f(path());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
};

Corpus &corpus()
{
    static Corpus c;
    return c;
}

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_openCatalog(benchmark::State &state)
{
    Corpus &c = corpus();
    const int n = int(state.range(0));
    c.writeFile(c.catalog(n));
    for (auto _ : state) {
        auto r = Catalog::openCatalog(c.context(), c.file, -1, false);
        benchmark::DoNotOptimize(r.catalog->segmentCount());
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_writeCatalog(benchmark::State &state)
{
    Corpus &c = corpus();
    const int n = int(state.range(0));
    c.writeFile(c.catalog(n));
    auto r = Catalog::openCatalog(c.context(), c.file, -1, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.catalog->writeCatalog());
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

// The records alone, without the file system (writeCatalog's atomic write syncs the file).
void BM_catalogBytes(benchmark::State &state)
{
    Corpus &c = corpus();
    const int n = int(state.range(0));
    c.writeFile(c.catalog(n));
    auto r = Catalog::openCatalog(c.context(), c.file, -1, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.catalog->catalogBytes());
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_addSegment(benchmark::State &state)
{
    Corpus &c = corpus();
    const int n = int(state.range(0));
    c.writeFile(c.catalog(n));
    auto r = Catalog::openCatalog(c.context(), c.file, -1, false);
    Catalog &cat = *r.catalog;
    const qint32 length = cat.mainSegment()->end();
    QRandomGenerator rng{7};
    for (auto _ : state) {
        const qint32 b = qint32(rng.bounded(length));
        Node *node = c.codes[rng.bounded(quint32(c.codes.size()))];
        Segment *s = cat.addSegment(b, std::min(length, b + 100), node);
        state.PauseTiming();
        cat.removeSegment(s);
        state.ResumeTiming();
    }
}

void BM_removeSegment(benchmark::State &state)
{
    Corpus &c = corpus();
    const int n = int(state.range(0));
    c.writeFile(c.catalog(n));
    auto r = Catalog::openCatalog(c.context(), c.file, -1, false);
    Catalog &cat = *r.catalog;
    const qint32 length = cat.mainSegment()->end();
    QRandomGenerator rng{7};
    for (auto _ : state) {
        state.PauseTiming();
        const qint32 b = qint32(rng.bounded(length));
        Node *node = c.codes[rng.bounded(quint32(c.codes.size()))];
        Segment *s = cat.addSegment(b, std::min(length, b + 100), node);
        state.ResumeTiming();
        cat.removeSegment(s);
    }
}

void BM_assignLevels(benchmark::State &state)
{
    Corpus &c = corpus();
    const int n = int(state.range(0));
    c.writeFile(c.catalog(n));
    auto r = Catalog::openCatalog(c.context(), c.file, -1, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.catalog->assignLevels());
    state.SetComplexityN(n);
}

// Prestructured coding of a text of n speaker turns (ten speakers, two lines each) into a fresh
// catalog: the stretches are found, the speakers' codes looked up, and n segments added.
void BM_prestructuredCoding(benchmark::State &state)
{
    const int n = int(state.range(0));
    QString text;
    for (int i = 0; i < n; ++i)
        text += u"Speaker%1 Well, I have worked at the harbour office for eleven years now.\r\n"
                u" Mostly I handle the schedules for the ferries.\r\n"_s.arg(i % 10);
    NodeTree tree;
    if (!parseNodeFile(tree,
                       "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n"
                       "2 2 0 8421376 0 /t/a.txt\r\n3 1 0 0 2 \xFETrash\r\n",
                       u"bench.nod"_s)
             .ok)
        state.SkipWithError("the tree");
    CatalogContext context;
    context.tree = &tree;
    context.projectFolder = u"/nonexistent"_s;
    const QByteArray fresh = "0 " + QByteArray::number(text.size()) + " 0 0 0 0\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        QBuffer buffer;
        buffer.setData(fresh);
        buffer.open(QIODevice::ReadOnly);
        auto opened =
            Catalog::readCatalog(context, tree.findNodeById(2), qint32(text.size()), false, buffer);
        state.ResumeTiming();
        const PrestructuredCoding::Result r =
            PrestructuredCoding::code(tree, *opened.catalog, text);
        if (r.foundCount != n)
            state.SkipWithError("a turn not coded");
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

// Looks at the heap every thousand segments read, to find the reading's peak.
class HeapSampler final : public ProgressReporter
{
public:
    size_t base = 0;
    size_t peak = 0;
    int steps = 0;
    void sample() { peak = std::max(peak, heapInUse() - base); }
    void showProgress(const QString &) override {}
    void hideProgress() override {}
    void setFilesMaximum(int) override {}
    void setFilesPosition(int) override {}
    void setSegmentsMaximum(int) override {}
    void setSegmentsPosition(int) override {}
    void stepSegments() override
    {
        if (++steps % 1000 == 0)
            sample();
    }
    void refresh() override {}
};

void BM_catalogMemory(benchmark::State &state)
{
    Corpus &c = corpus();
    const int n = int(state.range(0));
    c.writeFile(c.catalog(n));
    double retained = 0;
    double peak = 0;
    for (auto _ : state) {
        malloc_trim(0);
        HeapSampler sampler;
        sampler.base = heapInUse();
        CatalogContext context = c.context();
        context.progress = &sampler;
        auto r = Catalog::openCatalog(context, c.file, -1, false);
        sampler.sample();
        retained = double(heapInUse() - sampler.base);
        peak = double(sampler.peak);
        benchmark::DoNotOptimize(r.catalog->segmentCount());
    }
    state.counters["retained_bytes"] = retained;
    state.counters["retained_per_segment"] = retained / n;
    state.counters["peak_bytes"] = peak;
    state.counters["peak_per_segment"] = peak / n;
    state.counters["sizeof_segmentUnit"] = double(sizeof(Segment));
}

} // namespace

BENCHMARK(BM_openCatalog)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_writeCatalog)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_catalogBytes)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_addSegment)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_removeSegment)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_assignLevels)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_prestructuredCoding)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_catalogMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}

// The comparison of two coders on the generated project of 1,000 texts with 300 segments each
// (corpus.h) and a second coder's copy of it: the same texts and tree, each catalog perturbed
// (a tenth of the segments dropped, a fifth moved by a few characters at either end, a tenth
// added with other codes). BM_CompareCoders compares all codes, in total and per code, with
// the disagreements; BM_CompareCodersReport also makes the report's lines and the CSV. For the
// yardstick, BM_RetrievalSameTexts runs the three-node chain retrieval of bench_project over
// the first project's texts in the same run.
//
// The projects are generated once into $MORLA_CORPUS_DIR (default: the system's temporary
// folder) as corpus-1000-s300 and corpus-1000-s300-second, and reused while their "complete"
// marks are there.
//
// Build and run: cmake --preset bench && cmake --build build-bench --target bench_agreement &&
// build-bench/bench/bench_agreement
#include "benchmain.h"
#include "corpus.h"

#include "core/analysis/agreement.h"
#include "core/analysis/agreementreport.h"
#include "core/analysis/analysisrun.h"
#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectopener.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/retrieval/retrievalreport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTexts = 1000;
constexpr int kSegments = 300;

double peakResidentMiB()
{
    struct rusage u
    {
    };
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // KiB on Linux
}

QString corpusBase()
{
    return qEnvironmentVariableIsEmpty("MORLA_CORPUS_DIR")
               ? QDir::tempPath()
               : qEnvironmentVariable("MORLA_CORPUS_DIR");
}

bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target))
            return false;
    }
    return true;
}

// The second coder's catalogs: each segment dropped (1 in 10), moved (2 in 10) or kept, and a
// tenth more added with codes of other segments of the text.
bool perturb(const QString &project, QString *error)
{
    ProjectSession s;
    const ProjectOpenReport opened = ProjectOpener::read(project, s.tree);
    const ProjectPaths paths = opened.paths;
    if (!opened.ok) {
        *error = opened.message;
        return false;
    }
    QRandomGenerator rng(7);
    CatalogContext context;
    context.tree = &s.tree;
    context.projectFolder = paths.folder;
    context.createMissing = false;
    for (Node *file : textFileNodes(s.tree)) {
        Catalog::OpenResult r = Catalog::openCatalog(context, file, -1, false);
        if (!r.catalog) {
            *error = r.message;
            return false;
        }
        Catalog &cat = *r.catalog;
        const qint32 length = cat.mainSegment()->end();
        std::vector<Segment *> segments;
        for (Segment *x = cat.mainSegment()->nextByBegin(); x; x = x->nextByBegin())
            segments.push_back(x);
        Catalog::LevelBatch batch(cat);
        std::vector<Node *> used;
        for (Segment *x : segments) {
            Node *node = x->node();
            used.push_back(node);
            const quint32 roll = rng.bounded(10);
            if (roll >= 3)
                continue;
            const qint32 begin = x->begin();
            const qint32 end = x->end();
            cat.removeSegment(x);
            if (roll == 0)
                continue;
            const qint32 b = std::clamp(begin + qint32(rng.bounded(9)) - 4, 0, length);
            const qint32 e = std::clamp(end + qint32(rng.bounded(9)) - 4, b, length);
            cat.addSegment(b, e, node);
        }
        for (size_t i = 0; i < segments.size() / 10 && !used.empty() && length > 40; ++i) {
            const qint32 b = qint32(rng.bounded(length - 20));
            const qint32 e = std::min(length, b + 10 + qint32(rng.bounded(400)));
            cat.addSegment(b, e, used[rng.bounded(quint32(used.size()))]);
        }
        if (cat.writeCatalog(error) < 0)
            return false;
    }
    return true;
}

struct Coders
{
    Corpus corpus;
    QString second;
};

// Both projects, made on first use (or found from an earlier run).
const Coders &coders()
{
    static Coders made;
    if (!made.second.isEmpty())
        return made;
    const QString parent =
        QDir(corpusBase()).filePath(u"corpus-%1-s%2"_s.arg(kTexts).arg(kSegments));
    const QString secondParent = parent + u"-second"_s;
    const QString mark = QDir(secondParent).filePath(u"complete"_s);
    QFile markFile(mark);
    if (markFile.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> ids = markFile.readAll().trimmed().split(' ');
        if (ids.size() == 3) {
            for (int i = 0; i < 3; ++i)
                made.corpus.chain[i] = ids.at(i).toInt();
            made.corpus.projectFolder = QDir(parent).filePath(u"Corpus.mpf"_s);
            made.second = QDir(secondParent).filePath(u"Corpus.mpf"_s);
            return made;
        }
    }
    QDir(parent).removeRecursively();
    QDir(secondParent).removeRecursively();
    QDir().mkpath(parent);
    CorpusSpec spec;
    spec.texts = kTexts;
    spec.segmentsPerText = kSegments;
    QString error;
    if (!writeCorpus(parent, spec, &made.corpus, &error))
        qFatal("cannot generate the corpus: %s", qPrintable(error));
    made.second = QDir(secondParent).filePath(u"Corpus.mpf"_s);
    if (!copyFolder(made.corpus.projectFolder, made.second) || !perturb(made.second, &error))
        qFatal("cannot make the second coder's copy: %s", qPrintable(error));
    if (markFile.open(QIODevice::WriteOnly))
        markFile.write(QByteArray::number(made.corpus.chain[0]) + ' ' +
                       QByteArray::number(made.corpus.chain[1]) + ' ' +
                       QByteArray::number(made.corpus.chain[2]) + '\n');
    return made;
}

bool open(benchmark::State &state, const QString &folder, ProjectSession &session)
{
    QStringList warnings;
    const ProjectResult r = openProjectToRead(folder, session, &warnings);
    if (!r.ok)
        state.SkipWithError(qPrintable(r.message));
    return r.ok;
}

void compare(benchmark::State &state, bool report)
{
    const Coders &c = coders();
    ProjectSession first;
    ProjectSession second;
    if (!open(state, c.corpus.projectFolder, first) || !open(state, c.second, second))
        return;
    size_t stretches = 0;
    size_t codes = 0;
    size_t texts = 0;
    for (auto _ : state) {
        AnalysisRun a(first);
        AnalysisRun b(second);
        const AgreementResult r = compareCoders(a, b, {});
        if (!r.ok() || r.texts.empty()) {
            state.SkipWithError("nothing was compared");
            return;
        }
        if (report) {
            benchmark::DoNotOptimize(agreementReportLines(r).size());
            benchmark::DoNotOptimize(agreementCsv(r).size());
        }
        codes = r.codes.size();
        texts = r.texts.size();
        stretches = 0;
        for (const CodeAgreement &code : r.codes)
            stretches += code.stretches.size();
    }
    state.counters["texts"] = double(texts);
    state.counters["codes"] = double(codes);
    state.counters["stretches"] = double(stretches);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

void BM_CompareCoders(benchmark::State &state)
{
    compare(state, false);
}

void BM_CompareCodersReport(benchmark::State &state)
{
    compare(state, true);
}

void BM_RetrievalSameTexts(benchmark::State &state)
{
    const Coders &c = coders();
    ProjectSession session;
    if (!open(state, c.corpus.projectFolder, session))
        return;
    int files = 0;
    const RetrievalQuery query = corpusQuery(session.tree, c.corpus);
    for (auto _ : state) {
        const RetrievalReport r = runRetrieval(session, query, nullptr);
        if (!r.document) {
            state.SkipWithError("the retrieval stopped");
            return;
        }
        files = r.filesRetrieved;
    }
    state.counters["files"] = files;
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

BENCHMARK(BM_CompareCoders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompareCodersReport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RetrievalSameTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The projects are made before the first measurement.
    return runBenchmarks(argc, argv, [] { coders(); });
}

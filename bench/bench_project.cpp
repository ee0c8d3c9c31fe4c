// End to end on generated projects (corpus.h) of 100, 1,000 and 5,000 texts: opening the
// project, reindexing every catalog, a retrieval of a three-node chain, "Table output" of the
// files node, the SPSS export of the files node and the coincidence of two codes, each as the
// menu command (and morla-cli) runs it through the core. Beside them, the code relations matrix
// of 50 codes over 1,000 texts: a corpus of its own (corpus-1000-c50, the same texts and
// segments coded with a tree of 50 codes), every code below the top node counted against every
// other, as the window and `morla-cli matrix` count it. Every benchmark reports the process's
// peak resident memory so far; bench/run-cli-bench.sh measures each command's own peak as a
// whole process.
//
// The projects are generated once into $MORLA_CORPUS_DIR (default: the system's temporary
// folder), in corpus-<N>, and reused while their "complete" mark is there.
//
// Build and run: cmake --preset bench && cmake --build build-bench --target bench_project &&
// build-bench/bench/bench_project
#include "benchmain.h"
#include "corpus.h"

#include "core/analysis/analysisrun.h"
#include "core/analysis/coderelations.h"
#include "core/analysis/codetable.h"
#include "core/analysis/coincidence.h"
#include "core/analysis/exportbuilder.h"
#include "core/analysis/spsssyntax.h"
#include "core/catalog/catalogreindex.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectopener.h"
#include "core/project/projectsession.h"
#include "core/retrieval/retrievalreport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

double peakResidentMiB()
{
    struct rusage u
    {
    };
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // KiB on Linux
}

// The generated project for n texts, made on first use (or found from an earlier run).
const Corpus &corpusOf(int n, int codes = 0)
{
    static std::map<std::pair<int, int>, Corpus> made;
    if (auto it = made.find({n, codes}); it != made.end())
        return it->second;
    const QString base = qEnvironmentVariableIsEmpty("MORLA_CORPUS_DIR")
                             ? QDir::tempPath()
                             : qEnvironmentVariable("MORLA_CORPUS_DIR");
    const QString parent = QDir(base).filePath(codes > 0 ? u"corpus-%1-c%2"_s.arg(n).arg(codes)
                                                         : u"corpus-%1"_s.arg(n));
    const QString mark = QDir(parent).filePath(u"complete"_s);
    Corpus c;
    CorpusSpec spec;
    spec.texts = n;
    if (codes > 0)
        spec.codes = codes;
    QFile markFile(mark);
    if (markFile.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> ids = markFile.readAll().trimmed().split(' ');
        if (ids.size() == 5) {
            for (int i = 0; i < 3; ++i)
                c.chain[i] = ids.at(i).toInt();
            c.coincidence[0] = ids.at(3).toInt();
            c.coincidence[1] = ids.at(4).toInt();
            c.projectFolder = QDir(parent).filePath(u"Corpus.mpf"_s);
            c.textFolder = QDir(parent).filePath(u"texts"_s);
            return made[{n, codes}] = c;
        }
    }
    QDir(parent).removeRecursively();
    QDir().mkpath(parent);
    QString error;
    if (!writeCorpus(parent, spec, &c, &error))
        qFatal("cannot generate the corpus of %d texts: %s", n, qPrintable(error));
    if (markFile.open(QIODevice::WriteOnly))
        markFile.write(QByteArray::number(c.chain[0]) + ' ' + QByteArray::number(c.chain[1]) + ' ' +
                       QByteArray::number(c.chain[2]) + ' ' + QByteArray::number(c.coincidence[0]) +
                       ' ' + QByteArray::number(c.coincidence[1]) + '\n');
    return made[{n, codes}] = c;
}

// Opens the project as morla-cli does; false (and the benchmark skipped) when it cannot.
bool open(benchmark::State &state, const Corpus &c, ProjectSession &session)
{
    const ProjectOpenReport r = ProjectOpener::read(c.projectFolder, session.tree);
    if (!r.ok) {
        state.SkipWithError(qPrintable(r.message));
        return false;
    }
    session.setProject(r.paths);
    return true;
}

void finish(benchmark::State &state)
{
    state.counters["texts"] = double(state.range(0));
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

void BM_OpenProject(benchmark::State &state)
{
    const Corpus &c = corpusOf(int(state.range(0)));
    for (auto _ : state) {
        ProjectSession session;
        if (!open(state, c, session))
            return;
        benchmark::DoNotOptimize(session.tree.filesNode());
    }
    finish(state);
}

void BM_Reindex(benchmark::State &state)
{
    const Corpus &c = corpusOf(int(state.range(0)));
    ProjectSession session;
    if (!open(state, c, session))
        return;
    for (auto _ : state) {
        const ReindexResult r = reindexCatalogs(session, nullptr);
        if (!r.ok()) {
            state.SkipWithError("reindexing failed");
            return;
        }
    }
    finish(state);
}

void BM_Retrieval(benchmark::State &state)
{
    const Corpus &c = corpusOf(int(state.range(0)));
    ProjectSession session;
    if (!open(state, c, session))
        return;
    int files = 0;
    const RetrievalQuery query = corpusQuery(session.tree, c);
    for (auto _ : state) {
        const RetrievalReport r = runRetrieval(session, query, nullptr);
        if (!r.document) {
            state.SkipWithError("the retrieval stopped");
            return;
        }
        files = r.filesRetrieved;
    }
    state.counters["files"] = files;
    finish(state);
}

void BM_TableOutput(benchmark::State &state)
{
    const Corpus &c = corpusOf(int(state.range(0)));
    ProjectSession session;
    if (!open(state, c, session))
        return;
    qsizetype lines = 0;
    for (auto _ : state) {
        AnalysisRun run(session);
        const CodeTableResult r =
            codeTableLines(run, session.tree.filesNode(), QDateTime::currentDateTime());
        if (!r.refusal.isEmpty() || !r.error.isEmpty()) {
            state.SkipWithError(qPrintable(r.refusal + r.error));
            return;
        }
        lines = r.lines.size();
    }
    state.counters["lines"] = double(lines);
    finish(state);
}

void BM_SpssExport(benchmark::State &state)
{
    const Corpus &c = corpusOf(int(state.range(0)));
    ProjectSession session;
    if (!open(state, c, session))
        return;
    const QString path = QDir(c.projectFolder).filePath(u"../export.sps"_s);
    for (auto _ : state) {
        AnalysisRun run(session);
        const ExportBuild b = buildExportData(run, session.tree.filesNode(), false);
        if (!b.refusal.isEmpty() || !b.error.isEmpty()) {
            state.SkipWithError(qPrintable(b.refusal + b.error));
            return;
        }
        QString error;
        if (!writeExportFile(path, spssSyntaxText(b.data, path, QDateTime::currentDateTime()),
                             &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    finish(state);
}

void BM_Coincidence(benchmark::State &state)
{
    const Corpus &c = corpusOf(int(state.range(0)));
    ProjectSession session;
    if (!open(state, c, session))
        return;
    for (auto _ : state) {
        AnalysisRun run(session);
        const CoincidenceResult r =
            coincidenceLines(run, session.tree.findNodeById(c.coincidence[0]),
                             session.tree.findNodeById(c.coincidence[1]), false);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
        benchmark::DoNotOptimize(r.lines.size());
    }
    finish(state);
}

// The matrix of every code below the top node against every other, 50 codes, over 1,000 texts.
void BM_CodeRelations(benchmark::State &state)
{
    const Corpus &c = corpusOf(int(state.range(0)), 50);
    ProjectSession session;
    if (!open(state, c, session))
        return;
    int codes = 0;
    for (auto _ : state) {
        AnalysisRun run(session);
        const CodeRelations r = codeRelations(run, session.tree.topNode());
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
        codes = r.size();
        benchmark::DoNotOptimize(r.cells.data());
    }
    state.counters["codes"] = codes;
    finish(state);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_OpenProject)->Apply(sizes);
BENCHMARK(BM_Reindex)->Apply(sizes);
BENCHMARK(BM_Retrieval)->Apply(sizes);
BENCHMARK(BM_TableOutput)->Apply(sizes);
BENCHMARK(BM_SpssExport)->Apply(sizes);
BENCHMARK(BM_Coincidence)->Apply(sizes);
BENCHMARK(BM_CodeRelations)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}

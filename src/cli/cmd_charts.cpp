// Subcommands of the charts: the code relations matrix and the code frequencies by a variable.
// Each counts as the window does and prints the figures as CSV, or writes them to a CSV file
// and the picture to an SVG file. Only the picture needs Qt's GUI classes (fonts): with --svg
// the run goes to the text module, which is built with the pictures' code.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/analysis/analysisrun.h"
#include "core/analysis/codefrequencies.h"
#include "core/analysis/coderelations.h"
#include "core/analysis/figuretable.h"

#ifndef MORLA_CLI_FRONT
#include "core/charts/chartfiles.h"
#include "core/charts/frequencychartpicture.h"
#include "core/charts/relationmatrixpicture.h"
#endif

#include <QFileInfo>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Writes a picture to a path; false with *error on failure.
using PictureWriter = std::function<bool(const QString &path, QString *error)>;

// What a chart subcommand was asked for besides its arguments.
struct Outputs
{
    QString measure;
    QString csv;
    QString svg;
};

bool takeOutputs(QStringList &args, Outputs &o, cli::Io &io)
{
    return cli::takeValue(args, u"--measure"_s, &o.measure, io) &&
           cli::takeValue(args, u"--csv"_s, &o.csv, io) &&
           cli::takeValue(args, u"--svg"_s, &o.svg, io) && !cli::unknownOption(args, io);
}

// The figures to the CSV file, or to stdout when no file is asked for; the picture to the SVG
// file. Each file is written whole or not at all.
int writeOutputs(cli::Session &a, const FigureTable &table, const Outputs &o,
                 const PictureWriter &writePicture)
{
    if (o.csv.isEmpty() && o.svg.isEmpty()) {
        a.io().out << csvText(table, u"\n"_s);
        return 0;
    }
    QString error;
    if (!o.csv.isEmpty() && !writeCsvFile(QFileInfo(o.csv).absoluteFilePath(), table, &error))
        return a.fail(error);
    if (!o.svg.isEmpty()) {
        if (!writePicture)
            return a.fail(u"this program cannot write pictures; its text module can"_s);
        if (!writePicture(QFileInfo(o.svg).absoluteFilePath(), &error))
            return a.fail(error);
    }
    return 0;
}

int runMatrix(const QStringList &arguments, cli::Io &io)
{
    QStringList args = arguments;
    Outputs o{u"segments"_s, {}, {}};
    if (!takeOutputs(args, o, io))
        return 1;
    if (args.size() != 2)
        return cli::fail(io, u"usage: morla-cli matrix PROJECT-FOLDER NODE-ID [--measure "
                             u"segments|characters|cc] [--csv FILE.csv] [--svg FILE.svg]"_s);
    RelationMeasure measure = RelationMeasure::Segments;
    if (!parseRelationMeasure(o.measure, &measure))
        return cli::fail(io, u"--measure is one of segments, characters and cc, not \""_s +
                                 o.measure + u'"');
    cli::Session a(io);
    if (!a.openForAnalysis(args.at(0)))
        return 1;
    Node *n = a.node(args.at(1));
    if (!n)
        return 1;
    AnalysisRun run = a.analysisRun();
    const CodeRelations r = codeRelations(run, n);
    if (!r.ok())
        return a.finishAnalysis(a.fail(cli::oneLine(r.error, r.caption)));
    PictureWriter picture;
#ifndef MORLA_CLI_FRONT
    picture = [&](const QString &path, QString *error) {
        return writeSvgFile(path, RelationMatrixPicture(r, measure, ChartStyle::paper()), error);
    };
#endif
    return a.finishAnalysis(writeOutputs(a, relationTable(r, measure), o, picture));
}

int runFrequencies(const QStringList &arguments, cli::Io &io)
{
    QStringList args = arguments;
    Outputs o{u"segments"_s, {}, {}};
    const bool percent = cli::takeOption(args, u"--percent"_s);
    if (!takeOutputs(args, o, io))
        return 1;
    if (args.size() != 3)
        return cli::fail(io, u"usage: morla-cli frequencies PROJECT-FOLDER NODE-ID VARIABLE "
                             u"[--measure segments|characters|texts] [--percent] [--csv FILE.csv] "
                             u"[--svg FILE.svg]"_s);
    FrequencyMeasure measure = FrequencyMeasure::Segments;
    if (!parseFrequencyMeasure(o.measure, &measure))
        return cli::fail(io, u"--measure is one of segments, characters and texts, not \""_s +
                                 o.measure + u'"');
    cli::Session a(io);
    if (!a.openForAnalysis(args.at(0)))
        return 1;
    Node *n = a.node(args.at(1));
    if (!n)
        return 1;
    AnalysisRun run = a.analysisRun();
    const CodeFrequencies f = codeFrequencies(run, n, args.at(2));
    if (!f.ok())
        return a.finishAnalysis(a.fail(cli::oneLine(f.error, f.caption)));
    PictureWriter picture;
#ifndef MORLA_CLI_FRONT
    picture = [&](const QString &path, QString *error) {
        return writeSvgFile(path, FrequencyChartPicture(f, measure, percent, ChartStyle::paper()),
                            error);
    };
#endif
    return a.finishAnalysis(writeOutputs(a, frequencyTable(f, measure, percent), o, picture));
}

} // namespace

MORLA_CLI_TEXT_OPTION_COMMAND(
    "matrix", "PROJECT-FOLDER NODE-ID [--measure segments|characters|cc] [--csv F] [--svg F]",
    "print the code relations matrix of the codes below a node as CSV (--csv: write it to F; "
    "--svg: draw it into F): per pair, the blocks of the retrieval \"row overlap column\", their "
    "characters, or the coincidence coefficient",
    2, 8, runMatrix, "--svg")
MORLA_CLI_TEXT_OPTION_COMMAND(
    "frequencies",
    "PROJECT-FOLDER NODE-ID VARIABLE [--measure segments|characters|texts] [--percent] [--csv F] "
    "[--svg F]",
    "print the code frequencies of the codes below a node per value of a variable of the text "
    "files as CSV (--csv: write it to F; --svg: draw them as grouped bars into F; --percent: per "
    "cent of each value's column)",
    3, 10, runFrequencies, "--svg")

// Subcommands of the analysis menus: the code table ("Table output"), the SPSS and STATA
// exports and the coincidence coefficient. Each opens the project, brings the catalogs in line
// when the tree left them behind, counts as the menu command does and prints the report or
// writes the export.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/analysis/analysisrun.h"
#include "core/analysis/codetable.h"
#include "core/analysis/coincidence.h"
#include "core/analysis/exportbuilder.h"
#include "core/analysis/spsssyntax.h"
#include "core/analysis/statadofile.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectsession.h"

#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Returns 0 so that callers can pass its result straight on as the exit status.
int printLines(const QStringList &lines, cli::Io &io)
{
    for (const QString &l : lines)
        io.out << l << u'\n';
    io.out.flush();
    return 0;
}

int runTableOutput(const QStringList &args, cli::Io &io)
{
    // Options are refused before the project is opened. The registration fixes the argument count
    // at two, so at(0) and at(1) exist.
    if (cli::unknownOption(args, io))
        return 1;
    cli::Session a(io);
    if (!a.openForAnalysis(args.at(0)))
        return 1;
    // A null node returns 1 directly, without going through finishAnalysis.
    Node *n = a.node(args.at(1));
    if (!n)
        return 1;
    AnalysisRun run = a.analysisRun();
    const CodeTableResult r = codeTableLines(run, n, QDateTime::currentDateTime());
    // A refusal is shown as it is, while an error is folded with its caption onto one line.
    if (!r.refusal.isEmpty())
        return a.finishAnalysis(a.fail(r.refusal));
    if (!r.error.isEmpty())
        return a.finishAnalysis(a.fail(cli::oneLine(r.error, r.caption)));
    // Success and failure after the node was found both pass their status through finishAnalysis.
    return a.finishAnalysis(printLines(r.lines, io));
}

enum class Format { Spss, Stata };

// args is taken by value so that takeOption can remove --accumulated from this copy.
int runExport(QStringList args, cli::Io &io, Format format)
{
    // Only the SPSS form takes --accumulated out of args; for STATA it is left in place.
    const bool accumulated = format == Format::Spss && cli::takeOption(args, u"--accumulated"_s);
    if (cli::unknownOption(args, io))
        return 1;
    // The count is checked again after the flag is removed, because the registration allows four
    // arguments for spss.
    if (args.size() != 3)
        return cli::fail(io, format == Format::Spss
                                 ? u"usage: morla-cli spss PROJECT-FOLDER NODE-ID FILE.sps "
                                   u"[--accumulated]"_s
                                 : u"usage: morla-cli stata PROJECT-FOLDER NODE-ID FILE.do"_s);
    cli::Session a(io);
    if (!a.openForAnalysis(args.at(0)))
        return 1;
    Node *n = a.node(args.at(1));
    if (!n)
        return 1;
    // The path is made absolute once, so the file written and the path the export text names are
    // the same.
    const QString path = QFileInfo(args.at(2)).absoluteFilePath();
    AnalysisRun run = a.analysisRun();
    // The files form has no accumulated variant: both give the same file.
    const ExportBuild b = buildExportData(run, n, accumulated);
    if (!b.refusal.isEmpty())
        return a.finishAnalysis(a.fail(b.refusal));
    if (!b.error.isEmpty())
        return a.finishAnalysis(a.fail(b.error));
    // One timestamp is taken for the export's text.
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = format == Format::Spss ? spssSyntaxText(b.data, path, now)
                                                : stataDoFileText(b.data, path, now);
    QString error;
    if (!writeExportFile(path, text, &error))
        return a.finishAnalysis(a.fail(error));
    // The confirmation is printed only after the file has been written.
    io.out << (format == Format::Spss ? u"Now generated SPSS syntax file named "_s
                                      : u"Now generated STATA do-file named "_s)
           << path << Qt::endl;
    return a.finishAnalysis(0);
}

int runSpss(const QStringList &args, cli::Io &io)
{
    return runExport(args, io, Format::Spss);
}

int runStata(const QStringList &args, cli::Io &io)
{
    return runExport(args, io, Format::Stata);
}

int runCoincidence(const QStringList &arguments, cli::Io &io)
{
    QStringList args = arguments;
    // --shares may stand anywhere; it is removed before the count of three is checked.
    const bool shares = cli::takeOption(args, u"--shares"_s);
    if (cli::unknownOption(args, io))
        return 1;
    if (args.size() != 3)
        return cli::fail(
            io, u"usage: morla-cli coincidence PROJECT-FOLDER NODE-ID NODE-ID [--shares]"_s);
    cli::Session a(io);
    if (!a.openForAnalysis(args.at(0)))
        return 1;
    // The second node is looked up only when the first was found, because of the short-circuit ||.
    // Either one missing returns 1.
    const Node *nodes[2] = {a.node(args.at(1)), nullptr};
    if (!nodes[0] || !(nodes[1] = a.node(args.at(2))))
        return 1;
    for (const Node *n : nodes) {
        // A text file's node is no code: the pick passes over it.
        if (n->parent() && n->parent()->data.id == filesNodeId)
            return cli::fail(io, u"node "_s + QString::number(n->data.id) +
                                     u" is a text file's node, which takes no codings"_s);
    }
    AnalysisRun run = a.analysisRun();
    const CoincidenceResult r = coincidenceLines(run, nodes[0], nodes[1], shares);
    if (!r.ok())
        return cli::fail(io, cli::oneLine(r.error, r.caption));
    // An empty result without an error is read as a project with no files node.
    if (r.lines.isEmpty())
        return cli::fail(io, u"the project has no files node: there is nothing to count"_s);
    return printLines(r.lines, io);
}

} // namespace

// table-output takes exactly two arguments. spss and coincidence allow a fourth for their optional
// flag, which each subcommand takes out before counting again.
MORLA_CLI_COMMAND("table-output", "PROJECT-FOLDER NODE-ID",
                  "print the code table of a values node as \"Table output\" appends it to the "
                  "editor",
                  2, 2, runTableOutput)
MORLA_CLI_COMMAND("spss", "PROJECT-FOLDER NODE-ID FILE.sps [--accumulated]",
                  "write the SPSS syntax file of a values node (--accumulated: one record per "
                  "value, summed over the text files)",
                  3, 4, runSpss)
MORLA_CLI_COMMAND("stata", "PROJECT-FOLDER NODE-ID FILE.do",
                  "write the STATA do-file of a values node", 3, 3, runStata)
MORLA_CLI_COMMAND("coincidence", "PROJECT-FOLDER NODE-ID NODE-ID [--shares]",
                  "print the coincidence coefficient report of two nodes (--shares: also the "
                  "part of each node's coded text that the other covers)",
                  3, 4, runCoincidence)

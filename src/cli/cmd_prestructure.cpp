// The subcommand that codes a whole text from the layout it was typed in.
#include "cli/cli.h"
#include "core/catalog/variabletablecounter.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/prestructured/prestructuredcoding.h"
#include "core/project/projectlifecycle.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

void note(cli::Io &io, const QString &message)
{
    io.err << u"morla-cli: "_s << cli::oneLine(message) << u'\n';
    io.err.flush();
}

// The text-file node named by the argument: the path as the project holds it, or a file name
// relative to here.
Node *textFileNode(const NodeTree &tree, const QString &arg)
{
    const Node *files = tree.filesNode();
    if (!files)
        return nullptr;
    if (Node *n = findChildByName(files, arg))
        return n;
    return findChildByName(files, QDir::cleanPath(QFileInfo(arg).absoluteFilePath()));
}

int runPrestructure(const QStringList &args, cli::Io &io)
{
    NodeTree tree;
    ProjectPaths paths;
    QStringList warnings;
    const ProjectResult loaded = loadProjectNow(args.at(0), tree, &paths, &warnings);
    if (!loaded.ok)
        return cli::fail(io, cli::oneLine(loaded.message, loaded.caption));
    for (const QString &w : std::as_const(warnings))
        note(io, w);
    Node *file = textFileNode(tree, args.at(1));
    if (!file)
        return cli::fail(io, u"Error: not a text file of the project: "_s + args.at(1));
    if (!QFileInfo::exists(file->name()))
        return cli::fail(io, u"File "_s + file->name() + u" disappeared"_s);

    VariableTableCounter counter(paths.folder);
    CatalogContext context;
    context.tree = &tree;
    context.projectFolder = paths.folder;
    context.counter = &counter;
    const PrestructuredCoding::Run run = PrestructuredCoding::run(context, file, [&] {
        const NodeFileResult written = writeNodeFile(tree, paths.nodeFile());
        if (!written.ok)
            note(io, cli::oneLine(written.message, written.caption));
        return written.ok;
    });
    for (const QString &w : run.warnings)
        note(io, w);
    for (const QString &p : run.result.problems)
        note(io, p);
    if (run.outcome != PrestructuredCoding::Outcome::Coded)
        return cli::fail(io, cli::oneLine(run.message, run.caption));

    for (const QString &line : run.result.codeLines)
        io.out << line << u'\n';
    io.out << PrestructuredCoding::foundText(run.result.foundCount).trimmed() << u'\n';
    io.out.flush();
    return 0;
}

} // namespace

MORLA_CLI_COMMAND("prestructure", "PROJECT-FOLDER TEXT-FILE",
                  "code a text from the codes it was typed with, under the node \"#Subject\"; "
                  "prints the codes found (\"* \" before a new node) and the number of segments",
                  2, 2, runPrestructure)

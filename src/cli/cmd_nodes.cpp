// Subcommands on a project's node tree.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/nodes/treeprinter.h"

#include "core/project/projectpaths.h"
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

int runTree(const QStringList &args, cli::Io &io)
{
    const QString nodeFile = ProjectPaths::forFolder(args.at(0)).nodeFile();
    NodeTree tree;
    const NodeFileResult r = readNodeFile(tree, nodeFile);
    // A partly readable file still prints what was read, then says what was wrong: where the
    // reading stopped, or what it read not as the program writes it (a line cut short, say).
    io.out << nodeFileText(tree.topNode());
    io.out.flush();
    for (const QString &w : r.warnings)
        cli::fail(io, cli::oneLine(w));
    if (!r.ok)
        return cli::fail(io, cli::oneLine(r.message));
    return r.warnings.isEmpty() ? 0 : 1;
}

// The tree as the window shows it: the project is opened, so what opening brings back (the
// node of a code whose line the node file lost) is printed and said, and nothing is written.
int runPrintTree(const QStringList &args, cli::Io &io)
{
    cli::Session project(io);
    if (!project.open(args.at(0), cli::Session::Access::Read))
        return 1;
    const Node *start = args.size() > 1 ? project.node(args.at(1)) : project.tree().topNode();
    if (!start)
        return 1;
    for (const QString &line : printedTreeLines(start, QDateTime::currentDateTime()))
        io.out << line << u'\n';
    return 0;
}

} // namespace

MORLA_CLI_COMMAND("print-tree", "PROJECT-FOLDER [NODE-ID]",
                  "print the node tree (or the part below NODE-ID) as the editor shows it", 1, 2,
                  runPrintTree)
MORLA_CLI_COMMAND("tree", "PROJECT-FOLDER",
                  "print the project's node file as the program writes it, one line per node", 1, 1,
                  runTree)

// Subcommands on a project's node tree.
#include "cli/cli.h"
#include "nodes/nodefile.h"
#include "nodes/nodetree.h"
#include "project/projectpaths.h"

using namespace Qt::StringLiterals;

namespace {

int runTree(const QStringList &args, cli::Io &io)
{
    const QString nodeFile = ProjectPaths::forFolder(args.at(0)).nodeFile();
    NodeTree tree;
    const NodeFileResult r = readNodeFile(tree, nodeFile);
    // A partly readable file still prints what was read, then reports where it stopped.
    io.out << nodeFileText(tree.topNode());
    io.out.flush();
    if (!r.ok)
        return cli::fail(io, QString(r.message).replace(u"\n\n"_s, u": "_s));
    return 0;
}

} // namespace

MORLA_CLI_COMMAND("tree", "PROJECT-FOLDER",
                  "print the project's node file as the program writes it, one line per node",
                  1, 1, runTree)

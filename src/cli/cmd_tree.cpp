// Subcommands that edit a project's node tree as the node edit menu does: each opens the
// project, makes one change, writes the node file and, where a change leaves the catalogs
// behind the tree (moves, sorts, deletions for good), brings them in line at once, since a
// pending reindex cannot outlive the run. "reindex" does that last step alone.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/catalog/catalogreindex.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/nodes/treeeditor.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectsession.h"

#include <QCollator>

using namespace Qt::StringLiterals;

namespace {

// The options among args (those beginning with "--"), taken out of args. An option that is
// not among allowed is refused.
bool takeOptions(QStringList &args, const QStringList &allowed, QStringList *options, cli::Io &io)
{
    for (qsizetype i = args.size() - 1; i >= 1; --i) {
        if (!args.at(i).startsWith(u"--"_s))
            continue;
        if (!allowed.contains(args.at(i))) {
            cli::fail(io, u"unknown option "_s + args.at(i));
            return false;
        }
        options->append(args.takeAt(i));
    }
    return true;
}

// A project opened for one edit of its tree, with the tree editor over it.
class TreeSession
{
public:
    explicit TreeSession(cli::Io &io) : session(io) {}

    bool open(const QString &folder, cli::Io &)
    {
        if (!session.open(folder))
            return false;
        m_editor = std::make_unique<TreeEditor>(session.state);
        return true;
    }

    // Opens the project and finds the node an argument names; null (said why) when either fails.
    Node *openAt(const QString &folder, const QString &nodeArg, cli::Io &io)
    {
        return open(folder, io) ? session.node(nodeArg) : nullptr;
    }
    Node *node(const QString &arg, cli::Io &) { return session.node(arg); }

    TreeEditor &editor() { return *m_editor; }

    // Writes the node file when the tree changed, warns of table files a deletion could not
    // remove, and reindexes the catalogs when the edit left them behind the tree (or reindex
    // says so). The exit status: 1 when the node file or a catalog could not be written.
    int finish(cli::Io &io, bool reindex = false)
    {
        if (const int status = session.writeNodeFileIfChanged())
            return status;
        for (const QString &p : m_editor->takeDeletionProblems())
            session.warn(p);
        if (!reindex && !state.reindexPending)
            return 0;
        const ReindexResult r = reindexCatalogs(state, nullptr);
        for (const QString &m : r.messages) {
            if (r.failures.contains(m))
                cli::fail(io, cli::oneLine(m));
            else
                io.err << u"morla-cli: warning: "_s << cli::oneLine(m) << Qt::endl;
        }
        if (r.ok())
            return 0;
        // Each catalog is written whole or not at all: say which were.
        return cli::fail(io, u"Reindexing brought %1 of %2 catalogs in line; %3 were left as they "
                             u"were."_s.arg(r.catalogs)
                                 .arg(r.total)
                                 .arg(r.failures.size()));
    }

    cli::Session session;
    ProjectSession &state = session.state;

private:
    std::unique_ptr<TreeEditor> m_editor;
};

QString describe(const Node *n)
{
    return u"node "_s + QString::number(n->data.id) + u" \""_s + n->name() + u'"';
}

int runAddNode(const QStringList &arguments, cli::Io &io)
{
    QStringList args = arguments;
    QStringList options;
    if (!takeOptions(args, {u"--side"_s}, &options, io))
        return 1;
    if (args.size() != 3)
        return cli::fail(io, u"usage: morla-cli add-node PROJECT-FOLDER NODE-ID NAME [--side]"_s);
    if (const QString problem = TreeEditor::nameProblem(args.at(2)); !problem.isEmpty())
        return cli::fail(io, problem);
    TreeSession t(io);
    Node *s = t.openAt(args.at(0), args.at(1), io);
    if (!s)
        return 1;
    const auto place =
        options.contains(u"--side"_s) ? TreeEditor::Place::Side : TreeEditor::Place::Sub;
    const QString name = TreeEditor::typedName(args.at(2));
    if (const QString refusal = t.editor().addNameRefusal(s, place, name); !refusal.isEmpty())
        return cli::fail(io, refusal);
    // The new node takes the colour of the node it was added from.
    Node *n = t.editor().addNode(s, place, name, s->data.color);
    const int status = t.finish(io);
    if (status == 0)
        io.out << n->data.id << Qt::endl;
    return status;
}

int runRename(const QStringList &args, cli::Io &io)
{
    if (const QString problem = TreeEditor::nameProblem(args.at(2)); !problem.isEmpty())
        return cli::fail(io, problem);
    TreeSession t(io);
    Node *s = t.openAt(args.at(0), args.at(1), io);
    if (!s)
        return 1;
    const QString name = TreeEditor::typedName(args.at(2));
    if (const QString refusal = t.editor().renameRefusal(s, name); !refusal.isEmpty())
        return cli::fail(io, refusal);
    t.editor().rename(s, name);
    return t.finish(io);
}

int runState(const QStringList &args, cli::Io &io, bool passive)
{
    TreeSession t(io);
    Node *s = t.openAt(args.at(0), args.at(1), io);
    if (!s)
        return 1;
    passive ? t.editor().pacify(s) : t.editor().activate(s);
    return t.finish(io);
}

int runPacify(const QStringList &args, cli::Io &io)
{
    return runState(args, io, true);
}

int runActivate(const QStringList &args, cli::Io &io)
{
    return runState(args, io, false);
}

int runMove(const QStringList &arguments, cli::Io &io)
{
    QStringList args = arguments;
    QStringList options;
    if (!takeOptions(args, {u"--before"_s, u"--into"_s}, &options, io))
        return 1;
    if (args.size() != 3 || options.size() != 1) {
        return cli::fail(
            io, u"usage: morla-cli move PROJECT-FOLDER NODE-ID TARGET-ID --before|--into"_s);
    }
    TreeSession t(io);
    Node *dragged = t.openAt(args.at(0), args.at(1), io);
    if (!dragged)
        return 1;
    Node *target = t.node(args.at(2), io);
    if (!target)
        return 1;
    const auto place = options.first() == u"--into"_s ? TreeEditor::DropPlace::Into
                                                      : TreeEditor::DropPlace::Before;
    if (const QString refusal = t.editor().dropRefusal(dragged, target); !refusal.isEmpty())
        return cli::fail(io, refusal);
    if (TreeEditor::isOwnSubtree(dragged, target, place)) {
        return cli::fail(io,
                         describe(dragged) + u" cannot move "_s +
                             (dragged == target ? u"onto itself"_s : u"into its own subtree"_s));
    }
    t.editor().dropNode(dragged, target, place);
    return t.finish(io);
}

int runSort(const QStringList &args, cli::Io &io)
{
    TreeSession t(io);
    Node *s = t.openAt(args.at(0), args.at(1), io);
    if (!s)
        return 1;
    if (const QString refusal = t.editor().sortRefusal(s); !refusal.isEmpty())
        return cli::fail(io, refusal);
    t.editor().sortSubTree(s, TreeEditor::sortCollator());
    return t.finish(io, true);
}

int runDelete(const QStringList &arguments, cli::Io &io)
{
    QStringList args = arguments;
    QStringList options;
    if (!takeOptions(args, {u"--lower"_s}, &options, io))
        return 1;
    if (args.size() != 2)
        return cli::fail(io, u"usage: morla-cli delete PROJECT-FOLDER NODE-ID [--lower]"_s);
    const bool lower = options.contains(u"--lower"_s);
    TreeSession t(io);
    Node *s = t.openAt(args.at(0), args.at(1), io);
    if (!s)
        return 1;
    if (const QString refusal = t.editor().deleteRefusal(s, lower); !refusal.isEmpty())
        return cli::fail(io, refusal);
    const QString what = lower ? u"the nodes below "_s + describe(s) : describe(s);
    if (t.editor().deleteStep(s, lower) == TreeEditor::DeleteStep::Purge) {
        int count = 0;
        s->forEach([&count](const Node *) { ++count; });
        if (lower)
            --count;
        t.editor().purge(s, lower);
        io.out << u"deleted "_s << count << (count == 1 ? u" node"_s : u" nodes"_s) << Qt::endl;
    } else {
        t.editor().moveToTrash(s, lower);
        io.out << u"moved into the Trash: "_s << what << Qt::endl;
    }
    return t.finish(io);
}

int runReindex(const QStringList &args, cli::Io &io)
{
    TreeSession t(io);
    if (!t.open(args.at(0), io))
        return 1;
    return t.finish(io, true);
}

} // namespace

MORLA_CLI_COMMAND("add-node", "PROJECT-FOLDER NODE-ID NAME [--side]",
                  "add a node as the last sub node of NODE-ID (--side: as its side node); "
                  "prints the new node's identifier",
                  3, 4, runAddNode)
MORLA_CLI_COMMAND("rename", "PROJECT-FOLDER NODE-ID NAME", "give a node a new name", 3, 3,
                  runRename)
MORLA_CLI_COMMAND("pacify", "PROJECT-FOLDER NODE-ID",
                  "make a node passive: retrieval and analysis leave it out", 2, 2, runPacify)
MORLA_CLI_COMMAND("activate", "PROJECT-FOLDER NODE-ID", "make a passive node active again", 2, 2,
                  runActivate)
MORLA_CLI_COMMAND("move", "PROJECT-FOLDER NODE-ID TARGET-ID --before|--into",
                  "move a node before TARGET-ID or in as its last sub node, as a drop in the "
                  "tree does",
                  4, 4, runMove)
MORLA_CLI_COMMAND("sort", "PROJECT-FOLDER NODE-ID",
                  "sort a node's sub nodes by name (case-sensitive, in the user's locale)", 2, 2,
                  runSort)
MORLA_CLI_COMMAND("delete", "PROJECT-FOLDER NODE-ID [--lower]",
                  "move a node (--lower: its sub nodes) into the Trash, or delete it for good "
                  "when it is in the Trash already",
                  2, 3, runDelete)
MORLA_CLI_COMMAND("reindex", "PROJECT-FOLDER",
                  "bring every catalog in line with the node tree: codings of deleted nodes go, "
                  "the rest follow the tree's order, and every coding count is counted anew",
                  1, 1, runReindex)

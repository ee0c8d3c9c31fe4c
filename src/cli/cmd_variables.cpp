// Subcommands that work on the variable tables as the variable window and Tools > "Values" do:
// give a node a table or take it away, add and remove variables, and store a value in a cell.
// Each refusal is the window's own message, on stderr with exit status 1, and changes nothing.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectlifecycle.h"
#include "core/variables/valuetables.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A project opened for one change of its variable tables.
class TableSession
{
public:
    explicit TableSession(cli::Io &io) : m_session(io) {}

    bool open(const QString &folder, cli::Io &) { return m_session.open(folder); }
    Node *node(const QString &arg, cli::Io &) const { return m_session.node(arg); }
    // Opens the project and finds the node an argument names; null (said why) when either fails.
    Node *openAt(const QString &folder, const QString &nodeArg, cli::Io &)
    {
        return m_session.openAt(folder, nodeArg);
    }

    // The node's table brought in line with its children, as the window's commands do before
    // they show it; null (after saying why) when the window would show nothing.
    VariableTable *shownTable(Node *node, cli::Io &io)
    {
        if (!variableTable(node)) {
            const bool values = node->state() > 0 && (node->state() & nsValues);
            cli::fail(io, u"The node \""_s + node->name() + u"\" ("_s +
                              QString::number(node->data.id) +
                              (values ? u") is a values node, but its variable table could not be "
                                        u"opened."_s
                                      : u") has no variable table."_s));
            return nullptr;
        }
        const SyncResult r = syncVariableTable(tree, node, paths().folder);
        if (!r.ok()) {
            if (!r.showable) {
                cli::fail(io, cli::oneLine(r.error));
                return nullptr;
            }
            io.err << u"morla-cli: warning: "_s << cli::oneLine(r.error) << Qt::endl;
        }
        if (r.dropped) {
            finish(io);
            cli::fail(io, u"The node \""_s + node->name() +
                              u"\" has no sub nodes left: its variable table has been deleted "
                              u"and it is no longer a values node."_s);
            return nullptr;
        }
        if (!r.showable) {
            cli::fail(io, u"The variable table of node "_s + QString::number(node->data.id) +
                              u" has no rows to show."_s);
            return nullptr;
        }
        return variableTable(node);
    }

    // Writes the node file when the tree changed.
    int finish(cli::Io &) { return m_session.writeNodeFileIfChanged(); }

private:
    mutable cli::Session m_session;

public:
    NodeTree &tree = m_session.state.tree;
    ProjectPaths paths() const { return m_session.paths(); }
};

// Gives a node a variable table or takes it away (Tools > "Values" > "Create" and "Remove"):
// the window's refusal first, then the change of the table files, then the node file.
int changeValueTable(const QStringList &args, cli::Io &io,
                     QString (*refusal)(const NodeTree &, const Node *),
                     bool (*change)(NodeTree &, Node *, const QString &, QString *))
{
    TableSession t(io);
    Node *n = t.openAt(args.at(0), args.at(1), io);
    if (!n)
        return 1;
    if (const QString why = refusal(t.tree, n); !why.isEmpty())
        return cli::fail(io, why);
    QString error;
    if (!change(t.tree, n, t.paths().folder, &error))
        return cli::fail(io, cli::oneLine(error));
    return t.finish(io);
}

int runValuesCreate(const QStringList &args, cli::Io &io)
{
    return changeValueTable(args, io, createValueTableRefusal, createValueTable);
}

int runValuesRemove(const QStringList &args, cli::Io &io)
{
    return changeValueTable(args, io, removeValueTableRefusal, removeValueTable);
}

// One change of a node's variable table as the variable window makes it: the table is brought
// in line with the node's sub nodes first, as showing it does; change makes the change, or
// says why not in *error. The node file is written whatever came of it, since bringing the
// table in line may have changed the tree.
using TableChange = std::function<bool(TableSession &, Node *, VariableTable &, QString *)>;
int changeShownTable(const QStringList &args, cli::Io &io, const TableChange &change)
{
    TableSession t(io);
    Node *n = t.openAt(args.at(0), args.at(1), io);
    if (!n)
        return 1;
    VariableTable *table = t.shownTable(n, io);
    if (!table)
        return 1;
    QString error;
    const bool ok = change(t, n, *table, &error);
    const int written = t.finish(io);
    if (!ok)
        return cli::fail(io, cli::oneLine(error));
    return written;
}

int runVariablesAdd(const QStringList &args, cli::Io &io)
{
    if (args.size() % 2 != 0)
        return cli::fail(io, u"usage: morla-cli variables-add PROJECT-FOLDER NODE-ID NAME SIZE "
                             u"[NAME SIZE...] (every name needs its size; 0 is numerical)"_s);
    // The names and sizes are checked as the dialog's "Add" checks them, before anything is
    // opened for writing.
    QStringList names, sizes;
    for (qsizetype k = 2; k + 1 < args.size(); k += 2) {
        const QString name = args.at(k).trimmed();
        QString sizeText;
        if (!readSizeText(args.at(k + 1), &sizeText))
            return cli::fail(io, u"Data error in size: \""_s + args.at(k + 1) +
                                     u"\" (variable \""_s + name + u"\")"_s);
        if (const QString why = sizeRefusal(sizeText); !why.isEmpty())
            return cli::fail(io, why);
        names.append(name);
        sizes.append(sizeText);
    }
    return changeShownTable(args, io,
                            [&](TableSession &t, Node *, VariableTable &table, QString *error) {
                                return addVariables(table, names, sizes, t.paths().folder, error);
                            });
}

int runVariablesRemove(const QStringList &args, cli::Io &io)
{
    return changeShownTable(
        args, io, [&](TableSession &t, Node *, VariableTable &table, QString *error) {
            QStringList toRemove;
            for (const QString &name : args.mid(2)) {
                // The name as the table spells it, found without regard to letter case.
                const int field = table.dbf().fieldIndex(name);
                const QString spelled = field >= 0 ? table.dbf().fields().at(field).name : name;
                if (!toRemove.contains(spelled))
                    toRemove.append(spelled);
            }
            return removeVariables(table, toRemove, t.paths().folder, error);
        });
}

int runSetValue(const QStringList &args, cli::Io &io)
{
    return changeShownTable(
        args, io, [&](TableSession &t, Node *n, VariableTable &table, QString *error) {
            const QString &rowName = args.at(2);
            int row = table.findRowByName(rowName);
            if (row < 0 && n == t.tree.filesNode()) {
                // A text file may be named by a path that leads to it from here.
                row = table.findRowByName(QDir::cleanPath(QFileInfo(rowName).absoluteFilePath()));
            }
            if (row < 0) {
                *error = u"The table has no row named \""_s + rowName + u"\"."_s;
                return false;
            }
            const int field = table.dbf().fieldIndex(args.at(3));
            if (field < 0) {
                *error = u"The table has no column named \""_s + args.at(3) + u"\"."_s;
                return false;
            }
            return setVariableValue(table, row, field, args.at(4), error);
        });
}

} // namespace

MORLA_CLI_COMMAND("values-create", "PROJECT-FOLDER NODE-ID",
                  "give a node with sub nodes a variable table db<NODE-ID>.dbf (Tools > Values > "
                  "Create)",
                  2, 2, runValuesCreate)
MORLA_CLI_COMMAND("values-remove", "PROJECT-FOLDER NODE-ID",
                  "delete a values node's variable table (not the files node's)", 2, 2,
                  runValuesRemove)
MORLA_CLI_COMMAND("variables-add", "PROJECT-FOLDER NODE-ID NAME SIZE [NAME SIZE...]",
                  "add variables to a values node's table (SIZE 0: numerical, else alphabetical "
                  "of at most SIZE characters)",
                  4, -1, runVariablesAdd)
MORLA_CLI_COMMAND("variables-remove", "PROJECT-FOLDER NODE-ID NAME...",
                  "remove variables from a values node's table; the others keep their order", 3, -1,
                  runVariablesRemove)
MORLA_CLI_COMMAND("set-value", "PROJECT-FOLDER NODE-ID ROW-NAME VARIABLE VALUE",
                  "store VALUE in the variable of the row named ROW-NAME (empty VALUE empties it)",
                  5, 5, runSetValue)

// Subcommands of retrieval: "retrieve" builds the report of a chain of nodes as the Retrieve
// menu does, and "select" marks the children of a values node active or passive by variable
// conditions as "Selection" does, without the dialog.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/platform/rtf/rtfwriter.h"
#include "core/retrieval/conditions.h"
#include "core/retrieval/retrievalreport.h"
#include "core/variables/variabletable.h"

#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Timed messages and the run's errors on stderr, one line each.
class StderrObserver final : public RetrievalObserver
{
public:
    explicit StderrObserver(cli::Io &io) : m_io(io) {}
    void timedMessage(const QString &text, int) override
    {
        m_io.err << cli::oneLine(text) << Qt::endl;
    }
    void error(const QString &caption, const QString &text) override
    {
        ++errors;
        m_io.err << u"morla-cli: "_s << cli::oneLine(text, caption) << Qt::endl;
    }
    void warning(const QString &text) override
    {
        m_io.err << u"morla-cli: warning: "_s << cli::oneLine(text) << Qt::endl;
    }
    int errors = 0;

private:
    cli::Io &m_io;
};

const char *const retrieveUsage =
    "PROJECT-FOLDER [--memos|--both] NODE-ID [overlap|plus NODE-ID]... [-o REPORT.rtf]";

int runRetrieve(const QStringList &arguments, cli::Io &io)
{
    const QString usage = u"usage: morla-cli retrieve "_s + QString::fromUtf8(retrieveUsage);
    QStringList args = arguments;
    int mode = retrieveText;
    QString output;
    for (qsizetype i = 1; i < args.size();) {
        const QString a = args.at(i);
        if (a == u"--memos"_s || a == u"--both"_s) {
            mode = a == u"--memos"_s ? retrieveMemos : retrieveTextAndMemos;
            args.removeAt(i);
        } else if (a == u"-o"_s) {
            if (i + 1 >= args.size())
                return cli::fail(io, u"-o needs a file name"_s);
            output = args.at(i + 1);
            args.remove(i, 2);
        } else if (a.startsWith(u'-') && a.size() > 1 && !a.at(1).isDigit()) {
            return cli::fail(io, u"unknown option "_s + a);
        } else {
            ++i;
        }
    }
    // The folder, then node, operator, node, ...
    if (args.size() < 2 || args.size() % 2 != 0)
        return cli::fail(io, usage);

    cli::Session project(io);
    if (!project.open(args.at(0), cli::Session::Access::Read))
        return 1;
    RetrievalQuery query;
    query.mode = mode;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        Node *n = project.node(args.at(i));
        if (!n)
            return 1;
        int op = opEnd;
        if (i + 1 < args.size()) {
            const QString word = args.at(i + 1);
            if (word == u"overlap"_s)
                op = opOverlap;
            else if (word == u"plus"_s)
                op = opPlus;
            else
                return cli::fail(io, u"not an operator (overlap or plus): "_s + word);
        }
        appendNode(query.chain, n, false, op);
    }

    StderrObserver observer(io);
    const RetrievalReport report = runRetrieval(project.state, query, &observer);
    if (!report.document)
        return 1;
    if (!output.isEmpty()) {
        QString why;
        if (!writeFileAtomically(output, RtfWriter::write(report.document.get()), &why))
            return cli::fail(io, u"The report cannot be written to "_s + output + u": "_s + why);
    } else {
        io.out << report.document->toPlainText() << u'\n';
    }
    return observer.errors ? 1 : 0;
}

// The relation an operator word stands for, or -1.
int relationOf(const QString &op)
{
    static const QStringList ops = {u"<"_s, u"<="_s, u"="_s, u">="_s, u">"_s, u"<>"_s};
    return int(ops.indexOf(op));
}

int runSelect(const QStringList &args, cli::Io &io)
{
    // The folder, the node, then VARIABLE OP VALUE triples joined by "and" or "or".
    const qsizetype terms = args.size() - 2;
    if (terms != 0 && (terms + 1) % 4 != 0) {
        return cli::fail(io, u"usage: morla-cli select PROJECT-FOLDER NODE-ID "
                             u"[VARIABLE OP VALUE [and|or VARIABLE OP VALUE]...]"_s);
    }
    cli::Session project(io);
    Node *node = project.openAt(args.at(0), args.at(1));
    if (!node)
        return 1;
    ProjectSession &session = project.state;
    if (!variableTable(node))
        return cli::fail(io, u"The node \""_s + node->name() + u"\" ("_s +
                                 QString::number(node->data.id) + u") has no variable table."_s);
    const SyncResult synced = syncVariableTable(session.tree, node, session.projectFolder);
    if (!synced.ok())
        return cli::fail(io, cli::oneLine(synced.error));
    if (!synced.showable || synced.dropped)
        return cli::fail(io, u"The node \""_s + node->name() + u"\" has no sub nodes."_s);
    const DbfTable &table = variableTable(node)->dbf();

    ConditionList conditions;
    for (qsizetype i = 2; i < args.size(); i += 4) {
        Condition c;
        const QString variable = args.at(i);
        c.column = table.fieldIndex(variable);
        if (c.column < 2) {
            QStringList names;
            const QList<DbfField> fields = table.fields();
            for (qsizetype k = 2; k < fields.size(); ++k)
                names << fields.at(k).name;
            return cli::fail(io,
                             u"The variable table of node %1 has no variable \"%2\" (it has: %3)."_s
                                 .arg(node->data.id)
                                 .arg(variable, names.join(u", "_s)));
        }
        c.relation = relationOf(args.at(i + 1));
        if (c.relation < 0)
            return cli::fail(io, u"not a relation (< <= = >= > <>): "_s + args.at(i + 1));
        c.value = args.at(i + 2);
        if (i + 3 < args.size()) {
            const QString join = args.at(i + 3);
            if (join == u"and"_s)
                c.join = joinAnd;
            else if (join == u"or"_s)
                c.join = joinOr;
            else
                return cli::fail(io, u"not a join (and or or): "_s + join);
        }
        conditions.push_back(c);
    }

    const SelectionResult r =
        applySelection(session.tree, node, table, conditions.empty() ? nullptr : &conditions);
    // The marks set so far are kept, also when a value stopped the run.
    const NodeFileResult written = writeNodeFile(session.tree, session.nodeFilePath());
    if (!written.ok)
        return cli::fail(io, cli::oneLine(written.message));
    for (int i = 0; i < node->childCount(); ++i) {
        const Node *c = node->child(i);
        io.out << c->data.id << u'\t' << ((c->state() & nsPassive) ? u"passive"_s : u"active"_s)
               << u'\t' << c->name() << u'\n';
    }
    if (!r.ok())
        return cli::fail(io, r.error);
    return 0;
}

} // namespace

MORLA_CLI_TEXT_COMMAND(
    "retrieve", retrieveUsage,
    "retrieve the text (or memos, or both) of a chain of nodes from every active "
    "text; prints the report, or writes it as Rich Text with -o",
    2, -1, runRetrieve)
MORLA_CLI_TEXT_COMMAND(
    "select", "PROJECT-FOLDER NODE-ID [VARIABLE OP VALUE [and|or VARIABLE OP VALUE]...]",
    "mark each child of a values node active when its row meets the conditions "
    "(OP: < <= = >= > <>), passive otherwise; no condition activates every child",
    2, -1, runSelect)

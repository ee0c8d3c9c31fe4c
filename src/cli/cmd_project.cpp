// Subcommands that make a project and change its text files, and the one that prints a
// variable table.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectpaths.h"
#include "core/project/textfiles.h"
#include "core/text/textfilebytes.h"
#include "core/variables/variabletable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

int failWith(cli::Io &io, const ProjectResult &r)
{
    return cli::fail(io, cli::oneLine(r.message, r.caption));
}

// The text files named on the command line as full paths, each checked as the file chooser
// checks what it takes (its path, and a Word or OpenDocument document read through). Nothing is
// changed when one of them is refused.
bool textFileArguments(const QStringList &args, QStringList *paths, cli::Io &io)
{
    for (const QString &arg : args) {
        const QFileInfo fi(arg);
        if (!fi.isFile()) {
            cli::fail(io, u"Error: no such text file: "_s + arg);
            return false;
        }
        const QString path = QDir::cleanPath(fi.absoluteFilePath());
        QString message;
        if (!checkTextFilePath(path, &message) || !checkTextFileContent(path, &message)) {
            cli::fail(io, cli::oneLine(message, u"Error"_s) + u" Nothing was changed."_s);
            return false;
        }
        paths->append(path);
    }
    return true;
}

// Leaves out paths already among known (letter case counts, as in the chooser) and repeats.
QStringList newPaths(const QStringList &paths, QStringList known, cli::Io &io)
{
    QStringList out;
    for (const QString &p : paths) {
        if (known.contains(p)) {
            io.err << u"morla-cli: already in the project, left out: "_s << p << u'\n';
            continue;
        }
        known.append(p);
        out.append(p);
    }
    return out;
}

QStringList childNames(const Node *node)
{
    QStringList names;
    for (const auto &c : node->children())
        names.append(c->name());
    return names;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the project for a change of its text files: the tree and the files table.
bool openForChange(cli::Session &session)
{
    NodeTree &tree = session.state.tree;
    if (!tree.filesNode() || !variableTable(tree.filesNode())) {
        session.fail(u"Error: the project has no files table to bring in line"_s);
        return false;
    }
    return true;
}

// The end of a change of text files: the node file, then the files table in line with the files
// node's children, as showing the table does. All of it or nothing: when the table cannot be
// brought in line, the node file is put back as it was (its bytes as read before the change).
int finishChange(NodeTree &tree, const ProjectPaths &p, const QByteArray &nodeFileBefore,
                 cli::Io &io)
{
    const NodeFileResult written = writeNodeFile(tree, p.nodeFile());
    if (!written.ok)
        return cli::fail(io, cli::oneLine(written.message, written.caption) +
                                 u" Nothing was changed."_s);
    const SyncResult s = syncVariableTable(tree, tree.filesNode(), p.folder);
    if (s.ok())
        return 0;
    QString why;
    if (writeFileAtomically(p.nodeFile(), nodeFileBefore, &why))
        return cli::fail(io, cli::oneLine(s.error, u"Error"_s) + u" Nothing was changed."_s);
    return cli::fail(io, cli::oneLine(s.error, u"Error"_s) +
                             u" The node file holds the change, but the files table does not; it "
                             u"is brought in line when it is next shown. "_s +
                             cli::oneLine(why));
}

int runNew(const QStringList &args, cli::Io &io)
{
    const QFileInfo parent(args.at(0));
    if (!parent.isDir())
        return cli::fail(io, u"Error: no such folder: "_s + args.at(0));
    QStringList files;
    if (!textFileArguments(args.mid(2), &files, io))
        return 1;
    files = newPaths(files, {}, io);
    NodeTree tree;
    ProjectPaths p;
    const ProjectResult r =
        createProjectNow(QDir::cleanPath(parent.absoluteFilePath()), args.at(1), files, tree, &p);
    if (!r.ok)
        return failWith(io, r);
    io.out << p.folder << u'\n';
    return 0;
}

int runAddFiles(const QStringList &args, cli::Io &io)
{
    cli::Session session(io);
    NodeTree &tree = session.state.tree;
    QStringList files;
    if (!textFileArguments(args.mid(1), &files, io) || !session.open(args.at(0)) ||
        !openForChange(session))
        return 1;
    const ProjectPaths p = session.paths();
    const QByteArray before = fileBytes(p.nodeFile());
    addTextFileNodes(tree, newPaths(files, childNames(tree.filesNode()), io));
    return finishChange(tree, p, before, io);
}

int runRemoveFiles(const QStringList &args, cli::Io &io)
{
    cli::Session session(io);
    NodeTree &tree = session.state.tree;
    if (!session.open(args.at(0)) || !openForChange(session))
        return 1;
    const ProjectPaths p = session.paths();
    QList<Node *> nodes;
    for (const QString &arg : args.mid(1)) {
        Node *n = session.textFile(arg);
        if (!n)
            return 1;
        if (!nodes.contains(n))
            nodes.append(n);
    }
    // The catalogs go only once the project no longer holds their texts: a change that fails
    // keeps their codings.
    const QByteArray before = fileBytes(p.nodeFile());
    QStringList texts;
    for (Node *n : std::as_const(nodes)) {
        texts << n->name();
        tree.removeNode(n);
    }
    if (const int rc = finishChange(tree, p, before, io))
        return rc;
    QStringList countErrors;
    for (const QString &t : std::as_const(texts)) {
        if (const QString e = removeTextCatalog(tree, p.folder, t); !e.isEmpty())
            countErrors << e;
    }
    if (!countErrors.isEmpty())
        return cli::fail(io, u"The text files were taken out of the project, but the coding "
                             u"counts of their codes could not be lowered: "_s +
                                 cli::oneLine(countErrors.join(u'\n')));
    return 0;
}

int runTable(const QStringList &args, cli::Io &io)
{
    bool isNumber = false;
    const qint32 id = args.at(1).toInt(&isNumber);
    if (!isNumber)
        return cli::fail(io, u"Error: not a node identifier: "_s + args.at(1));
    ProjectPaths p;
    if (const ProjectResult found = checkProjectFolder(args.at(0), false, &p); !found.ok)
        return failWith(io, found);
    // Only reads: neither the node file nor any table is changed.
    NodeTree tree;
    const NodeFileResult read = readNodeFile(tree, p.nodeFile());
    if (!read.ok)
        return cli::fail(io, cli::oneLine(read.message, read.caption));
    const Node *node = tree.findNodeById(id);
    if (!node)
        return cli::fail(io, u"Error: no node has the identifier "_s + args.at(1));
    if (!(node->state() > 0 && (node->state() & nsValues)))
        return cli::fail(io, u"Error: node "_s + args.at(1) + u" (" + node->name() +
                                 u") has no variable table"_s);
    for (const QString &w : std::as_const(read.warnings))
        io.err << u"morla-cli: "_s << cli::oneLine(w) << u'\n';
    DbfTable t;
    if (!t.open(variableTablePath(p.folder, id)))
        return cli::fail(io, cli::oneLine(t.errorString(), u"Error"_s));
    for (const QString &w : {t.damage(), t.indexWarning()}) {
        if (!w.isEmpty())
            io.err << u"morla-cli: "_s << cli::oneLine(w) << u'\n';
    }
    QStringList header;
    for (const DbfField &f : t.fields())
        header.append(f.name);
    io.out << header.join(u'\t') << u'\n';
    for (int row = 0; row < t.rowCount(); ++row) {
        QStringList cells;
        for (int f = 0; f < t.fieldCount(); ++f)
            cells.append(t.value(row, f).toString());
        io.out << cells.join(u'\t') << u'\n';
    }
    return 0;
}

} // namespace

MORLA_CLI_COMMAND(
    "new", "PARENT-FOLDER NAME [TEXT-FILE...]",
    "create the project NAME.mpf in PARENT-FOLDER with these text files; prints its folder", 2, -1,
    runNew)
MORLA_CLI_COMMAND("add-files", "PROJECT-FOLDER TEXT-FILE...",
                  "add text files to the project and bring the files table in line", 2, -1,
                  runAddFiles)
MORLA_CLI_COMMAND(
    "remove-files", "PROJECT-FOLDER TEXT-FILE...",
    "take text files out of the project (their catalogs and coding counts go) and bring the "
    "files table in line",
    2, -1, runRemoveFiles)
MORLA_CLI_COMMAND(
    "table", "PROJECT-FOLDER NODE-ID",
    "print a values node's variable table: field names, then one line per row, tab-separated", 2, 2,
    runTable)

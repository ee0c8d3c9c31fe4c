// Subcommands on the codings of one text: code a span, remove a coding, print a catalog.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/catalog/catalog.h"
#include "core/catalog/pendingcounts.h"
#include "core/catalog/variabletablecounter.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectlifecycle.h"
#include "core/text/loadedtext.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

void note(cli::Io &io, const QString &message)
{
    io.err << u"morla-cli: "_s << cli::oneLine(message) << u'\n';
    io.err.flush();
}

bool toNumber(const QString &arg, qint32 *out)
{
    bool ok = false;
    *out = arg.toInt(&ok, 10);
    return ok;
}

// A project opened for coding: its tree with the variable tables open, and the text.
struct CodingSession
{
    explicit CodingSession(cli::Io &io) : session(io) {}
    cli::Session session;
    NodeTree &tree = session.state.tree;
    Node *file = nullptr;
    QString folder() const { return session.state.projectFolder; }
};

bool openForCoding(const QStringList &args, CodingSession &s, cli::Io &)
{
    if (!s.session.open(args.at(0)))
        return false;
    s.file = s.session.textFile(args.at(1));
    return s.file != nullptr;
}

// Opens the catalog of the session's text as the coding window does: with the text's length
// and the count in the files table refreshed.
std::unique_ptr<Catalog> openCatalog(CodingSession &s, qint32 length, CodingCounter *counter,
                                     cli::Io &io)
{
    CatalogContext context;
    context.tree = &s.tree;
    context.projectFolder = s.folder();
    context.counter = counter;
    Catalog::OpenResult opened = Catalog::openCatalog(context, s.file, length, true);
    for (const QString &w : std::as_const(opened.warnings))
        note(io, w);
    if (!opened.catalog) {
        cli::fail(io, cli::oneLine(opened.message, opened.caption));
        return nullptr;
    }
    if (!opened.message.isEmpty())
        note(io, cli::oneLine(opened.message, opened.caption));
    return std::move(opened.catalog);
}

// Stores the catalog, and only then the coding counts that go with it: a coding that was not
// stored is not counted either.
int writeBack(Catalog &cat, PendingCounts &counts, cli::Io &io)
{
    QString error;
    if (cat.writeCatalog(&error) < 0) {
        counts.rollBack();
        return cli::fail(io, Catalog::writeFailedCaption() + u": "_s + error +
                                 u"\nNothing was changed."_s);
    }
    const QString countError = counts.commit();
    if (!countError.isEmpty())
        return cli::fail(io, u"The coding was stored, but its count could not be updated: "_s +
                                 countError);
    return 0;
}

int runCode(const QStringList &args, cli::Io &io)
{
    qint32 begin = 0;
    qint32 end = 0;
    qint32 nodeId = 0;
    if (!toNumber(args.at(2), &begin) || !toNumber(args.at(3), &end))
        return cli::fail(io, u"Error: BEGIN and END must be whole numbers"_s);
    if (!toNumber(args.at(4), &nodeId))
        return cli::fail(io, u"Error: not a node identifier: "_s + args.at(4));

    CodingSession s(io);
    if (!openForCoding(args, s, io))
        return 1;
    Node *node = s.tree.findNodeById(nodeId);
    if (!node)
        return cli::fail(io, u"Error: no node has the identifier "_s + args.at(4));

    // Positions count in the text as the coding window shows it.
    QString text;
    QString error;
    QString warning;
    if (!LoadedText::catalogTextOf(s.file->name(), &text, &error, &warning))
        return cli::fail(io, s.file->name() + u" kan ikke åbnes"_s + u": "_s + cli::oneLine(error));
    if (!warning.isEmpty())
        s.session.warn(warning);
    const qint32 length = qint32(text.size());
    if (begin < 0 || end < begin || end > length)
        return cli::fail(
            io, u"Error: the span %1 to %2 does not lie within the text (length %3)"_s.arg(begin)
                    .arg(end)
                    .arg(length));

    VariableTableCounter tables(s.folder());
    PendingCounts counter(tables, s.tree, PendingCounts::Mode::Deferred);
    std::unique_ptr<Catalog> cat = openCatalog(s, length, &counter, io);
    if (!cat)
        return 1;
    // As coding a selection does: the stored end is one past the selection's last character.
    Segment *seg = cat->addSegment(begin, end, node, &error);
    if (!seg)
        return cli::fail(io, cli::oneLine(error));
    if (!error.isEmpty())
        note(io, error);
    for (int i = 0; i < cat->unleveledCount(); ++i)
        note(io, Catalog::errorCaption() + u": "_s + Catalog::levelsExhaustedText());
    if (const int rc = writeBack(*cat, counter, io))
        return rc;
    io.out << seg->number() << u'\n';
    return 0;
}

int runUncode(const QStringList &args, cli::Io &io)
{
    qint32 number = 0;
    if (!toNumber(args.at(2), &number))
        return cli::fail(io, u"Error: not a segment number: "_s + args.at(2));
    CodingSession s(io);
    if (!openForCoding(args, s, io))
        return 1;
    // The text's length when it can be read, as the coding window has it; the catalog needs it
    // only where its main record lacks one.
    QString text;
    QString warning;
    const qint32 length = LoadedText::catalogTextOf(s.file->name(), &text, nullptr, &warning)
                              ? qint32(text.size())
                              : -1;
    if (!warning.isEmpty())
        s.session.warn(warning);
    VariableTableCounter tables(s.folder());
    PendingCounts counter(tables, s.tree, PendingCounts::Mode::Deferred);
    std::unique_ptr<Catalog> cat = openCatalog(s, length, &counter, io);
    if (!cat)
        return 1;
    Segment *seg = cat->findSegment(number);
    if (!seg)
        return cli::fail(io, Catalog::errorCaption() + u": Segment not found"_s);
    QString error;
    if (!cat->removeSegment(seg, &error))
        return cli::fail(io, Catalog::errorCaption() + u": "_s + error);
    if (!error.isEmpty())
        note(io, error);
    return writeBack(*cat, counter, io);
}

int runCatalog(const QStringList &args, cli::Io &io)
{
    ProjectPaths paths;
    if (const ProjectResult found = checkProjectFolder(args.at(0), false, &paths); !found.ok)
        return cli::fail(io, cli::oneLine(found.message, found.caption));
    // Only reads: no table is opened and nothing is written, not even a fresh catalog.
    cli::Session session(io);
    NodeTree &tree = session.state.tree;
    const NodeFileResult read = readNodeFile(tree, paths.nodeFile());
    if (!read.ok)
        return cli::fail(io, cli::oneLine(read.message, read.caption));
    Node *file = session.textFile(args.at(1));
    if (!file)
        return 1;
    CatalogContext context;
    context.tree = &tree;
    context.projectFolder = paths.folder;
    context.createMissing = false;
    Catalog::OpenResult opened = Catalog::openCatalog(context, file, -1, false);
    for (const QString &w : std::as_const(opened.warnings))
        note(io, w);
    if (!opened.catalog)
        return cli::fail(io, cli::oneLine(opened.message, opened.caption));
    if (!opened.message.isEmpty())
        note(io, cli::oneLine(opened.message, opened.caption));
    if (opened.created)
        note(io, u"the text has no catalog yet; this is the catalog it would get"_s);
    io.out << opened.catalog->catalogText();
    io.out.flush();
    return 0;
}

} // namespace

MORLA_CLI_TEXT_COMMAND(
    "code", "PROJECT-FOLDER TEXT-FILE BEGIN END NODE-ID",
    "code the span BEGIN to END (END one past its last character) of a text with "
    "a node, as coding a selection does; prints the new segment's number",
    5, 5, runCode)
MORLA_CLI_TEXT_COMMAND("uncode", "PROJECT-FOLDER TEXT-FILE NUMBER",
                       "remove the segment with this number from the text's catalog", 3, 3,
                       runUncode)
MORLA_CLI_TEXT_COMMAND("catalog", "PROJECT-FOLDER TEXT-FILE",
                       "print the text's catalog as it would be written, without writing anything",
                       2, 2, runCatalog)

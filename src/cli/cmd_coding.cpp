// Subcommands on the codings of one text: code a span, remove a coding, print a catalog.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/catalog/catalog.h"
#include "core/catalog/codingsession.h"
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

// A project opened for coding: its tree, the text-file node and the session on its catalog.
struct OpenText
{
    explicit OpenText(cli::Io &io) : project(io) {}
    cli::Session project;
    Node *file = nullptr;
    std::unique_ptr<CodingSession> coding;
};

// Opens the project and the catalog of the text as the coding window does: with the text's
// length and its count in the files table refreshed. Nothing is written before save().
bool openForCoding(qint32 textLength, OpenText &t, cli::Io &io)
{
    t.coding = std::make_unique<CodingSession>(t.project.state.tree, t.project.state.projectFolder);
    const CodingSession::OpenResult opened =
        t.coding->open(t.file, textLength, CodingSession::Saving::OnSave);
    for (const QString &w : opened.warnings)
        note(io, w);
    if (!opened.ok) {
        cli::fail(io, cli::oneLine(opened.message, opened.caption));
        return false;
    }
    if (!opened.message.isEmpty())
        note(io, cli::oneLine(opened.message, opened.caption));
    return true;
}

// Stores the catalog, and only then the coding counts that go with it: a coding that was not
// stored is not counted either.
int writeBack(CodingSession &coding, cli::Io &io)
{
    const CodingSession::SaveResult saved = coding.save();
    if (!saved.stored) {
        coding.giveUp();
        return cli::fail(io, Catalog::writeFailedCaption() + u": "_s + saved.error +
                                 u"\nNothing was changed."_s);
    }
    if (!saved.countError.isEmpty())
        return cli::fail(io, u"The coding was stored, but its count could not be updated: "_s +
                                 saved.countError);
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

    OpenText t(io);
    if (!t.project.open(args.at(0)) || !(t.file = t.project.textFile(args.at(1))))
        return 1;
    Node *node = t.project.tree().findNodeById(nodeId);
    if (!node)
        return cli::fail(io, u"Error: no node has the identifier "_s + args.at(4));

    // Positions count in the text as the coding window shows it.
    QString text;
    QString error;
    QString warning;
    if (!LoadedText::catalogTextOf(t.file->name(), &text, &error, &warning))
        return cli::fail(io, t.file->name() + u" kan ikke åbnes"_s + u": "_s + cli::oneLine(error));
    if (!warning.isEmpty())
        t.project.warn(warning);
    const qint32 length = qint32(text.size());
    if (begin < 0 || end < begin || end > length)
        return cli::fail(
            io, u"Error: the span %1 to %2 does not lie within the text (length %3)"_s.arg(begin)
                    .arg(end)
                    .arg(length));

    if (!openForCoding(length, t, io))
        return 1;
    // As coding a selection does: the stored end is one past the selection's last character.
    const CodingSession::Edit coded = t.coding->code(begin, end, node);
    if (!coded.done)
        return cli::fail(io, cli::oneLine(coded.refusal));
    for (const QString &problem : coded.problems)
        note(io, problem);
    for (int i = 0; i < t.coding->catalog()->unleveledCount(); ++i)
        note(io, Catalog::errorCaption() + u": "_s + Catalog::levelsExhaustedText());
    if (const int rc = writeBack(*t.coding, io))
        return rc;
    io.out << coded.number << u'\n';
    return 0;
}

// Opens the project and the catalog of the text for an edit of segments already there. The
// text's length is taken when the text can be read, as the coding window has it; the catalog
// needs it only where its main record lacks one.
bool openCatalogOnly(OpenText &t, cli::Io &io)
{
    QString text;
    QString warning;
    const qint32 length = LoadedText::catalogTextOf(t.file->name(), &text, nullptr, &warning)
                              ? qint32(text.size())
                              : -1;
    if (!warning.isEmpty())
        t.project.warn(warning);
    return openForCoding(length, t, io);
}

// The node of a NODE-ID argument, or null after saying why.
Node *nodeArgument(OpenText &t, const QString &arg, cli::Io &io)
{
    qint32 nodeId = 0;
    if (!toNumber(arg, &nodeId)) {
        cli::fail(io, u"Error: not a node identifier: "_s + arg);
        return nullptr;
    }
    Node *node = t.project.tree().findNodeById(nodeId);
    if (!node)
        cli::fail(io, u"Error: no node has the identifier "_s + arg);
    return node;
}

int runUncode(const QStringList &args, cli::Io &io)
{
    qint32 number = 0;
    if (!toNumber(args.at(2), &number))
        return cli::fail(io, u"Error: not a segment number: "_s + args.at(2));
    OpenText t(io);
    if (!t.project.open(args.at(0)) || !(t.file = t.project.textFile(args.at(1))) ||
        !openCatalogOnly(t, io))
        return 1;
    // As the Delete key in the coding window's list: the memo stays, and is set aside when a
    // new segment is given the number.
    const CodingSession::Edit removed = t.coding->uncode(number, CodingSession::MemoRule::Keep);
    if (!removed.done)
        return cli::fail(io, Catalog::errorCaption() + u": "_s + removed.refusal);
    for (const QString &problem : removed.problems)
        note(io, problem);
    return writeBack(*t.coding, io);
}

// Opens the project, the text and its catalog for coding segments already there with the node
// of the argument nodeArg; the node, or null after saying why.
Node *openWithNode(const QStringList &args, const QString &nodeArg, OpenText &t, cli::Io &io)
{
    if (!t.project.open(args.at(0)) || !(t.file = t.project.textFile(args.at(1))))
        return nullptr;
    Node *node = nodeArgument(t, nodeArg, io);
    return node && openCatalogOnly(t, io) ? node : nullptr;
}

int runChangeCode(const QStringList &args, cli::Io &io)
{
    qint32 number = 0;
    if (!toNumber(args.at(2), &number))
        return cli::fail(io, u"Error: not a segment number: "_s + args.at(2));
    OpenText t(io);
    Node *node = openWithNode(args, args.at(3), t, io);
    if (!node)
        return 1;
    const CodingSession::Edit changed = t.coding->changeCode(number, node);
    if (!changed.done)
        return cli::fail(io, Catalog::errorCaption() + u": "_s + changed.refusal);
    for (const QString &problem : changed.problems)
        note(io, problem);
    if (const int rc = writeBack(*t.coding, io))
        return rc;
    io.out << changed.number << u'\n';
    return 0;
}

int runCodeRest(const QStringList &args, cli::Io &io)
{
    OpenText t(io);
    Node *node = openWithNode(args, args.at(2), t, io);
    if (!node)
        return 1;
    const CodingSession::RestEdit rest = t.coding->codeRest(node);
    for (const QString &problem : rest.problems)
        note(io, problem);
    if (!rest.refusal.isEmpty() && rest.segments.empty())
        return cli::fail(io, Catalog::errorCaption() + u": "_s + cli::oneLine(rest.refusal));
    if (!rest.refusal.isEmpty())
        note(io, rest.refusal);
    if (const int rc = writeBack(*t.coding, io))
        return rc;
    for (const Segment *s : rest.segments)
        io.out << s->number() << u' ' << s->begin() << u' ' << s->end() << u'\n';
    io.out << u"Coded "_s << rest.segments.size() << u" rest segments."_s << u'\n';
    return 0;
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
MORLA_CLI_TEXT_COMMAND("change-code", "PROJECT-FOLDER TEXT-FILE NUMBER NODE-ID",
                       "code the segment with this number with another node, as \"Change code of "
                       "segment\" does (its memo goes with it); prints the new segment's number",
                       4, 4, runChangeCode)
MORLA_CLI_TEXT_COMMAND("code-rest", "PROJECT-FOLDER TEXT-FILE NODE-ID",
                       "code every stretch of the text that no shown segment covers with a node, "
                       "as \"Code all not coded segments\" does; prints each new segment's "
                       "number, begin and end",
                       3, 3, runCodeRest)
MORLA_CLI_TEXT_COMMAND("catalog", "PROJECT-FOLDER TEXT-FILE",
                       "print the text's catalog as it would be written, without writing anything",
                       2, 2, runCatalog)

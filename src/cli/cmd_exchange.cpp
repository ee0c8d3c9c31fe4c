// Subcommands that write a project in the exchange format other analysis programs read, and
// make a project from such an archive.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/exchange/codebookimport.h"
#include "core/exchange/projectexport.h"
#include "core/exchange/projectimport.h"
#include "core/platform/settings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Makes a path absolute against the current working directory and removes "." and ".." parts, so
// the export or import gets the same path that is printed.
QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Shared by both exports: a failed export ends with its message and fail's status before anything
// else is printed; otherwise warnings and left-out items go to stderr, and only the file's path
// and the counts go to stdout.
int reportExport(const ExportResult &r, const QString &file, cli::Io &io)
{
    if (!r.ok)
        return cli::fail(io, u"Error: "_s + r.message);
    for (const QString &line : r.warnings)
        io.err << u"morla-cli: warning: "_s << line << u'\n';
    for (const QString &line : r.leftOut)
        io.err << u"morla-cli: warning: left out: "_s << line << u'\n';
    io.out << file << u'\n'
           << u"%1 codes, %2 texts, %3 codings, %4 memos\n"_s.arg(r.codes)
                  .arg(r.sources)
                  .arg(r.codings)
                  .arg(r.notes);
    return 0;
}

int runExportArchive(const QStringList &args, cli::Io &io)
{
    // The file is made absolute once and used both for writing and for the report, so a relative
    // FILE argument is printed as the full path written.
    const QString file = absolute(args.at(1));
    ExportOptions options;
    // The user name written into the archive comes from the program's settings; the command takes
    // no argument for it.
    options.userName = SettingsStore().exchangeUserName();
    return reportExport(exportProjectArchive(absolute(args.at(0)), file, options), file, io);
}

int runExportCodebook(const QStringList &args, cli::Io &io)
{
    const QString file = absolute(args.at(1));
    return reportExport(exportCodebook(absolute(args.at(0)), file), file, io);
}

int runImportArchive(const QStringList &args, cli::Io &io)
{
    // The archive comes first and the parent folder second; the new project's folder comes back in
    // r.projectFolder.
    const ImportResult r = importProjectArchive(absolute(args.at(0)), absolute(args.at(1)));
    if (!r.ok) {
        // A message of several lines (what could not be carried over) gets the last word on a
        // line of its own.
        const QChar before = r.message.contains(u'\n') ? u'\n' : u' ';
        return cli::fail(io, u"Error: "_s + r.message + before + u"Nothing was made."_s);
    }
    for (const QString &line : r.notes)
        io.err << u"morla-cli: note: "_s << line << u'\n';
    for (const QString &line : r.notCarried)
        io.err << u"morla-cli: warning: not carried over: "_s << line << u'\n';
    io.out << r.projectFolder << u'\n'
           << u"%1 codes, %2 texts (in %3), %4 codings, %5 memos\n"_s.arg(r.codes)
                  .arg(r.texts)
                  .arg(r.textFolder)
                  .arg(r.codings)
                  .arg(r.memos);
    return 0;
}

// Adds a codebook's codes below the top node or the node given; the project's lock is held
// meanwhile, and a project in use by another program is not changed.
int runImportCodebook(const QStringList &args, cli::Io &io)
{
    cli::Session s(io);
    // With a NODE-ID the codes go below that node, and without one below the top node; a failed
    // open or an unknown node yields null, and the command ends with 1.
    Node *under = args.size() > 2 ? s.openAt(args.at(0), args.at(2))
                                  : (s.open(args.at(0)) ? s.tree().topNode() : nullptr);
    if (!under)
        return 1;
    // The import changes the tree in memory, and the node file is written only after it succeeds;
    // a failing write returns its status before any note is printed.
    const CodebookImportResult r = importCodebook(s.tree(), s.paths(), under, absolute(args.at(1)));
    if (!r.ok)
        return s.fail(u"Error: "_s + r.message + u" Nothing was changed."_s);
    if (const int status = s.writeNodeFileIfChanged())
        return status;
    for (const QString &line : r.notes)
        io.err << u"morla-cli: note: "_s << line << u'\n';
    for (const QString &line : r.existing)
        io.err << u"morla-cli: note: "_s << line << u'\n';
    for (const QString &line : r.notCarried)
        io.err << u"morla-cli: warning: not carried over: "_s << line << u'\n';
    // The "existed already" count is the number of lines in r.existing, each of which is also
    // printed as a note above.
    io.out << u"%1 codes added below \"%2\", %3 existed already\n"_s.arg(r.codes)
                  .arg(under->name())
                  .arg(r.existing.size());
    return 0;
}

} // namespace

MORLA_CLI_TEXT_COMMAND(
    "import-qdc", "PROJECT-FOLDER FILE.qdc [NODE-ID]",
    "add the codes of an exchange codebook below the top node or NODE-ID, with colours and "
    "descriptions (as memos); codes whose names exist there are named and not added again",
    2, 3, runImportCodebook)
MORLA_CLI_TEXT_COMMAND(
    "export-qdpx", "PROJECT-FOLDER FILE.qdpx",
    "write the project as an exchange archive (codes, texts, codings, memos, the "
    "files table's variables) for other analysis programs",
    2, 2, runExportArchive)
MORLA_CLI_TEXT_COMMAND("export-qdc", "PROJECT-FOLDER FILE.qdc",
                       "write the project's code tree as an exchange codebook", 2, 2,
                       runExportCodebook)
MORLA_CLI_TEXT_COMMAND(
    "import-qdpx", "FILE.qdpx PARENT-FOLDER",
    "make a new project in PARENT-FOLDER from an exchange archive; prints the new "
    "project's folder and lists what could not be carried over",
    2, 2, runImportArchive)

// Subcommands on the text files of a project.
#include "cli/cli.h"
#include "core/text/loadedtext.h"

using namespace Qt::StringLiterals;

namespace {

// The catalog text of a text file: exactly the characters whose positions catalogs count, every
// line break as CR LF, written as UTF-8 with nothing added.
int runText(const QStringList &args, cli::Io &io)
{
    QString text;
    QString error;
    QString warning;
    if (!LoadedText::catalogTextOf(args.at(0), &text, &error, &warning))
        return cli::fail(io, error);
    if (!warning.isEmpty())
        io.err << u"morla-cli: warning: "_s << cli::oneLine(warning) << Qt::endl;
    io.out << text;
    io.out.flush();
    return 0;
}

} // namespace

MORLA_CLI_TEXT_COMMAND(
    "text", "TEXT-FILE",
    "print the catalog text of a text file (UTF-8, line breaks as CR LF): the text "
    "whose positions catalogs use",
    1, 1, runText)

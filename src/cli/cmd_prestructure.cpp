// The subcommand that codes a whole text from the layout it was typed in.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/catalog/codingsession.h"
#include "core/prestructured/prestructuredcoding.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

int runPrestructure(const QStringList &args, cli::Io &io)
{
    cli::Session s(io);
    if (!s.open(args.at(0)))
        return 1;
    Node *file = s.textFile(args.at(1));
    if (!file)
        return 1;
    // The text file node's name is the path checked on disk; a missing file fails before any
    // coding session is made.
    if (!QFileInfo::exists(file->name()))
        return s.fail(u"File "_s + file->name() + u" disappeared"_s);

    CodingSession coding(s.tree(), s.state.projectFolder);
    const PrestructuredCoding::Run run =
        PrestructuredCoding::run(coding, file, [&s] { return s.writeNodeFileIfChanged() == 0; });
    // Warnings and problems are reported before the outcome is checked, so they are shown even
    // when the coding fails.
    for (const QString &w : run.warnings)
        s.warn(w);
    for (const QString &p : run.result.problems)
        s.warn(p);
    if (run.outcome != PrestructuredCoding::Outcome::Coded)
        return s.fail(cli::oneLine(run.message, run.caption));

    for (const QString &line : run.result.codeLines)
        io.out << line << u'\n';
    // The found-count text is trimmed so that the last line of output ends with exactly one
    // newline.
    io.out << PrestructuredCoding::foundText(run.result.foundCount).trimmed() << u'\n';
    io.out.flush();
    return 0;
}

} // namespace

MORLA_CLI_TEXT_COMMAND(
    "prestructure", "PROJECT-FOLDER TEXT-FILE",
    "code a text from the codes it was typed with, under the node \"#Subject\"; "
    "prints the codes found (\"* \" before a new node) and the number of segments",
    2, 2, runPrestructure)

/*
 * Holds the batch front end's registry of subcommands and dispatches to them. Registrar objects in
 * each subcommand's file append to commands() during static initialization. run() then answers
 * --help and --version, finds the subcommand by name, checks its argument count and calls it. The
 * option helpers take what they read out of the argument list, so unknownOption can check whatever
 * remains. A subcommand that found the project in use raises the process-wide flag, which turns
 * its failure into exitProjectInUse.
 */
#include "cli/cli.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cli {

std::vector<Command> &commands()
{
    // A function-local static is built on the first call. Registrations from other files' static
    // initializers therefore find it constructed, whatever order those files are initialized in.
    static std::vector<Command> c;
    return c;
}

namespace {
bool inUse = false;
} // namespace

void setProjectInUse()
{
    inUse = true;
}

bool projectInUse()
{
    return inUse;
}

int fail(Io &io, const QString &message)
{
    io.err << u"morla-cli: "_s << message << Qt::endl;
    return 1;
}

bool takeOption(QStringList &args, const QString &option)
{
    // Removes every copy of the flag, so a repeated flag counts once and leaves nothing behind.
    return args.removeAll(option) > 0;
}

bool takeValue(QStringList &args, const QString &option, QString *value, Io &io)
{
    const qsizetype at = args.indexOf(option);
    if (at < 0)
        return true;
    if (at + 1 >= args.size()) {
        fail(io, option + u" needs a value"_s);
        return false;
    }
    *value = args.at(at + 1);
    args.remove(at, 2);
    // For example, [--csv, a.csv, x] sets a.csv and leaves [x]. A second --csv still present after
    // the removal is refused.
    if (args.contains(option)) {
        fail(io, option + u" is given more than once"_s);
        return false;
    }
    return true;
}

int unknownOption(const QStringList &args, Io &io)
{
    // Only arguments starting with -- count; a single-dash one passes as positional.
    for (const QString &a : args) {
        if (a.startsWith(u"--"_s))
            return fail(io, u"unknown option "_s + a);
    }
    return 0;
}

namespace {

void printHelp(QTextStream &out)
{
    out << u"Usage: morla-cli SUBCOMMAND ARGUMENTS...\n\n"_s
        << u"Runs Morla's commands on a project folder without windows. Output goes to stdout\n"_s
        << u"(UTF-8); errors go to stderr with a non-zero exit status.\n"_s
        << u"\nOptions:\n  -h, --help\n      print this help\n"_s
        << u"  --version\n      print the program's name and version\n"_s;
    out << u"\nSubcommands:\n"_s;
    // Sorts a copy, leaving the registration order of commands() untouched.
    auto sorted = commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command &a, const Command &b) { return qstrcmp(a.name, b.name) < 0; });
    for (const Command &c : sorted) {
        out << u"  "_s << QString::fromUtf8(c.name) << u' ' << QString::fromUtf8(c.usage)
            << u"\n      "_s << QString::fromUtf8(c.summary) << u'\n';
    }
    out.flush();
}

} // namespace

int run(QStringList args, Io &io)
{
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        printHelp(io.out);
        // No arguments is a usage error with status 2, while an explicit --help succeeds.
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == u"--version"_s) {
        io.out << u"morla-cli " MORLA_VERSION "\n"_s;
        io.out.flush();
        return 0;
    }
    const QString name = args.takeFirst();
    for (const Command &c : commands()) {
        if (name != QString::fromUtf8(c.name))
            continue;
        // A maxArgs of -1 lifts the upper bound. The count includes any options still in args,
        // because the subcommand itself takes them out.
        if (args.size() < c.minArgs || (c.maxArgs >= 0 && args.size() > c.maxArgs))
            return fail(io, u"usage: morla-cli "_s + name + u' ' + QString::fromUtf8(c.usage));
        if (!c.run)
            return fail(io, u"the subcommand \""_s + name + u"\" is not built into this program"_s);
        const int status = c.run(args, io);
        io.out.flush();
        io.err.flush();
        // Only a failing status is replaced; a subcommand that returned 0 keeps 0 even when the
        // flag was set.
        return status != 0 && projectInUse() ? exitProjectInUse : status;
    }
    return fail(io, u"unknown subcommand \""_s + name + u"\" (see morla-cli --help)"_s);
}

void nameApplication()
{
    QCoreApplication::setOrganizationName(u"Vorne"_s);
    QCoreApplication::setApplicationName(u"Morla"_s);
}

int runApplication()
{
    nameApplication();
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    Io io{out, err};
    // mid(1) drops the program's own name.
    return run(QCoreApplication::arguments().mid(1), io);
}

QString oneLine(const QString &message, const QString &caption)
{
    QString text = message;
    // Double line breaks are replaced first, or they would become two spaces. For example, "Cannot
    // open\n\nfile missing\nretry" becomes "Cannot open: file missing retry".
    text.replace(u"\n\n"_s, u": "_s).replace(u'\n', u' ');
    return caption.isEmpty() ? text : caption + u": "_s + text;
}

} // namespace cli

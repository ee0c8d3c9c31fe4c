#include "cli/cli.h"
#include "core/platform/memorytuning.h"
#include "core/platform/settings.h"
#include "core/text/loadedtext.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void printHelp(QTextStream &out)
{
    out << u"Usage: morla-cli SUBCOMMAND ARGUMENTS...\n\n"_s
        << u"Runs Morla's commands on a project folder without windows. Output goes to stdout\n"_s
        << u"(UTF-8); errors go to stderr with a non-zero exit status.\n\n"_s
        << u"Subcommands:\n"_s;
    auto sorted = cli::commands();
    std::sort(sorted.begin(), sorted.end(), [](const cli::Command &a, const cli::Command &b) {
        return qstrcmp(a.name, b.name) < 0;
    });
    for (const cli::Command &c : sorted) {
        out << u"  "_s << QString::fromUtf8(c.name) << u' ' << QString::fromUtf8(c.usage)
            << u"\n      "_s << QString::fromUtf8(c.summary) << u'\n';
    }
    out.flush();
}

// Qt's own warnings (a missing runtime folder, fonts of the offscreen platform) are not the
// user's business on the command line; MORLA_CLI_DEBUG=1 shows them.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("MORLA_CLI_DEBUG"))
        fprintf(stderr, "%s\n", qPrintable(msg));
}

// Subcommands that load no text and lay nothing out: they run without Qt's GUI classes, whose
// start (the platform plugin, the font configuration) takes longer than most of these commands
// themselves. Every other subcommand, and any added later, gets them.
bool needsGuiClasses(const char *subcommand)
{
    static const char *const coreOnly[] = {
        "--help",        "-h",
        "activate",      "add-files",
        "add-node",      "catalog",
        "coincidence",   "delete",
        "erase",         "move",
        "new",           "pacify",
        "print-tree",    "reindex",
        "remove-files",  "rename",
        "select",        "set-value",
        "sort",          "spss",
        "stata",         "table",
        "table-output",  "tree",
        "values-create", "values-remove",
        "variables-add", "variables-remove",
    };
    if (!subcommand)
        return false;
    return std::none_of(std::begin(coreOnly), std::end(coreOnly),
                        [&](const char *name) { return std::strcmp(name, subcommand) == 0; });
}

} // namespace

int main(int argc, char **argv)
{
    keepFreedMemoryForReuse();
    // Loading Rich Text and laying out reports needs Qt's GUI classes, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    std::unique_ptr<QCoreApplication> app;
    if (needsGuiClasses(argc > 1 ? argv[1] : nullptr))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(u"Vorne"_s);
    QCoreApplication::setApplicationName(u"Morla"_s);
    LoadedText::setSizeLimit(SettingsStore().maxTextBytes());

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    cli::Io io{out, err};

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const cli::Command &c : cli::commands()) {
        if (name != QString::fromUtf8(c.name))
            continue;
        if (args.size() < c.minArgs || (c.maxArgs >= 0 && args.size() > c.maxArgs)) {
            return cli::fail(io, u"usage: morla-cli "_s + name + u' ' + QString::fromUtf8(c.usage));
        }
        const int status = c.run(args, io);
        out.flush();
        err.flush();
        return status != 0 && cli::projectInUse() ? cli::exitProjectInUse : status;
    }
    return cli::fail(io, u"unknown subcommand \""_s + name + u"\" (see morla-cli --help)"_s);
}

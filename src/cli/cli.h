#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

// The batch front end's subcommands. Each area registers its own with MORLA_CLI_COMMAND (or
// MORLA_CLI_TEXT_COMMAND, below) in a cmd_<area>.cpp of this folder; run() dispatches on the
// first argument.
namespace cli {

struct Io
{
    QTextStream &out; // stdout, UTF-8
    QTextStream &err; // stderr, UTF-8
};

struct Command
{
    const char *name;
    const char *usage;   // arguments after the name, e.g. "PROJECT-FOLDER NODE-ID"
    const char *summary; // one line for --help
    int minArgs;
    int maxArgs; // -1: no limit
    // Null in morla-cli itself for the subcommands the text module runs.
    int (*run)(const QStringList &args, Io &io);
};

std::vector<Command> &commands();

struct Registrar
{
    explicit Registrar(const Command &c) { commands().push_back(c); }
};

// Prints "morla-cli: " and the message on stderr; returns the exit status 1.
int fail(Io &io, const QString &message);

// The exit status of a subcommand that would change a project another program holds.
constexpr int exitProjectInUse = 3;
// Marks this run as refused for that reason: a failing subcommand then exits with
// exitProjectInUse.
void setProjectInUse();
bool projectInUse();

// Runs the subcommand named first in args (the program's arguments after its name): prints the
// usage on --help or no arguments, refuses an unknown name or a wrong count of arguments, and
// returns the exit status.
int run(QStringList args, Io &io);

// Names the application as the settings know it and runs the subcommand of its arguments,
// with stdout and stderr as UTF-8 streams. Needs a QCoreApplication (or QGuiApplication).
void nameApplication();
int runApplication();

// The program's message (a first line, then details after an empty line) on one line:
// "caption: message: details".
QString oneLine(const QString &message, const QString &caption = QString());

} // namespace cli

#define MORLA_CLI_CONCAT2(a, b) a##b
#define MORLA_CLI_CONCAT(a, b) MORLA_CLI_CONCAT2(a, b)
#define MORLA_CLI_COMMAND(...)                                                                     \
    static const cli::Registrar MORLA_CLI_CONCAT(cliRegistrar_,                                    \
                                                 __LINE__)(cli::Command{__VA_ARGS__});

// Subcommands that load texts or lay documents out need Qt's GUI classes, and loading those
// libraries takes longer than most other subcommands take to run. They register with
// MORLA_CLI_TEXT_COMMAND: morla-cli itself (built with MORLA_CLI_FRONT) keeps only their names,
// usage and argument counts, and hands them to the text module, which is built with their
// code and loaded only for them.
#ifdef MORLA_CLI_FRONT
#define MORLA_CLI_TEXT_COMMAND(name, usage, summary, minArgs, maxArgs, run)                        \
    MORLA_CLI_COMMAND(name, usage, summary, minArgs, maxArgs, nullptr)
#else
#define MORLA_CLI_TEXT_COMMAND(...) MORLA_CLI_COMMAND(__VA_ARGS__)
#endif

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
    // An option with which the subcommand lays documents out: given it, morla-cli hands the run
    // to the text module, which holds the subcommand's whole code. Null: the subcommand runs
    // where run() is.
    const char *textOption = nullptr;
};

std::vector<Command> &commands();

struct Registrar
{
    explicit Registrar(const Command &c) { commands().push_back(c); }
};

// Prints "morla-cli: " and the message on stderr; returns the exit status 1.
int fail(Io &io, const QString &message);

// Takes every occurrence of a flag out of args; true when there was one.
bool takeOption(QStringList &args, const QString &option);
// Takes an option and the value after it out of args. False (after saying why) when the option
// is given without a value or more than once; *value is left alone when it is not given.
bool takeValue(QStringList &args, const QString &option, QString *value, Io &io);
// Refuses (status 1, said why) the first argument left that looks like an option; 0 when none.
int unknownOption(const QStringList &args, Io &io);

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
// Subcommands that need Qt's GUI classes only with one option (a picture file) register with
// MORLA_CLI_TEXT_OPTION_COMMAND: morla-cli runs them itself, and hands them to the text module
// when that option is given. Their code for the option is built into the text module alone.
#define MORLA_CLI_TEXT_OPTION_COMMAND(name, usage, summary, minArgs, maxArgs, run, option)         \
    MORLA_CLI_COMMAND(name, usage, summary, minArgs, maxArgs, run, option)

#ifdef MORLA_CLI_FRONT
#define MORLA_CLI_TEXT_COMMAND(name, usage, summary, minArgs, maxArgs, run)                        \
    MORLA_CLI_COMMAND(name, usage, summary, minArgs, maxArgs, nullptr)
#else
#define MORLA_CLI_TEXT_COMMAND(...) MORLA_CLI_COMMAND(__VA_ARGS__)
#endif

#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

// The batch front end's subcommands. Each area registers its own with MORLA_CLI_COMMAND in a
// cmd_<area>.cpp of this folder; main.cpp dispatches on the first argument.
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

// The program's message (a first line, then details after an empty line) on one line:
// "caption: message: details".
QString oneLine(const QString &message, const QString &caption = QString());

} // namespace cli

#define MORLA_CLI_CONCAT2(a, b) a##b
#define MORLA_CLI_CONCAT(a, b) MORLA_CLI_CONCAT2(a, b)
#define MORLA_CLI_COMMAND(...)                                                                     \
    static const cli::Registrar MORLA_CLI_CONCAT(cliRegistrar_,                                    \
                                                 __LINE__)(cli::Command{__VA_ARGS__});

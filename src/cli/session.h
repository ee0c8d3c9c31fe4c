#pragma once

#include "cli/cli.h"
#include "core/project/projectsession.h"

class Node;

namespace cli {

// A project opened for one subcommand: the node file read whole and every values node's
// variable table open, as opening it in the program does. Every subcommand that works on a
// project folder goes through one of these; what goes wrong is said on stderr through io.
class Session final
{
public:
    explicit Session(Io &io) : m_io(io) {}
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Opens the project at folder. False (said why) when it is no project or its node file
    // cannot be read whole; tables that could not be opened are warnings.
    bool open(const QString &folder);
    // The node an identifier argument names, or null after saying why.
    Node *node(const QString &arg);
    // Opens the project and finds the node an argument names; null (said why) when either fails.
    Node *openAt(const QString &folder, const QString &nodeArg);
    // The text-file node a path argument names: the path as the project holds it, or a file
    // name that leads to it from here. Null (said why) when it is none of the project's.
    Node *textFile(const QString &arg);

    // Writes the node file when the tree changed. The exit status: 1 when it could not be
    // written (said why).
    int writeNodeFileIfChanged();
    // "morla-cli: warning: " and the message on one line.
    void warn(const QString &message);
    // "morla-cli: " and the message on one line; returns the exit status 1.
    int fail(const QString &message);

    ProjectSession state;
    NodeTree &tree() { return state.tree; }
    ProjectPaths paths() const { return state.paths(); }
    Io &io() { return m_io; }

private:
    Io &m_io;
};

} // namespace cli

#pragma once

#include "cli/cli.h"
#include "core/project/projectsession.h"

class Node;
struct AnalysisRun;

namespace cli {

// A project opened for one subcommand: the node file read whole and every values node's
// variable table open, as opening it in the program does. Every subcommand that works on a
// project folder goes through one of these; what goes wrong is said on stderr through io.
class Session final
{
public:
    // What a subcommand does with the project. A writer takes the project's lock and is
    // refused while another program holds it; a reader takes the lock when it is free (what it
    // brings in line on the way may then be saved) and otherwise opens the project read-only.
    enum class Access { Write, Read };

    explicit Session(Io &io) : m_io(io) {}
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Opens the project at folder. False (said why) when it is no project, when another
    // program holds it and access is Write (the exit status is then exitProjectInUse), or when
    // its node file cannot be read whole; tables that could not be opened are warnings.
    bool open(const QString &folder, Access access = Access::Write);
    // The node an identifier argument names, or null after saying why.
    Node *node(const QString &arg);
    // Opens the project and finds the node an argument names; null (said why) when either fails.
    Node *openAt(const QString &folder, const QString &nodeArg, Access access = Access::Write);
    // The text-file node a path argument names: the path as the project holds it, or a file
    // name that leads to it from here. Null (said why) when it is none of the project's.
    Node *textFile(const QString &arg);

    // Opens the project for reading and brings the catalogs in line when the tree left them
    // behind, as the analysis menu commands do before they count. False (said why) on failure.
    bool openForAnalysis(const QString &folder);
    // A run of the analyses on this project whose notices go to stderr.
    AnalysisRun analysisRun();
    // The exit status of an analysis, after writing the node file when bringing a variable
    // table in line changed the tree (a values node whose children are all gone is no longer
    // one): status when it is not 0, else that of the write.
    int finishAnalysis(int status);

    // Writes the node file when the tree changed (of a project open read-only it says that the
    // change is not saved). The exit status: 1 when it could not be written (said why).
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

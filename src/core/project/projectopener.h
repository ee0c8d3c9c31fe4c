#pragma once

#include "core/project/projectlifecycle.h"
#include "core/project/projectlock.h"
#include "core/project/projectpaths.h"

#include <QString>
#include <QStringList>

#include <functional>

class Node;
class NodeTree;
class ProjectSession;

// What opening a project found, for the front end to present: why it did not open, or what it
// read with a problem, what it put back, and whether it is open read-only. The windows show
// each group in a message of its own; morla-cli writes every entry as a warning line.
struct ProjectOpenReport
{
    bool ok = false;
    QString message; // why the project did not open (empty when the lock was refused)
    QString caption;
    ProjectPaths paths;

    // The lock: Taken, or who holds it (Held) or why it could not be made (Failed).
    ProjectLock::Outcome lock = ProjectLock::Outcome::Taken;
    LockHolder holder;
    QString lockError;
    bool lockRefused = false; // not taken, and the front end chose not to open read-only
    bool readOnly = false;

    QStringList readWarnings;     // the node file was read, but not as it was written
    QString identifiersRaised;    // new nodes get identifiers above those the files still use
    QStringList findings;         // what the cross-check of the project's files found
    bool putBack = false;         // the cross-check changed the tree: it is still to be written
    QString recoveredTable;       // a variable table restored from an interrupted rebuild
    QStringList tableErrors;      // one per variable table that could not be opened
    QStringList tableWarnings;    // tables that opened with a problem
    Node *currentTable = nullptr; // the last values node in tree order whose table opened

    // Every warning, in the order the steps ran (each table error is one).
    QStringList warnings() const;
};

// Opening and creating a project, for the windows and morla-cli alike: the folder checked, the
// lock taken, the node file read whole, the tree cross-checked against the project's files and
// every variable table opened.
class ProjectOpener final
{
public:
    // Decides, when the lock is held by another program or cannot be made (the report's lock,
    // holder and lockError say which), whether the project is opened read-only (true) or not
    // at all (false).
    using LockRefused = std::function<bool(const ProjectOpenReport &)>;

    struct Options
    {
        // The folder was chosen in the open dialog (the message for a folder without a
        // project depends on it).
        bool fromDialog = false;
        // Not set: a project another program holds is not opened.
        LockRefused lockRefused;
    };

    // Reads the project at folder into tree without taking its lock: the node file (a node file
    // that cannot be read whole fails and leaves the tree empty, so that nothing is written
    // over what was not read, and nothing else is looked at), the identifier guard, the
    // cross-check and the variable tables. For readers that hold no session.
    static ProjectOpenReport read(const QString &folder, NodeTree &tree, bool fromDialog = false);

    // Opens the project at folder in session: its names set, its lock taken (or read-only as
    // options.lockRefused decides), then read as read() does; the current table and the last
    // project set. On failure the session holds no project, its lock is released and its
    // tree is empty.
    static ProjectOpenReport open(ProjectSession &session, const QString &folder,
                                  const Options &options);

    // Makes a new project as createProjectNow does and opens it in session: its names set,
    // its lock taken, the files table current and the last project set. On failure the
    // session holds no project and its tree is empty.
    static ProjectResult create(ProjectSession &session, const QString &parentFolder,
                                const QString &typedName, const QStringList &files,
                                NewProjectFolder folder = NewProjectFolder::Make);
};

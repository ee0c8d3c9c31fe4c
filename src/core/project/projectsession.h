#pragma once

#include "core/nodes/nodetree.h"
#include "core/project/projectlock.h"
#include "core/project/projectpaths.h"

#include <QString>

// The open project: its names, its node tree, the text being coded and the marks of pending
// work. The main window holds one and every feature reads and changes it; it has no windows in
// it, so the batch front end uses it too.
class ProjectSession final
{
public:
    ProjectSession();
    ~ProjectSession();
    ProjectSession(const ProjectSession &) = delete;
    ProjectSession &operator=(const ProjectSession &) = delete;

    NodeTree tree;

    QString programFolder;    // folder of the running program, with a trailing separator
    QString lastProject;      // folder of the project last created or opened ("proj1")
    bool projectOpen = false; // the command state in which a project is open

    QString projectName; // empty exactly when no project is open
    QString projectFolder;
    QString projectBase; // projectFolder + "/" + projectName

    // The coding window's text, while it is open (to become the coding window's own).
    QString currentTextFile;
    Node *currentFileNode = nullptr;
    Node *currentVarNode = nullptr; // the values node whose table is current, or null
    bool codingOpen = false;
    bool reindexPending = false; // catalogs must be brought in line with the tree first
    bool deletingNodes = false;  // a confirmed deletion from the Trash is under way

    // Held while this session may change the project; released when it closes. A project
    // opened while another program holds it is read-only: nothing in its folder is written.
    ProjectLock lock;
    bool readOnly() const { return !m_readOnlyFolder.isEmpty(); }
    // Marks the open project's folder read-only (or writable again) for every writer.
    void setReadOnly(bool readOnly);

    bool hasProject() const { return !projectBase.isEmpty(); }
    // The node file's path, or empty when no project is open.
    QString nodeFilePath() const;
    ProjectPaths paths() const;
    void setProject(const ProjectPaths &p);
    // Forgets the open project's names and every node reference and releases its lock (or
    // its read-only mark); the tree itself is left to the caller.
    void clearProject();

private:
    QString m_readOnlyFolder;
};

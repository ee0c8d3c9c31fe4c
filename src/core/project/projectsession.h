#pragma once

#include "core/nodes/nodetree.h"
#include "core/project/projectpaths.h"

#include <QString>

// What Enter, a double click or "Code using latest" does with the selected node.
enum PickMode : int {
    pickNone = 0,
    pickCode = 1,         // code the held range selStart, selLength with the node
    pickRetrieval = 2,    // offer the node to the retrieval dialog
    pickFindNext = 3,     // find the next segment coded with the node
    pickFindPrevious = 4, // find the previous segment coded with the node
    pickExtraCode = 5,    // as pickCode, on the current segment's range
    pickChangeCode = 6,   // as pickCode; the old segment is already removed
    pickCoincidence = 7,  // take the node as first, then second node of the coefficient
    pickCodeRest = 8,     // code every stretch that no segment covers with the node
};

// The program-wide state that the main window holds and every other part reads and changes:
// the open project, its node tree and the marks of pending work, the pick mode and the range
// a coding pick codes. It has no windows in it, so the batch front end uses it too.
class ProjectSession final
{
public:
    ProjectSession();
    ProjectSession(const ProjectSession &) = delete;
    ProjectSession &operator=(const ProjectSession &) = delete;

    NodeTree tree;

    QString programFolder; // folder of the running program, with a trailing separator
    QString lastProject;   // folder of the project last created or opened ("proj1")
    bool projectOpen = false; // the command state in which a project is open

    QString projectName;   // empty exactly when no project is open
    QString projectFolder;
    QString projectBase;   // projectFolder + "/" + projectName

    QString currentTextFile;         // the text open in the coding window
    Node *currentFileNode = nullptr; // the text-file node being coded or reported on
    Node *currentVarNode = nullptr;  // the values node whose table is current, or null
    bool codingOpen = false;
    bool reindexPending = false;     // catalogs must be brought in line with the tree first
    bool deletingNodes = false;      // a confirmed deletion from the Trash is under way

    PickMode pickMode = pickNone;
    int selStart = 0;  // the range a coding pick codes, as catalog positions
    int selLength = 0;

    bool hasProject() const { return !projectBase.isEmpty(); }
    // The node file's path, or empty when no project is open.
    QString nodeFilePath() const;
    ProjectPaths paths() const;
    void setProject(const ProjectPaths &p);
    // Forgets the open project's names and every node reference; the tree itself is left to
    // the caller.
    void clearProject();
};

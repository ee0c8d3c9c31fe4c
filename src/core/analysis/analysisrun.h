#pragma once

#include "core/retrieval/retrievalchain.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Catalog;
class Node;
class NodeTree;
class ProjectSession;
class VariableTable;

// What the code table, the exports and the coincidence report share while they count: the
// open project, and where they say what they are doing. The status text shows the path of each
// counted text file in turn.
struct AnalysisRun
{
    explicit AnalysisRun(ProjectSession &s) : session(s) {}

    ProjectSession &session;
    // The status bar text; empty at the end of a run. May be left unset.
    std::function<void(const QString &)> status;
    // A message box shown in the middle of a run that needs no answer (text, caption). May be
    // left unset.
    std::function<void(const QString &, const QString &)> notice;
    // The chain "value overlap node" that counting the overlaps leaves for a following
    // retrieval without "Set nodes"; empty when nothing was counted.
    RetrievalChain overlapChain;

    void setStatus(const QString &text) const
    {
        if (status)
            status(text);
    }
    void tell(const QString &text, const QString &caption) const
    {
        if (notice)
            notice(text, caption);
    }

    // Shows file's path and opens its catalog without changing
    // anything on disk (a text never coded gets an empty catalog in memory). Null, with *error
    // saying why and naming the catalog file, when the catalog cannot be read. Records that
    // were left out or look wrong are added to *warnings when it is given.
    std::unique_ptr<Catalog> openCatalog(Node *file, QString *error,
                                         QStringList *warnings = nullptr) const;
};

// True when node owns an open variable table (a values node).
bool hasVariableTable(const Node *node);

// The values of v0 in the order of its children, as long as the walk in tree order stays on
// their level: a value with sub nodes of its own is the last one taken.
std::vector<Node *> valueNodes(const Node *v0);

// The node after node in tree order (pre-order), or null at the end of the tree.
const Node *nextInTreeOrder(const Node *node);

// The file name of a path: what follows its last slash or backslash.
QString fileNameOf(const QString &path);

// Brings values node's variable table in line with its children before the rows are paired
// with the children, and makes it the session's current table. False, with *error, when the
// table cannot be brought in line; false with *error empty when the node has no table (left).
bool prepareVariableTable(ProjectSession &session, Node *node, QString *error);

// Leaves the two-node chain "value overlap node" in run.overlapChain, as counting the overlaps
// does: a following retrieval without "Set nodes" retrieves by it.
void leaveOverlapChain(AnalysisRun &run, Node *value, Node *node);

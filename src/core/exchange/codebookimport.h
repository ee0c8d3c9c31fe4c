#pragma once

#include <QString>
#include <QStringList>

class Node;
class NodeTree;
struct ProjectPaths;

// Adds the codes of an exchange codebook (".qdc") to an open project: below the node under,
// nested as in the codebook, with their colours; a code's description becomes its memo (and a
// code that is not codable is marked there, as an archive's import marks it). A code whose
// name a sibling already has is not added again: it is named in existing, and the codes below
// it go below that sibling. Nothing else in the project changes. The codes' GUIDs are kept in
// the project's identifiers file.
//
// The caller holds the project's lock and writes the node file afterwards (the tree is changed
// in memory; memos and the identifiers file are written at once).
struct CodebookImportResult
{
    bool ok = false;
    QString message;        // on failure: what is wrong; then nothing was changed
    int codes = 0;          // codes added
    QStringList existing;   // codes not added because their name exists, one line each
    QStringList notCarried; // what the project has no place for (sets of the codebook)
    QStringList notes;      // what was changed on the way
};

CodebookImportResult importCodebook(NodeTree &tree, const ProjectPaths &paths, Node *under,
                                    const QString &codebookPath);

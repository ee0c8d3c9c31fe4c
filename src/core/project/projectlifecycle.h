#pragma once

#include "core/project/projectpaths.h"

#include <QString>
#include <QStringList>

class NodeTree;

// The steps of creating and opening a project that need no window. The main window runs them
// with its dialogs in between; the batch front end runs them in a row.

// The outcome of a step: on failure the message to show and its caption.
struct ProjectResult
{
    bool ok = true;
    QString message;
    QString caption;

    static ProjectResult failure(const QString &message, const QString &caption)
    {
        return ProjectResult{false, message, caption};
    }
};

// Creates the folder of a new project named name (already checked) in parentFolder: name.mpf,
// without a doubled separator when the parent is the root. Fails with "Project <name> already
// exist in <folder>" when that folder exists, and with "<folder> not created due to unknown
// error" (then the reason) when it cannot be made; both under the caption "Error".
ProjectResult makeProjectFolder(const QString &parentFolder, const QString &name,
                                ProjectPaths *paths);

// Makes the subfolder name in parent (the "Make dir" of the new-project dialog): one folder,
// so the name may not hold a separator or be "." or "..". On success *path is the new folder;
// on failure *error says why, naming the folder.
bool makeSubfolder(const QString &parent, const QString &name, QString *path, QString *error);

// Replaces the tree with a new project's: the top node named name (identifier 0), the files node
// "files" (identifier 1, values state, teal) and one text-file node per path, in order, with the
// identifiers from 2 on.
void buildProjectTree(NodeTree &tree, const QString &name, const QStringList &files);

// Checks that folder holds a project, which it does when it contains the plain file "db1.dbf".
// The message depends on where the folder came from: "Selected folder contains no project" for
// one chosen in the open dialog, "Selected project does not exist" for one given by path.
ProjectResult checkProjectFolder(const QString &folder, bool fromDialog, ProjectPaths *paths);

// Whether creating a project makes its folder, or fills the empty folder that
// makeProjectFolder made for it while the user chose the texts.
enum class NewProjectFolder {
    Make, // no file or folder may have the project folder's name
    Fill, // the project folder is there and empty; the project takes its place
};

// The whole of creating a project without windows: the name check, the check that the parent
// folder lies in no project folder, the project folder, the tree with the given text files,
// the files table and the node file. The files must have passed checkTextFilePath. All or
// nothing: the project is made in a hidden folder beside it (".morla-new-XXXXXX") and renamed
// to its name once it is whole; on failure nothing is left (an empty folder it was to fill is
// left as it was) and the tree is empty.
ProjectResult createProjectNow(const QString &parentFolder, const QString &typedName,
                               const QStringList &files, NodeTree &tree, ProjectPaths *paths,
                               NewProjectFolder folder = NewProjectFolder::Make);

// The largest node identifier that the files of a project folder still use: catalog records,
// the "z__id" column and the names of the variable tables, node memo files. -1 when none.
qint64 highestNodeIdInFiles(const QString &folder);

// After a node file that was read with a problem (nodes may have been lost with it): the next
// free identifier is raised above every identifier the project's files still use, so that a
// new node never takes over the codings, rows or memo of a lost one. Returns the message to
// show when it was raised, else an empty string.
QString guardNodeIdentifiers(NodeTree &tree, const QString &folder);

// Checks the tree just read against what the project's other files say, for the damage users
// do to a project folder, and returns a message for each finding:
// - a row of a values node's table (say the files table) whose node the node file lacks (a
//   line lost from the node file): the node is put back under its values node with the row's
//   name, the tree is marked modified, and new nodes get identifiers above every one in use;
// - a table whose rows name other nodes than the tree's under the same identifiers (a table
//   copied from another project): named, nothing is put back from it;
// - codings in the texts' catalogs of a node that the node file lacks (the line of a code node
//   lost): the node is put back as "Lost node <id>" at the end of the tree, before the Trash,
//   so that its codings are kept, and new nodes get identifiers above every one in use;
// - a text file that holds zero bytes, as no text does (another file saved under its name);
// - a text's memo folder ("memo<id>") that is not a folder: its segment memos cannot be kept.
QStringList crossCheckProject(NodeTree &tree, const QString &folder);

#pragma once

#include <QString>
#include <QStringList>

class Node;
class NodeTree;

// The text files of a project: one text-file node per file under the files node, named by the
// file's full path, in the order the files were chosen.

// A text file's path is at most this long (it is also the "Name" column's size in the files
// table).
inline constexpr int maxTextPathLength = 255;

// The path of entry in folder, without a doubled separator when folder is the root.
QString textFilePath(const QString &folder, const QString &entry);

// Whether path can be a text file of a project. When not, the text to show (as an error with one
// Cancel button): "Filename to long: " and the path for more than 255 characters; for a path that
// the node file or the files table cannot store (a line break, or a character that Windows code
// page 1252 lacks) a message that names the path and the character.
bool checkTextFilePath(const QString &path, QString *message);

// The text-file nodes under the files node, in tree order.
QList<Node *> textFileNodes(const NodeTree &tree);
// True when node is a text-file node: a child of the files node.
bool isTextFileNode(const Node *node);

// Appends one text-file node per path to the files node (state 0, flags 0, teal, the next free
// identifiers). The paths are taken as they are; the chooser has checked them.
void addTextFileNodes(NodeTree &tree, const QStringList &paths);

// Deletes the catalog of the text at textPath in projectFolder (a missing catalog, or one that
// cannot be deleted, is no error) and takes its codings out of the counts ("NumCod") that the
// tables of values nodes keep for their codes. The error texts of counts that could not be
// lowered, one per line; empty when all went well.
QString removeTextCatalog(const NodeTree &tree, const QString &projectFolder,
                          const QString &textPath);

// Takes a text file out of the project: its catalog goes as removeTextCatalog says, then its
// node. The text file itself, its memo folder and its row in the files table stay; the row goes
// when the table is next brought in line with the files node's children. Returns what
// removeTextCatalog returns.
QString removeTextFile(NodeTree &tree, const QString &projectFolder, Node *node);

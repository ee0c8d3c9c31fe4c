#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

class ProjectSession;
class Node;
class NodeTree;
class QCollator;

// What the node commands do to the tree: adding, renaming, colouring, pacifying, sorting,
// moving, and deleting through the Trash node. The main window gathers the input (dialogs,
// questions, the drop position) and calls these; morla-cli calls the same.
//
// Every command keeps the tree one that the node file holds and reads back unchanged: the Trash
// node stays the top node's last child, nothing is added, moved or deleted below the files node,
// and typed names lose what the file cannot keep (leading spaces, line breaks).
//
// The refusal functions return why a command cannot run on a node, or an empty text when it
// can. The windows stay silent on these (their menus mostly prevent them); morla-cli prints them.
class TreeEditor final
{
public:
    enum class Place { Sub, Side }; // add as the last child of S, or of S's parent
    enum class ColorScope { This, ThisAndBelow, Below };
    enum class DropPlace { Before, Into };          // before the target, or as its last child
    enum class DeleteStep { None, ToTrash, Purge }; // what a delete command will do

    // Typed names are at most this long (the dialogs' edit boxes hold no more).
    static constexpr int maxNameLength = 200;

    // Listens to the tree's deletion event for as long as it lives: a values node that leaves
    // the tree closes its variable table, and during a confirmed deletion from the Trash its
    // table file db<id>.dbf and index file go too.
    explicit TreeEditor(ProjectSession &state);
    ~TreeEditor();
    TreeEditor(const TreeEditor &) = delete;
    TreeEditor &operator=(const TreeEditor &) = delete;

    // "Id" followed by the identifier the next new node will get.
    QString defaultName() const;
    // A typed name as the node file keeps it: line breaks become spaces and leading spaces go
    // (the reader drops them, so they would not survive a save).
    static QString typedName(const QString &typed);
    // Why name cannot be a node name as given (a line break, too long), or empty.
    static QString nameProblem(const QString &name);

    bool isBelowFilesNode(const Node *n) const;
    bool isFilesNode(const Node *n) const;

    QString addRefusal(const Node *s, Place place) const;
    // Why name cannot be the name of a new node added at S (a row of a variable table must hold
    // it), or empty.
    QString addNameRefusal(const Node *s, Place place, const QString &name) const;
    // Why a child of parent cannot have name: when parent is a values node, its variable table
    // holds the name in a row, in Windows code page 1252. Empty when it can.
    static QString tableNameProblem(const Node *parent, const QString &name);
    // Adds a node (state 0, the next identifier, flags 0, color) as the last child of S or of
    // S's parent; a new level-1 node goes just before the Trash node. Sets treeModified. Null
    // when refused.
    Node *addNode(Node *s, Place place, const QString &name, quint32 color);

    QString renameRefusal(const Node *s, const QString &name) const;
    // Gives S the name unless it is empty. Sets treeModified either way.
    void rename(Node *s, const QString &name);

    void setColor(Node *s, ColorScope scope, quint32 color);
    // Sets or clears the passive bit; sets treeModified. Collapsing S is the view's part.
    void pacify(Node *s);
    void activate(Node *s);

    QString sortRefusal(const Node *s) const;
    // Orders S's children (one level) by name with collator; equal names keep their order.
    // Sets treeModified. Refused (false) for the top node. The caller reindexes at once.
    bool sortSubTree(Node *s, const QCollator &collator);
    // The collation of "Sort sub tree": the user's locale, case-sensitive; in the C locale,
    // whose collation is plain code-point order, English collation instead.
    static QCollator sortCollator();

    // Why a drop of dragged on target does nothing (no dragged node, the Trash node, the files
    // node or a node below it), or empty.
    QString dropRefusal(const Node *dragged, const Node *target) const;
    // True when the move would put dragged onto itself or into its own subtree.
    static bool isOwnSubtree(const Node *dragged, const Node *target, DropPlace place);
    // Moves dragged before target or as its last child (always as its last child when target
    // is the top node), puts the Trash node last again, sets treeModified and reindexPending.
    // A move into dragged's own subtree changes nothing. False when refused.
    bool dropNode(Node *dragged, Node *target, DropPlace place);

    QString deleteRefusal(const Node *s, bool lower) const;
    // What "this and all lower" (lower false) or "all lower nodes" (lower true) does with S:
    // nothing, move into the Trash, or delete for good (after the user confirms).
    DeleteStep deleteStep(const Node *s, bool lower) const;
    // The Trash node, made as the top node's last child the first time it is needed.
    Node *trashNode();
    // Moves S (lower false) or each of its children in order (lower true) to the end of the
    // Trash. Sets treeModified.
    void moveToTrash(Node *s, bool lower);
    // Deletes S with its subtree (lower false) or S's children with theirs (lower true), with
    // deletingNodes set. Sets treeModified and reindexPending.
    void purge(Node *s, bool lower);
    // The table files that a purge could not delete (the deletion goes on without them), and
    // why; emptied by the call.
    QStringList takeDeletionProblems();

private:
    void nodeAboutToBeDestroyed(Node *n);

    ProjectSession &m_state;
    NodeTree &m_tree;
    QMetaObject::Connection m_deletion;
    QStringList m_problems;
};

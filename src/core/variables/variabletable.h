#pragma once

#include "core/nodes/nodedata.h"
#include "core/platform/dbase/dbftable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Node;
class NodeTree;

// The variable table of a values node: the dBase table db<id>.dbf in the project folder (with
// its index file db<id>.MDX), one row per child of the node, in the order of the children (the
// file order of the rows). Its first five columns are the program's own:
//
//   0 "z__ix"   integer       sort key of the row (index tag "SortIx")      hidden
//   1 "z__id"   integer       identifier of the row's node (tag "NodeId")   hidden
//   2 "Name"    string 255    the row node's name (a text file's path)      read-only
//   3 "SeqNum"  integer       given once and kept; new rows get numbers     read-only
//                             above the highest in the table
//   4 "NumCod"  integer       coding count of the row                       read-only
//   5 ...       the user's variables (integer, or string of a chosen size), editable
//
// A values node keeps its table open in NodeData::varTable while the project is open; the
// variable window shows it. Use variableTable(node) to reach it.
//
// Between two runs of syncVariableTable the rows may lag behind the tree (rows of removed
// files, old names); every operation that rebuilds the table writes the new table as
// "_$tbl.dbf" and renames it over the old one, so there is never a moment without a table.
//
// None of these functions shows anything: they return false (or a result with an error) and
// the table layer's message, which the caller shows.

inline const QString kFieldIx = QStringLiteral("z__ix");
inline const QString kFieldId = QStringLiteral("z__id");
inline const QString kFieldName = QStringLiteral("Name");
inline const QString kFieldSeqNum = QStringLiteral("SeqNum");
inline const QString kFieldNumCod = QStringLiteral("NumCod");
inline const QString kIndexSort = QStringLiteral("SortIx");
inline const QString kIndexNodeId = QStringLiteral("NodeId");
// The five columns above come first in every variable table.
inline constexpr int baseFieldCount = 5;

class VariableTable final : public NodeTable
{
public:
    // A table at path, not open yet.
    explicit VariableTable(const QString &path);
    ~VariableTable() override;
    VariableTable(const VariableTable &) = delete;
    VariableTable &operator=(const VariableTable &) = delete;

    bool open();
    void close();
    bool isOpen() const { return m_table.isOpen(); }
    QString path() const { return m_path; }
    QString errorString() const;

    // The table itself: fields, rows, values, updates. Its row numbers are file order.
    DbfTable &dbf() { return m_table; }
    const DbfTable &dbf() const { return m_table; }
    int rowCount() const { return m_table.rowCount(); }

    // How the variable window shows a column (set by applyColumnSettings; every column is
    // visible and editable until then, and again after each open).
    bool isHidden(int field) const;
    bool isReadOnly(int field) const;
    void setColumnSetting(int field, bool hidden, bool readOnly);

    // The first row whose "Name" equals name, or -1 (a row that is not found leaves its count
    // as it is; the catalogs count by this). The rows are looked up by name in a map made at
    // the first search and made anew after the rows or their names change.
    int findRowByName(const QString &name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // Adds delta to the row's "NumCod" (an empty count counts as 0), or sets it. The column is
    // read-only in the window only; the program writes it here.
    bool addToNumCod(int row, int delta);
    bool setNumCod(int row, int count);
    // Sets the counts of several rows, each (row, count), in one write.
    bool setNumCods(const QList<std::pair<int, int>> &counts);

private:
    // The first row of each name, as it is and case-folded, as of the Name column's stamp.
    struct NameIndex
    {
        quint64 stamp = 0;
        bool built = false;
        QHash<QString, int> exact;
        QHash<QString, int> folded;
    };
    const NameIndex &nameIndex() const;

    QString m_path;
    DbfTable m_table;
    mutable NameIndex m_names;
    mutable QString m_error;
    QList<int> m_hidden;
    QList<int> m_readOnly;
};

// The variable table a node keeps open, or null.
VariableTable *variableTable(const Node *node);

// db<id>.dbf in projectFolder, and the temporary table "_$tbl.dbf" of rebuilds.
QString variableTablePath(const QString &projectFolder, qint32 nodeId);
QString temporaryTablePath(const QString &projectFolder);

// The five columns and the two index tags every variable table has.
QList<DbfField> baseVariableFields();
QList<DbfIndex> variableTableIndexes();

// Creates an empty variable table at path with the five columns and the two index tags.
bool createVariableTable(const QString &path, QString *error);

// Creates owner's table db<id>.dbf with one row per child in order: "z__ix" = firstIndex + k,
// "z__id" = the child's identifier, "Name" = its name, "SeqNum" = k + 1, "NumCod" = 0 for the
// k-th child (k from 0), opens it with the column settings, and stores it in owner's
// NodeData::varTable. The files node's table starts at index 0, other values nodes' at 1. Does not
// touch the node's state.
bool createVariableTableFor(Node *owner, const QString &projectFolder, int firstIndex,
                            QString *error);
// The files node's table db1.dbf for a new project (firstIndex 0).
bool createFilesTable(Node *filesNode, const QString &projectFolder, QString *error);

// Opens node's table db<id>.dbf from projectFolder with the column settings and stores it in
// node's NodeData::varTable (replacing a table the node had).
bool openVariableTable(Node *node, const QString &projectFolder, QString *error);

// The load step of a project: first deals with a "_$tbl.dbf" left by an interrupted rebuild
// (below), then opens the table of every values node (state positive with the values bit) in
// tree order.
struct TableLoadResult
{
    Node *current = nullptr; // the last values node in tree order whose table opened
    QStringList errors;      // one message per table that could not be opened
    QString recovered;       // a message when a table was restored from "_$tbl.dbf"
    QStringList warnings;    // tables that opened with a problem (a damaged header or index)
};
TableLoadResult openVariableTables(NodeTree &tree, const QString &projectFolder);

// A "_$tbl.dbf" in projectFolder is the half-done work of an interrupted rebuild. When a values
// node's db<id>.dbf is missing and every row of the temporary table belongs to a child of that
// node, the temporary table is that table's data: it is renamed to db<id>.dbf and *recovered
// says so. When no values node misses its table, the old table is whole and the temporary table
// is deleted. A temporary table that fits no missing table is left where it is. False (with
// *error) only when a rename or deletion fails.
bool recoverTemporaryTable(NodeTree &tree, const QString &projectFolder, QString *recovered,
                           QString *error);

// What syncVariableTable did.
struct SyncResult
{
    bool showable = false; // the table can be shown: it is in line and the node has children
    bool rebuilt = false;  // the table was rebuilt
    bool dropped = false;  // the node had no children left: its table is deleted, it is no
                           // longer a values node
    QString error;         // the table layer's message; the operation stopped there
    bool ok() const { return error.isEmpty(); }
};

// Brings node's table in line with node's children: one row per child, in their order, with
// the child's identifier and current name. When the rows already match the children's names and
// number nothing is written. Otherwise the table is rebuilt: a row per child, the values of the
// child's old row (found by "z__id") kept, "SeqNum" above the highest for new rows; rows of
// nodes that are no longer children go. A node other than the files node whose children are all
// gone loses its table (files deleted) and its values state. A node without a table gives
// showable false and no error. The caller makes the node's table the current one
// (ProjectSession::currentVarNode), or none when it was dropped.
SyncResult syncVariableTable(NodeTree &tree, Node *node, const QString &projectFolder);

// Marks the first two columns ("z__ix", "z__id") hidden and the next three ("Name", "SeqNum",
// "NumCod") read-only; the user's variables stay editable.
void applyColumnSettings(VariableTable &table);

// Rebuilds table with the columns fields (matched to the old ones by name; new columns empty,
// dropped columns gone), keeping every row in order: the new table is written as "_$tbl.dbf" in
// projectFolder and renamed over the old one, then reopened with the column settings. For
// adding and removing variables.
bool rebuildVariableTable(VariableTable &table, const QList<DbfField> &fields,
                          const QString &projectFolder, QString *error);

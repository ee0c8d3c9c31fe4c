/*
 * Checks and carries out giving a node its own variable table and taking it away, and checks then
 * stores a value typed into a user variable's cell. The two refusal functions return the text to
 * show, empty when the action applies. createValueTable and removeValueTable change the table
 * files first and the node's values state and the tree's modified mark only afterwards, so a
 * failure leaves the state as it was. checkVariableValue is the shared check that setVariableValue
 * runs before it also checks the row and writes the value.
 */
#include "core/variables/valuetables.h"

#include "core/nodes/nodetree.h"
#include "core/variables/variabletable.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Stores text only when a pointer is given and always returns false, so a caller can refuse with a
// single return.
bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The state() > 0 test keeps a node with a negative state from counting as a values node, whatever
// its bits.
bool isValuesNode(const Node *n)
{
    return n->state() > 0 && (n->state() & nsValues);
}

// For a node named "Intro" with id 12 this gives: The node "Intro" (12).
QString label(const Node *n)
{
    return u"The node \""_s + n->name() + u"\" ("_s + QString::number(n->data.id) + u')';
}

} // namespace

// The checks run in this order and the first match wins, so the top node gets its own message even
// when it has no children.
QString createValueTableRefusal(const NodeTree &tree, const Node *node)
{
    if (node == tree.topNode())
        return u"The top node cannot have a variable table."_s;
    if (!node->hasChildren())
        return label(node) + u" has no sub nodes; a variable table has one row per sub node."_s;
    // Either an open table or the values state counts, so a values node whose table failed to open
    // is refused too.
    if (node->data.varTable || isValuesNode(node))
        return label(node) + u" already has a variable table."_s;
    return {};
}

QString removeValueTableRefusal(const NodeTree &tree, const Node *node)
{
    if (!isValuesNode(node))
        return label(node) + u" has no variable table."_s;
    if (node == tree.filesNode())
        return u"The files node's table cannot be removed: it holds the variables of the "
               u"text files."_s;
    return {};
}

// The first index 1 makes "z__ix" start at 1; the files node's table starts at 0.
bool createValueTable(NodeTree &tree, Node *node, const QString &projectFolder, QString *error)
{
    // The table first: a node marked as a values node must never be without one.
    if (!createVariableTableFor(node, projectFolder, 1, error))
        return false;
    tree.setState(node, node->state() | nsValues);
    tree.setTreeModified(true);
    return true;
}

bool removeValueTable(NodeTree &tree, Node *node, const QString &projectFolder, QString *error)
{
    // The path comes from the node's id, so it stays valid after the table object is dropped;
    // wasOpen is taken first so that a failure restores only a table that had been open.
    const QString path = variableTablePath(projectFolder, node->data.id);
    const bool wasOpen = variableTable(node) != nullptr;
    // The table is closed before its files can go.
    node->data.varTable.reset();
    if (!DbfTable::remove(path, error)) {
        // The reopen passes no error pointer: the caller sees why the delete failed, not whether
        // the reopen worked.
        if (wasOpen)
            openVariableTable(node, projectFolder, nullptr);
        return false;
    }
    tree.setState(node, node->state() & ~nsValues);
    tree.setTreeModified(true);
    return true;
}

bool isUserVariable(const VariableTable &table, int field)
{
    // Base columns sit at the positions below baseFieldCount; a column past the table's end is no
    // variable either.
    return field >= baseFieldCount && field < table.dbf().fieldCount() && !table.isHidden(field) &&
           !table.isReadOnly(field);
}

namespace {

// The value to store for text typed into field: empty text is an empty cell.
QVariant typedValue(const DbfField &f, const QString &text)
{
    // A string column keeps the text as typed, blanks included; any other column is trimmed, so "
    // 42 " stores "42" and "   " empties the cell.
    if (f.type == DbfField::Type::String)
        return text;
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

bool checkVariableValue(const VariableTable &table, int field, const QString &text, QString *why)
{
    const DbfTable &dbf = table.dbf();
    // The range is checked before fields().at is reached.
    if (field < 0 || field >= dbf.fieldCount())
        return setError(why, u"The table has no such column."_s);
    const DbfField f = dbf.fields().at(field);
    if (!isUserVariable(table, field))
        return setError(why, u"Column \""_s + f.name +
                                 u"\" is kept by the program and cannot be edited."_s);
    // The check is made on the same converted value that setVariableValue stores.
    return dbf.checkValue(f.name, typedValue(f, text), why);
}

bool setVariableValue(VariableTable &table, int row, int field, const QString &text, QString *why)
{
    if (!checkVariableValue(table, field, text, why))
        return false;
    DbfTable &dbf = table.dbf();
    // The row is checked only after the column, and the message counts rows from 1, so row index 0
    // reads "row 1".
    if (row < 0 || row >= dbf.rowCount())
        return setError(why, u"The table "_s + QDir::toNativeSeparators(table.path()) +
                                 u" has no row "_s + QString::number(row + 1) + u'.');
    const DbfField f = dbf.fields().at(field);
    if (!dbf.setValue(row, f.name, typedValue(f, text)))
        return setError(why, dbf.errorString());
    return true;
}

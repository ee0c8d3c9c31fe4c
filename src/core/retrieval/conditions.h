#pragma once

#include <QString>

#include <vector>

class DbfTable;
class Node;
class NodeTree;

// How a row's value relates to a condition's limiting value: the item index of the "Relation"
// group of the "Specify variable and limiting value" dialog.
enum Relation : int {
    relLess = 0,
    relLessEqual = 1,
    relEqual = 2,
    relGreaterEqual = 3,
    relGreater = 4,
    relNotEqual = 5,
};

// How a condition's result joins the next condition's; the last condition of a list ends it.
enum ConditionJoin : int {
    joinEnd = 0,
    joinAnd = 1,
    joinOr = 2,
};

// One variable condition: column of the variable table, relation and limiting value as typed.
struct Condition
{
    int column = 0;
    int relation = relLess;
    QString value;
    int join = joinEnd;
};

// The conditions of one "Selection", in the order they were given.
using ConditionList = std::vector<Condition>;

// The outcome of testing one row.
struct ConditionResult
{
    bool pass = true;
    QString error; // a limiting value that is not a number for a number column, or a bad column
    bool ok() const { return error.isEmpty(); }
};

// Tests row of table against list (null: no conditions, every row passes). The conditions are
// combined strictly from left to right, without precedence of And over Or: c1 Or c2 And c3 is
// (c1 Or c2) And c3; every condition is evaluated. A string column compares its text with the
// limiting value ordinally, character by character in their cp1252 byte values (case matters, a
// proper prefix sorts first); any other column compares as whole numbers, and a limiting value
// that is no whole number is an error naming the value and the variable.
ConditionResult evaluateConditions(const DbfTable &table, int row, const ConditionList *list);

// The ordinal comparison of two texts: negative, 0 or positive.
int compareOrdinal(const QString &a, const QString &b);

// What applySelection did.
struct SelectionResult
{
    int visited = 0; // children whose mark was set before the run stopped (or all of them)
    QString error;   // why it stopped early
    bool ok() const { return error.isEmpty(); }
};

// Marks each child of node active (passes) or passive (fails) by its row of table: rows and
// children are paired in order. Only the passive bit of a child's state changes, through tree
// so that views follow; the tree's modified mark is left as it was. A row whose test fails with
// an error stops the run there: the children before it keep their new marks, the others their
// old ones.
SelectionResult applySelection(NodeTree &tree, Node *node, const DbfTable &table,
                               const ConditionList *list);

/*
 * Tests rows of a node's variable table against a list of conditions and marks the node's children
 * active or passive by the outcome. evaluateConditions compares text columns ordinally through
 * compareOrdinal and other columns as whole numbers through integerOf. It folds the results from
 * left to right. applySelection pairs rows with children and changes only the passive bit, through
 * the tree.
 */
#include "core/retrieval/conditions.h"

#include "core/nodes/nodetree.h"
#include "core/platform/codepage.h"
#include "core/platform/dbase/dbftable.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// A character's place in the ordinal order: its cp1252 byte, after those the characters that
// cp1252 cannot hold, by their UTF-16 value.
int ordinalKey(QChar c)
{
    const int b = cp1252::fromUnicode(c.unicode());
    // A character that cp1252 lacks sorts after every byte value; for example, U+0100 gets 0x100 +
    // 0x100 = 0x200.
    return b >= 0 ? b : 0x100 + c.unicode();
}

template <typename T> bool relate(int relation, const T &a, const T &b)
{
    switch (relation) {
    case relLess:
        return a < b;
    case relLessEqual:
        return a <= b;
    case relEqual:
        return a == b;
    case relGreaterEqual:
        return a >= b;
    case relGreater:
        return a > b;
    case relNotEqual:
        return a != b;
    }
    // A relation outside 0..5 never holds.
    return false;
}

qint64 integerOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        // year*10000 + month*100 + day keeps date order as integer order, so a limit typed as
        // eight digits in that layout compares with the date.
        return qint64(d.year()) * 10000 + d.month() * 100 + d.day();
    }
    case QMetaType::Double:
        // Doubles are truncated toward zero, so 2.9 compares as 2 and -2.9 as -2.
        return qint64(v.toDouble());
    default:
        return v.toLongLong();
    }
}

} // namespace

int compareOrdinal(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = ordinalKey(a.at(i)) - ordinalKey(b.at(i));
        if (d != 0)
            return d;
    }
    // On an equal prefix the longer text is greater: "ab" against "abc" gives 0 - 1 = -1.
    return int(a.size() > b.size()) - int(a.size() < b.size());
}

ConditionResult evaluateConditions(const DbfTable &table, int row, const ConditionList *list)
{
    ConditionResult r;
    if (!list)
        return r;
    const QList<DbfField> fields = table.fields();
    // With pass starting true and pending And, the first condition's result becomes the running
    // result.
    int pending = joinAnd;
    for (const Condition &c : *list) {
        if (c.column < 0 || c.column >= fields.size()) {
            r.error = u"The variable table %1 has no column %2."_s.arg(table.path()).arg(c.column);
            return r;
        }
        const DbfField &field = fields.at(c.column);
        const QVariant v = table.value(row, c.column);
        bool holds = false;
        if (field.type == DbfField::Type::String) {
            holds = relate(c.relation, compareOrdinal(v.toString(), c.value), 0);
        } else {
            bool isNumber = false;
            // The limit is parsed in base 10 after trimming, so " 12 " is accepted and "1.5" is an
            // error.
            const qint64 limit = c.value.trimmed().toLongLong(&isNumber, 10);
            if (!isNumber) {
                r.error = u"\"%1\" is not a valid integer value for the variable \"%2\"."_s.arg(
                    c.value, field.name);
                return r;
            }
            holds = relate(c.relation, integerOf(v), limit);
        }
        // Take c1 Or c2 And c3 with results true, false, false. First true && true = true, then
        // true || false = true, then true && false = false.
        r.pass = pending == joinAnd ? (r.pass && holds) : (r.pass || holds);
        pending = c.join;
    }
    return r;
}

SelectionResult applySelection(NodeTree &tree, Node *node, const DbfTable &table,
                               const ConditionList *list)
{
    SelectionResult r;
    const bool modified = tree.treeModified();
    const int rows = table.rowCount();
    // Only as many rows as there are children (and the other way round) are visited; any extra
    // rows or children are left as they are.
    for (int row = 0; row < rows && row < node->childCount(); ++row) {
        const ConditionResult c = evaluateConditions(table, row, list);
        if (!c.ok()) {
            r.error = c.error;
            break;
        }
        Node *child = node->child(row);
        // setState is called only when the bit really changes, so children already marked cause no
        // update.
        const int state = c.pass ? (child->state() & ~nsPassive) : (child->state() | nsPassive);
        if (state != child->state())
            tree.setState(child, state);
        ++r.visited;
    }
    // setState may set the modified mark; putting back the earlier value keeps a selection from
    // counting as a change to the tree.
    tree.setTreeModified(modified);
    return r;
}

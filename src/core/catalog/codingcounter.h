#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Node;

// The coding counts ("NumCod") that the variable tables keep: one per text file in the files
// node's table, and one per child code in the table of any other values node. A catalog tells
// the counter what changed; the counter finds the row and updates it. A row that is not found
// leaves that count as it is. Each call returns an error text, empty when all went well.
class CodingCounter
{
public:
    virtual ~CodingCounter() = default;

    // Sets the count of the row whose "Name" equals rowName exactly, in the table of the values
    // node tableNode.
    virtual QString setCount(Node *tableNode, const QString &rowName, int count) = 0;

    // Adds delta to the count of the row whose "Name" equals rowName (exactly, or ignoring case
    // when cs says so), in the table of the values node tableNode.
    virtual QString addToCount(Node *tableNode, const QString &rowName, Qt::CaseSensitivity cs,
                               int delta) = 0;

    // A change of one count: set to delta (set), or delta added to it.
    struct Change
    {
        QString rowName;
        Qt::CaseSensitivity cs = Qt::CaseSensitive; // of an addition; a set matches exactly
        int delta = 0;
        bool set = false;
    };
    // Makes the changes in tableNode's table in their order, as setCount and addToCount would
    // one by one. A counter that writes a table file makes them in one write, so that the
    // table never holds the counts of a step between the first change and the last. The error
    // texts of what could not be made, one per line.
    virtual QString applyChanges(Node *tableNode, const QList<Change> &changes)
    {
        QStringList errors;
        for (const Change &c : changes) {
            const QString e = c.set ? setCount(tableNode, c.rowName, c.delta)
                                    : addToCount(tableNode, c.rowName, c.cs, c.delta);
            if (!e.isEmpty() && !errors.contains(e))
                errors << e;
        }
        return errors.join(u'\n');
    }
};

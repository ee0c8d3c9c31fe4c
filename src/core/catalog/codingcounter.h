#pragma once

#include <QString>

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
};

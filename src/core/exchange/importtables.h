#pragma once

#include "core/exchange/exchangememo.h"
#include "core/exchange/exchangemodel.h"

#include <QHash>
#include <QString>
#include <QStringList>

class ExchangeIds;
class Node;
class NodeTree;

namespace exchange {

// What an import carries into a project's variable tables and node states beyond the texts'
// own values: cases, sets and the variables' descriptions.
//
//   variable with values of texts (their own, or of the cases they belong to)
//                                          a column of the files table
//   case with texts                        the files table's column "Case" names it for each
//                                          of its texts; its values go to its texts' rows
//   case of one code (CodeRef), no texts   the code's row in the table of the code's parent
//                                          (made a values node), with the case's values
//   set "Passive texts" / "Passive codes"  its texts and codes are made passive
//   other set of texts                     a numeric column of the files table: 1 for its
//                                          texts, 0 for the others
//   other set of codes below one node      the same in that node's table, for its sub nodes
//   description of a variable, set, case   an entry in the memo of the node owning the table
//
// Everything else (a case's selections, a set's notes, codes of a set below different nodes,
// values of a case without texts or code) is listed in notCarried by name.
struct TableImport
{
    const Project *model = nullptr;
    NodeTree *tree = nullptr;
    QString projectFolder;
    QHash<QString, Node *> texts; // source GUID -> text-file node
    QHash<QString, Node *> codes; // code GUID -> node
    ExchangeIds *ids = nullptr;   // gets the GUIDs and marks of what is mapped

    QHash<qint32, QList<MemoEntry>> entries; // node identifier -> its memo's entries
    QStringList notCarried;
    QStringList notes;
    QString error; // when importTables fails
};

// Maps the model's variables, cases and sets onto the tables and states of the tree. False
// (with error) only when a table cannot be written; what does not fit is listed.
bool importTables(TableImport &in);

} // namespace exchange

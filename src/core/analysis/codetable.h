#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Node;
struct AnalysisRun;

// The code table of a values node, as "Table output" appends it to the editor: the header line,
// the node's variable table in groups of six columns, then the counts: for the files node the
// segments and characters of every node per text file ("File \ Node ID's", groups of six
// nodes), for another values node the overlap of each value with every other node per text
// file with a "file sum" row per value (groups of five), and the closing lines.
struct CodeTableResult
{
    QStringList lines;
    // Set when there is no table: the node is not a values node (the text of the timed
    // message "No analyse based on ..."), or error says what failed (caption its title).
    QString refusal;
    QString error;
    QString caption;
    bool ok() const { return refusal.isEmpty() && error.isEmpty(); }
};

// Builds the table for selected. The selected node's variable table (and the files node's) is
// brought in line with its children first, so that rows and children pair up.
CodeTableResult codeTableLines(AnalysisRun &run, Node *selected, const QDateTime &when);

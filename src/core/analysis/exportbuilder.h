#pragma once

#include "core/analysis/exportdata.h"

#include <QString>

class Node;
struct AnalysisRun;

// The data set of the SPSS and STATA exports for a values node, counted from the catalogs.
//
// For the files node (files form) there is one record per row of its table, passive text files
// included: the row's columns from the fourth on, then for every exported node the number of
// the text's segments coded with exactly that node and their characters (end - begin + 1).
//
// For another values node v0 (values form) the records go by value (child of v0) and text file
// that is not passive: the row's columns, the file's node identifier, and for every exported
// node how many blocks the value's coded text forms by overlap with the node's, and the
// characters they cover (end - start). Accumulated, there is one record per value with the
// counts summed over the files and the last text file's identifier.
//
// The exported nodes are the tree's nodes in tree order (from the top node in the files form,
// from its first child in the values form), leaving out the files node's branch, the Trash with
// what is in it, and in the values form v0 and its children.
struct ExportBuild
{
    ExportData data;
    // The node has no variable table (the timed message's text), or error says what failed.
    QString refusal;
    QString error;
    bool ok() const { return refusal.isEmpty() && error.isEmpty(); }
};

ExportBuild buildExportData(AnalysisRun &run, Node *selected, bool accumulated);

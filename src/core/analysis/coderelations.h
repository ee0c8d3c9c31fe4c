#pragma once

#include "core/analysis/figuretable.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Node;
class NodeTree;
class ProgressReporter;
struct AnalysisRun;

// The codes a chart shows for a chosen node: every node below it in tree order, leaving out
// the files node with its texts, the Trash with what lies in it, and nodes that are passive
// (themselves or through an ancestor), as the retrieval leaves them out.
std::vector<Node *> codesBelow(const NodeTree &tree, const Node *root);

// Why a node cannot be the root of a chart (a text file's node, the files node, a node without
// codes below it), or empty when it can.
QString codesBelowRefusal(const NodeTree &tree, const Node *root);

// What a cell of the code relations matrix shows.
enum class RelationMeasure {
    Segments,    // blocks of the retrieval "row overlap column", summed over the texts
    Characters,  // their length, end - start + 1 per block, as the coincidence report's olap
    Coefficient, // sum of olap / sum of plus over the texts, as the coincidence report's totals
};

// The figures of one pair of codes over the counted texts: the blocks of "row overlap column",
// the positions both cover (olap) and those either covers (plus).
struct RelationCell
{
    qint64 blocks = 0;
    qint64 overlap = 0;
    qint64 either = 0;
};

// The code relations matrix: for every pair of the codes below a node, the retrieval's and the
// coincidence report's figures over every text that is not sorted out (passive).
struct CodeRelations
{
    const Node *root = nullptr;
    std::vector<Node *> codes;       // rows and columns, in tree order
    std::vector<RelationCell> cells; // row by row, codes.size() squared
    int textsCounted = 0;
    int textsSortedOut = 0;
    QString error;   // a catalog that could not be read, or a root that has no codes below it
    QString caption; // the error's caption
    bool canceled = false;

    bool ok() const { return error.isEmpty() && !canceled; }
    int size() const { return int(codes.size()); }
    const RelationCell &cell(int row, int column) const
    {
        return cells[size_t(row) * codes.size() + size_t(column)];
    }
};

// Counts the matrix of the codes below root. Each text's catalog is read once; progress (may be
// null) shows the texts done, and canceled (may be empty) is asked after each text: when it
// says yes the run stops with canceled set and no figures.
CodeRelations codeRelations(AnalysisRun &run, const Node *root,
                            ProgressReporter *progress = nullptr,
                            const std::function<bool()> &canceled = {});

// A cell's value in a measure; none for the coefficient where plus is 0.
std::optional<double> relationValue(const RelationCell &cell, RelationMeasure measure);
// As the matrix and its CSV show it: a whole number, or the coefficient with four decimals, or
// "n/a".
QString relationText(const RelationCell &cell, RelationMeasure measure);

// "segments", "characters" and "cc"; and back (false for another name).
QString relationMeasureName(RelationMeasure measure);
bool parseRelationMeasure(const QString &name, RelationMeasure *measure);

// The matrix as a table: a header row "code" and each code's path, then one row per code: its
// path and its cells.
FigureTable relationTable(const CodeRelations &relations, RelationMeasure measure);

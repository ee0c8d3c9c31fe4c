#pragma once

#include "core/analysis/figuretable.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class Node;
struct AnalysisRun;

// One code's strip of a text's code line: where the text is coded with the code itself (its
// segments joined where they share positions), in catalog positions, both ends inclusive.
struct CodeLineSpan
{
    qint32 start = 0;
    qint32 end = 0;
};

struct CodeLineStrip
{
    Node *code = nullptr;
    std::vector<CodeLineSpan> spans; // ascending and apart
    int segments = 0;
};

// Where several codes cover the same positions: how many.
struct CodeLineOverlap
{
    CodeLineSpan span;
    int codes = 0;
};

// A text's code line: one strip per code coded in the text, in tree order, leaving out codes
// that are passive or in the Trash; begin and end are the main segment's, the whole text. The
// overlaps are the stretches two or more strips cover, ascending and apart.
struct CodeLine
{
    Node *text = nullptr;
    qint32 begin = 0;
    qint32 end = 0;
    std::vector<CodeLineStrip> strips;
    std::vector<CodeLineOverlap> overlaps;
    int mostCodes = 0; // the most codes at one position
    QString error;
    QString caption;
    bool ok() const { return error.isEmpty(); }
};

// The code line of a text file's node, from its catalog.
CodeLine codeLine(AnalysisRun &run, Node *text);

// The code line as a table: a header row "code", "start", "end", "characters", then one row per
// coded stretch, strip by strip: the code's path and the stretch's catalog positions.
FigureTable codeLineTable(const CodeLine &line);

#pragma once

#include "core/analysis/figuretable.h"

#include <QString>
#include <QStringList>

#include <vector>

class Node;
struct AnalysisRun;

// What a bar of the code frequencies counts.
enum class FrequencyMeasure {
    Segments,   // coded segments of the code, as the code table's N
    Characters, // their characters, as the code table's L
    Texts,      // texts with at least one segment of the code
};

// The figures of one code in one group of texts.
struct FrequencyCell
{
    qint64 segments = 0;
    qint64 characters = 0;
    qint64 texts = 0;
};

// The code frequencies by a variable of the files node: the texts that are not sorted out
// (passive) fall into groups by their value of the variable, and each code below a node is
// counted per group with the code table's counts of its own segments.
struct CodeFrequencies
{
    const Node *root = nullptr;
    QString variable;                 // the column's name as the table has it
    std::vector<Node *> codes;        // in tree order (see codesBelow)
    QStringList groups;               // the values found, in ascending order; noValueText() last
    std::vector<int> groupTexts;      // the texts of each group
    std::vector<FrequencyCell> cells; // code by code, groups.size() per code
    int textsSortedOut = 0;
    QString error;
    QString caption;

    bool ok() const { return error.isEmpty(); }
    const FrequencyCell &cell(int code, int group) const
    {
        return cells[size_t(code) * size_t(groups.size()) + size_t(group)];
    }
};

// The group of the texts whose value is empty.
QString noValueText();

// The user's variables of the files node's table (the columns after the program's own), or
// empty when the project has none.
QStringList fileVariables(AnalysisRun &run);

// Counts the codes below root by the files node's variable (its name as in the table, letter
// case aside). The files node's table is brought in line with the texts first, as the code
// table does.
CodeFrequencies codeFrequencies(AnalysisRun &run, const Node *root, const QString &variable);

// A cell's figure in a measure; with percent, its share of the column in per cent: of the
// group's texts for Texts, of the group's figures of all codes otherwise (0 where that is 0).
double frequencyValue(const CodeFrequencies &f, int code, int group, FrequencyMeasure measure,
                      bool percent);
// As the chart and the table show it: a whole number, or per cent with one decimal.
QString frequencyText(double value, bool percent);

// "segments", "characters" and "texts"; and back (false for another name).
QString frequencyMeasureName(FrequencyMeasure measure);
bool parseFrequencyMeasure(const QString &name, FrequencyMeasure *measure);

// The figures as a table: a header row "code" and each group's value, then one row per code:
// its path and its figures.
FigureTable frequencyTable(const CodeFrequencies &f, FrequencyMeasure measure, bool percent);

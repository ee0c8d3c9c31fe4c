#pragma once

#include <QString>
#include <QStringList>

class Node;
struct AnalysisRun;

// The coincidence report of two nodes: for every text file where either is coded, the coded
// characters of each, of their overlap and of their union, and the coefficient overlap / union,
// then the same summed over those files ("All files"). A text file that is passive is named as
// sorted out. With shares, two more columns give the part of each node's coded text that the
// other covers (overlap / size1 and overlap / size2).
struct CoincidenceResult
{
    QStringList lines; // empty when the project has no files node
    QString error;     // a catalog that could not be read; no lines then
    QString caption;
    bool ok() const { return error.isEmpty(); }
};

CoincidenceResult coincidenceLines(AnalysisRun &run, const Node *first, const Node *second,
                                   bool shares = false);

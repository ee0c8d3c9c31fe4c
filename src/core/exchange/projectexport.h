#pragma once

#include "core/exchange/exchangemodel.h"

#include <QString>
#include <QStringList>

// Writes a project in the exchange format other qualitative analysis programs read: a
// ".qdpx" archive (the project description "project.qde" and the texts under "Sources/") or a
// ".qdc" codebook (the code tree alone).
//
// What goes where:
//   code tree (below the top node, without the files branch and the Trash)   Code, nested
//   node colour                                                              color "#RRGGBB"
//   text file (the node's path)                     TextSource; its plain text in Sources/ as
//                                                   <guid>.txt, a Rich Text original beside it
//   segment                                         PlainTextSelection with one Coding
//   node memo, segment memo                         Note (its Rich Text in Sources/), NoteRef
//   files table's own variables                     Variable, VariableValue in each TextSource
// Positions count characters of the plain text, with each line break one character.
struct ExportResult
{
    bool ok = false;
    QString message;     // on failure: what went wrong, naming the file
    QStringList leftOut; // what the format has no place for, one line each
    int codes = 0;       // counts of what was written
    int sources = 0;
    int codings = 0;
    int notes = 0;
};

ExportResult exportProjectArchive(const QString &projectFolder, const QString &archivePath);
ExportResult exportCodebook(const QString &projectFolder, const QString &codebookPath);

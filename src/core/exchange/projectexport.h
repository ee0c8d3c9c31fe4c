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
//   segment                                         PlainTextSelection with one Coding (the
//                                                   segments of one imported selection: one
//                                                   selection with a Coding each)
//   node memo, segment memo                         Note (its Rich Text in Sources/), NoteRef
//   memo marked "Not codable: ..."                  isCodable="false"
//   files table's own variables                     Variable, VariableValue in each TextSource
//   files table's column that names cases           Case with SourceRef
//   files table's 0/1 columns imported from sets    Set with MemberSource
//   other values nodes' tables                      Variable; each row a Case with CodeRef
//                                                   (0/1 columns imported from sets: Set)
//   passive texts and codes                         Set "Passive texts", Set "Passive codes"
// The GUIDs an import kept (the side file beside the node file) are written back; everything
// else gets GUIDs derived from the project's name and what they stand for.
// Positions count characters of the plain text, with each line break one character.
struct ExportOptions
{
    QString userName; // the name the user gave in Options; empty: "Morla user"
};

struct ExportResult
{
    bool ok = false;
    QString message;      // on failure: what went wrong, naming the file
    QStringList leftOut;  // what the format has no place for, one line each
    QStringList warnings; // what else was said (a damaged identifiers file)
    int codes = 0;        // counts of what was written
    int sources = 0;
    int codings = 0;
    int notes = 0;
};

ExportResult exportProjectArchive(const QString &projectFolder, const QString &archivePath,
                                  const ExportOptions &options = {});
ExportResult exportCodebook(const QString &projectFolder, const QString &codebookPath);

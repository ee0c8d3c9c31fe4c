#pragma once

#include <QString>
#include <QStringList>

class ProjectSession;
class ProgressReporter;

// What reindexing met: the catalogs it could not bring in line (each left as it was) and the
// records it found damaged, one message each, with the caption of the first.
struct ReindexResult
{
    int catalogs = 0; // catalogs read and written back
    int total = 0;    // text files whose catalogs were to be brought in line
    QString caption;
    QStringList messages; // everything met, failures and warnings alike, in order
    QStringList failures; // the catalogs that could not be brought in line (left as they were)
    bool ok() const { return failures.isEmpty(); }
};

// Brings every catalog of the project in line with the tree: for each text-file node in order
// the catalog is read (codings of nodes no longer in the tree are dropped, the rest ordered by
// the tree) and written back, and then its "NumCod" in the files node's table is refreshed. Drives
// the files bar of progress (may be null). Clears reindexPending.
ReindexResult reindexCatalogs(ProjectSession &state, ProgressReporter *progress);

#pragma once

#include "core/exchange/zipfile.h"

#include <QString>
#include <QStringList>

// Makes a new project from an exchange archive (".qdpx") another program wrote: the code tree,
// the texts (copied into a folder beside the project, "<name>_texts"), their codings, the
// memos of codes, texts, codings and the project, and the texts' variables.
//
// Everything is built in a temporary folder inside the parent folder and moved into place at
// the end, so a failed import leaves nothing behind. Nothing is ever written outside the parent
// folder, whatever the archive's names say. What has no place in a project (pictures, PDF,
// audio and video sources, links, sets, graphs, codings of unknown codes or out of range, ...)
// is listed in notCarried, one line each.
struct ImportLimits
{
    ZipLimits zip;
    qint64 maxArchiveSize = qint64(2) << 30;
};

struct ImportResult
{
    bool ok = false;
    QString message;        // on failure: what is wrong, naming the file or element
    QString projectFolder;  // the new project's folder
    QString textFolder;     // the folder the texts were copied into
    QStringList notCarried; // what could not be carried over
    QStringList notes;      // what was changed on the way (renamed variables, project name)
    int codes = 0;
    int texts = 0;
    int codings = 0;
    int memos = 0;
};

// The project is named preferredName when given (else as the archive names it, else as the
// archive file is named), made a valid project name; "_2", "_3", ... are added when a project
// or text folder of that name exists.
ImportResult importProjectArchive(const QString &archivePath, const QString &parentFolder,
                                  const ImportLimits &limits = {},
                                  const QString &preferredName = {});

#pragma once

#include <QString>

// The names of a project's folder and the files in it. A project Alpha lives in the folder
// Alpha.mpf; its node file is Alpha.mpf/Alpha.nod.
struct ProjectPaths
{
    QString name;   // project name (the folder's name without ".mpf")
    QString folder; // full path of the project folder
    QString base;   // folder + "/" + name; the node file is base + ".nod"

    // For a project folder path as the user or the settings give it. The name is the last
    // component cut at its first ".mpf" (a component without ".mpf" is taken whole).
    static ProjectPaths forFolder(const QString &folderPath);
    // For a new project named name inside parentFolder (no doubled separator at the root).
    static ProjectPaths forNewProject(const QString &parentFolder, const QString &name);

    QString nodeFile() const { return base + QStringLiteral(".nod"); }
    // The variable table of the node with this identifier: db<id>.dbf.
    QString tableFile(qint32 nodeId) const;
    // The catalog of the text file at textPath (see catalogFileName below).
    QString catalogFile(const QString &textPath) const;
};

// The catalog of a text file: the codings of one text, kept in the project folder under a name
// made from the text's full path, so that every text has its own file. The last "." of the path
// becomes "_"; the file name N is what follows the last separator, the folder F what precedes
// it; in F the first ":" and every separator become "_"; the catalog is N + "_" + F + ".cat".
// /home/ann/Texts/interview1.rtf gives interview1_rtf__home_ann_Texts.cat. Projects made on
// Windows store paths with "\": C:\Data\interview1.rtf gives interview1_rtf_C__Data.cat, the
// name their catalogs already have, so both separators count. A path without a separator gives
// N = F = the whole path. Returns the file name only.
QString catalogBaseName(const QString &textPath);
// The catalog's full path in projectFolder.
QString catalogFileName(const QString &projectFolder, const QString &textPath);

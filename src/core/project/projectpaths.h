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
    QString tableFile(qint32 nodeId) const { return tableFileIn(folder, nodeId); }

    // Every other file a project folder holds, for the folder's path (with or without a
    // trailing separator):
    // db<id>.dbf, the variable table of a values node (its index file is db<id>.MDX);
    static QString tableFileIn(const QString &projectFolder, qint32 nodeId);
    // _$tbl.dbf, the table a rebuild writes before it takes the place of the old one;
    static QString temporaryTableIn(const QString &projectFolder);
    // NodeMemo<id>.rtf, the memo of a node;
    static QString nodeMemoIn(const QString &projectFolder, qint32 nodeId);
    // memo<id>, the folder of the segment memos of the text-file node with this identifier;
    static QString segmentMemoFolderIn(const QString &projectFolder, qint32 fileId);
    // the catalog of a text file (see catalogFileName).
    static QString catalogIn(const QString &projectFolder, const QString &textPath);

    // folder and entry with one separator between them.
    static QString join(const QString &folder, const QString &entry);
};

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
};

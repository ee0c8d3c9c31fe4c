/*
 * Builds the paths of a project folder and of the files it holds by joining strings. forFolder
 * takes the name and base from a given folder path once its separators are made forward slashes.
 * forNewProject builds the folder from a parent folder and a name. Each *In helper joins a fixed
 * file-name pattern to a folder through join, so the folder may end in a slash or not.
 */
#include "core/project/projectpaths.h"

#include "core/catalog/catalogfilename.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString ProjectPaths::join(const QString &folder, const QString &entry)
{
    if (folder.endsWith(u'/'))
        return folder + entry;
    return folder + u'/' + entry;
}

ProjectPaths ProjectPaths::forFolder(const QString &folderPath)
{
    ProjectPaths p;
    // Stored paths may come from another platform: a backslash separates too.
    QString folder = QDir::fromNativeSeparators(folderPath);
    folder.replace(u'\\', u'/');
    // Trailing slashes are chopped, but a lone "/" is kept so the root stays a path: "a/b//"
    // becomes "a/b", and "/" stays "/".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    p.folder = folder;
    QString last = folder.section(u'/', -1);
    // The first ".mpf" is looked for case-sensitively, wherever it appears. For example,
    // "C:/p/Alpha.mpf" gives last "Alpha.mpf", name "Alpha" and base "C:/p/Alpha.mpf/Alpha".
    const qsizetype mpf = last.indexOf(u".mpf"_s);
    p.name = mpf >= 0 ? last.left(mpf) : last;
    p.base = join(p.folder, p.name);
    return p;
}

ProjectPaths ProjectPaths::forNewProject(const QString &parentFolder, const QString &name)
{
    ProjectPaths p;
    p.name = name;
    // join adds no second slash when the parent is the root, so "/" and "Alpha" give "/Alpha.mpf".
    p.folder = join(QDir::fromNativeSeparators(parentFolder), name + u".mpf"_s);
    p.base = join(p.folder, name);
    return p;
}

QString ProjectPaths::tableFileIn(const QString &projectFolder, qint32 nodeId)
{
    return join(projectFolder, u"db"_s + QString::number(nodeId) + u".dbf"_s);
}

QString ProjectPaths::temporaryTableIn(const QString &projectFolder)
{
    return join(projectFolder, u"_$tbl.dbf"_s);
}

QString ProjectPaths::nodeMemoIn(const QString &projectFolder, qint32 nodeId)
{
    return join(projectFolder, u"NodeMemo"_s + QString::number(nodeId) + u".rtf"_s);
}

QString ProjectPaths::segmentMemoFolderIn(const QString &projectFolder, qint32 fileId)
{
    return join(projectFolder, u"memo"_s + QString::number(fileId));
}

QString ProjectPaths::catalogIn(const QString &projectFolder, const QString &textPath)
{
    return catalogFileName(projectFolder, textPath);
}

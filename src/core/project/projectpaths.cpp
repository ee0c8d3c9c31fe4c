#include "core/project/projectpaths.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QString joinPath(const QString &folder, const QString &entry)
{
    if (folder.endsWith(u'/'))
        return folder + entry;
    return folder + u'/' + entry;
}

} // namespace

ProjectPaths ProjectPaths::forFolder(const QString &folderPath)
{
    ProjectPaths p;
    // Stored paths may come from another platform: a backslash separates too.
    QString folder = QDir::fromNativeSeparators(folderPath);
    folder.replace(u'\\', u'/');
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    p.folder = folder;
    QString last = folder.section(u'/', -1);
    const qsizetype mpf = last.indexOf(u".mpf"_s);
    p.name = mpf >= 0 ? last.left(mpf) : last;
    p.base = joinPath(p.folder, p.name);
    return p;
}

ProjectPaths ProjectPaths::forNewProject(const QString &parentFolder, const QString &name)
{
    ProjectPaths p;
    p.name = name;
    p.folder = joinPath(QDir::fromNativeSeparators(parentFolder), name + u".mpf"_s);
    p.base = joinPath(p.folder, name);
    return p;
}

QString ProjectPaths::tableFile(qint32 nodeId) const
{
    return joinPath(folder, u"db"_s + QString::number(nodeId) + u".dbf"_s);
}

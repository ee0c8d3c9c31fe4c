/*
 * Turns a text's path into one flat catalog file name and, if a project folder is given, puts it
 * in front of that name.
 */
#include "core/catalog/catalogfilename.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString catalogBaseName(const QString &textPath)
{
    QString p = textPath;
    // The last dot of the whole path is taken, so a dotless file name inside a dotted folder has
    // that folder's dot replaced instead.
    const qsizetype dot = p.lastIndexOf(u'.');
    if (dot >= 0)
        p[dot] = u'_';

    const qsizetype sep = std::max(p.lastIndexOf(u'/'), p.lastIndexOf(u'\\'));
    const QString name = sep >= 0 ? p.mid(sep + 1) : p;
    QString folder = sep >= 0 ? p.left(sep) : p;
    const qsizetype colon = folder.indexOf(u':');
    if (colon >= 0)
        folder[colon] = u'_';
    folder.replace(u'/', u'_');
    folder.replace(u'\\', u'_');
    return name + u'_' + folder + u".cat"_s;
}

QString catalogFileName(const QString &projectFolder, const QString &textPath)
{
    QString folder = projectFolder;
    // An empty project folder gets no "/", so the result is the bare file name.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + catalogBaseName(textPath);
}

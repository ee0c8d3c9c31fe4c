/*
 * Derives every memo path from the project folder, the text-file identifier and the segment
 * number, and builds deleting, setting aside and moving on those paths. Moving first sets aside
 * any memo already at the destination, then renames.
 */
#include "core/catalog/segmentmemo.h"

#include "core/project/projectpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString segmentMemoFolder(const QString &projectFolder, qint32 fileId)
{
    return ProjectPaths::segmentMemoFolderIn(projectFolder, fileId);
}

QString segmentMemoFileName(qint32 number)
{
    // rightJustified pads but does not cut, so 7 gives mem00007.rtf and 123456 keeps all six
    // digits.
    return u"mem"_s + QString::number(number).rightJustified(5, u'0') + u".rtf"_s;
}

QString segmentMemoPath(const QString &projectFolder, qint32 fileId, qint32 number)
{
    return segmentMemoFolder(projectFolder, fileId) + u'/' + segmentMemoFileName(number);
}

bool deleteSegmentMemo(const QString &projectFolder, qint32 fileId, qint32 number, QString *error)
{
    const QString path = segmentMemoPath(projectFolder, fileId, number);
    // A missing memo counts as already deleted, so callers may call this for every removed
    // segment.
    if (!QFileInfo(path).isFile())
        return true;
    QFile file(path);
    if (file.remove())
        return true;
    if (error)
        *error = u"The memo file %1 cannot be deleted: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                 file.errorString());
    return false;
}

bool setAsideStaleSegmentMemo(const QString &projectFolder, qint32 fileId, qint32 number,
                              QString *keptAs, QString *error)
{
    const QString path = segmentMemoPath(projectFolder, fileId, number);
    if (!QFileInfo(path).isFile())
        return true;
    const QString folder = segmentMemoFolder(projectFolder, fileId);
    const QString base = u"unattached-"_s + segmentMemoFileName(number);
    QString target = folder + u'/' + base;
    // Tries the plain unattached name first, then numbered names from 2 upward, until one is free,
    // so an earlier set-aside file is never overwritten.
    for (int k = 2; QFileInfo::exists(target); ++k)
        target =
            folder + u"/unattached-"_s + QString::number(k) + u'-' + segmentMemoFileName(number);
    if (!QFile::rename(path, target)) {
        if (error)
            *error = u"The memo file %1 belongs to no segment and cannot be set aside."_s.arg(
                QDir::toNativeSeparators(path));
        return false;
    }
    if (keptAs)
        *keptAs = target;
    return true;
}

bool moveSegmentMemo(const QString &projectFolder, qint32 fileId, qint32 from, qint32 to,
                     QString *error)
{
    const QString source = segmentMemoPath(projectFolder, fileId, from);
    if (from == to || !QFileInfo(source).isFile())
        return true;
    // QFile::rename does not overwrite an existing file, so a memo already at the destination is
    // moved aside first; otherwise the rename would fail.
    if (!setAsideStaleSegmentMemo(projectFolder, fileId, to, nullptr, error))
        return false;
    if (QFile::rename(source, segmentMemoPath(projectFolder, fileId, to)))
        return true;
    // When this rename fails, a memo that was set aside just before stays under its unattached
    // name.
    if (error)
        *error = u"The memo file %1 cannot be given to segment %2."_s.arg(
            QDir::toNativeSeparators(source), QString::number(to));
    return false;
}

#include "coding/segmentmemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString segmentMemoFolder(const QString &projectFolder, qint32 fileId)
{
    return projectFolder + u"/memo"_s + QString::number(fileId);
}

QString segmentMemoFileName(qint32 number)
{
    return u"mem"_s + QString::number(number).rightJustified(5, u'0') + u".rtf"_s;
}

QString segmentMemoPath(const QString &projectFolder, qint32 fileId, qint32 number)
{
    return segmentMemoFolder(projectFolder, fileId) + u'/' + segmentMemoFileName(number);
}

bool deleteSegmentMemo(const QString &projectFolder, qint32 fileId, qint32 number,
                       QString *error)
{
    const QString path = segmentMemoPath(projectFolder, fileId, number);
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

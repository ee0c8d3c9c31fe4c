#include "core/platform/freefilename.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString freeFileName(const QString &path, const QString &ownPath)
{
    const QString own = ownPath.isEmpty() ? QString() : QDir::cleanPath(ownPath);
    // A link that points nowhere is still a name in use: exists() alone would not see it.
    const auto free = [&own](const QString &candidate) {
        const QFileInfo fi(candidate);
        return QDir::cleanPath(candidate) == own || (!fi.exists() && !fi.isSymLink());
    };
    if (free(path))
        return path;
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const QString folder = path.left(path.size() - name.size());
    for (int n = 2;; ++n) {
        const QString candidate = folder + stem + u'-' + QString::number(n) + suffix;
        if (free(candidate))
            return candidate;
    }
}

#include "core/platform/atomicfile.h"

#include <QDir>
#include <QSaveFile>

using namespace Qt::StringLiterals;

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // The project folder is the user's own: a file that cannot be renamed over (another
    // program holds it) is not written in place instead, which would lose atomicity.
    file.setDirectWriteFallback(false);
    auto fail = [&](const QString &what) {
        if (error)
            *error = what + u": "_s + QDir::toNativeSeparators(path) + u" ("_s +
                     file.errorString() + u')';
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(u"Cannot write"_s);
    if (file.write(bytes) != bytes.size())
        return fail(u"Cannot write"_s);
    if (!file.commit())
        return fail(u"Cannot save"_s);
    return true;
}

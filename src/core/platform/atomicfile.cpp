#include "core/platform/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Forces a folder's entries (a rename just made) to the disk; file systems that cannot say so
// are taken as done.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The folders marked read-only, clean and absolute. Catalogs are saved on a worker thread,
// so the list is guarded.
QMutex readOnlyMutex;
QStringList readOnlyFolders;

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool writeAll(int fd, const QByteArray &bytes, int *errorCode)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *errorCode = errno;
            return false;
        }
        if (n == 0) {
            *errorCode = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void setFolderReadOnly(const QString &folder, bool readOnly)
{
    const QString clean = cleanAbsolute(folder);
    const QMutexLocker lock(&readOnlyMutex);
    readOnlyFolders.removeAll(clean);
    if (readOnly)
        readOnlyFolders.append(clean);
}

bool isInReadOnlyFolder(const QString &path)
{
    const QString clean = cleanAbsolute(path);
    const QMutexLocker lock(&readOnlyMutex);
    for (const QString &folder : std::as_const(readOnlyFolders)) {
        if (clean == folder || clean.startsWith(folder.endsWith(u'/') ? folder : folder + u'/'))
            return true;
    }
    return false;
}

bool checkWritableTarget(const QString &path, QString *error)
{
    if (isInReadOnlyFolder(path)) {
        if (error)
            *error = u"Cannot write "_s + shown(path) +
                     u": the project is open read-only, and nothing in it is changed."_s;
        return false;
    }
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return true; // not there yet: it is made as a regular file
    QString why;
    if (S_ISLNK(st.st_mode))
        why = u": it is a symbolic link, and files in a project folder are never written "
              u"through a link. Replace the link by the file it points to."_s;
    else if (!S_ISREG(st.st_mode))
        why = u": it is not a regular file."_s;
    // A file marked read-only is kept as it is, by whoever runs the program (a replacement by
    // rename would not ask the file's own rights).
    else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
             (::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno != ENOENT))
        why = u": it is read-only. Make it writable if it is to be changed."_s;
    // A second name (a hard link) would change with a write in place, or part from the file
    // when it is replaced: either way two names that were one file no longer say the same.
    else if (st.st_nlink > 1)
        why = u": it has %1 names (hard links), and a file in a project folder that has other "
              u"names is never written: they would change with it. Replace it by a copy of its "
              u"own."_s.arg(st.st_nlink);
    if (why.isEmpty())
        return true;
    if (error)
        *error = u"Cannot write "_s + shown(path) + why;
    return false;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &what, int code) {
        if (error)
            *error = what + u" "_s + shown(path) + u" ("_s + systemError(code) +
                     u"). The file was left as it was."_s;
        return false;
    };
    if (!checkWritableTarget(path, error))
        return false;

    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(u"Cannot write"_s, errno);
    auto discard = [&](int code) {
        ::close(fd);
        ::unlink(temporary.constData());
        return code;
    };

    // The new file gets the old one's permissions, or those of a new file.
    struct stat st;
    mode_t mode = 0;
    if (::stat(target.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    int code = 0;
    if (!writeAll(fd, bytes, &code))
        return fail(u"Cannot write"_s, discard(code));
    // A file system may accept the bytes and find out only when they go to the disk that there
    // is no room for them: the old file is replaced only once they are there.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(u"Cannot save"_s, discard(errno));
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temporary.constData());
        return fail(u"Cannot save"_s, e);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(temporary.constData());
        return fail(u"Cannot save"_s, e);
    }
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    return true;
}

QString keepDamagedCopy(const QString &path, QString *error)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    QString copy = path + u".damaged-"_s + stamp;
    for (int i = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++i)
        copy = path + u".damaged-"_s + stamp + u'-' + QString::number(i);
    // A copy of its own, not a second name: a table is then changed in place, which would
    // change a second name's bytes too.
    QFile source(path);
    QString why;
    if (source.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = source.readAll();
        if (source.error() == QFileDevice::NoError && writeFileAtomically(copy, bytes, &why))
            return copy;
        if (why.isEmpty())
            why = source.errorString();
    } else {
        why = source.errorString();
    }
    if (error)
        *error = u"Cannot keep a copy of the damaged file "_s + shown(path) + u" as "_s +
                 shown(copy) + u": "_s + why;
    return {};
}

QStringList removeLeftoverTemporaries(const QString &folder)
{
    if (isInReadOnlyFolder(folder))
        return {};
    // "_$tbl.dbf" itself may hold the only copy of a table's rows: the tables' own recovery
    // deals with it; its index alone is of no use.
    // The project lock leaves its own when its taking is cut short: the whole new lock before
    // it is linked into place, and a stale lock moved aside before it is deleted.
    static const QRegularExpression leftover(
        uR"(^(.+\.(cat|nod|dbf|mdx|rtf)\.[A-Za-z0-9]{6}|morla\.lock\.(new-[A-Za-z0-9]{6}|stale-\d+))$)"_s,
        QRegularExpression::CaseInsensitiveOption);
    const bool tableRebuildLeft = QFileInfo::exists(QDir(folder).filePath(u"_$tbl.dbf"_s));
    QStringList removed;
    const QDir dir(folder);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries) {
        const bool orphanIndex =
            !tableRebuildLeft && fi.fileName().compare(u"_$tbl.mdx"_s, Qt::CaseInsensitive) == 0;
        if ((!orphanIndex && !leftover.match(fi.fileName()).hasMatch()) || fi.isSymLink())
            continue;
        if (fi.lastModified() > before)
            continue;
        if (QFile::remove(fi.filePath()))
            removed << fi.fileName();
    }
    return removed;
}

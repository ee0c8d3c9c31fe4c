#include "core/platform/dbase/dbfformat_p.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

using namespace Qt::StringLiterals;

namespace dbfformat {

quint32 getU16(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
}

quint32 getU32(const QByteArray &b, int at)
{
    return getU16(b, at) | getU16(b, at + 2) << 16;
}

void putU16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void putU32(QByteArray &b, int at, quint32 v)
{
    putU16(b, at, v & 0xFFFF);
    putU16(b, at + 2, v >> 16);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString quoted(const QString &s)
{
    return u'"' + s + u'"';
}

QString shown(const QVariant &v)
{
    return quoted(v.toString());
}

std::filesystem::path fsPath(const QString &p)
{
#if defined(Q_OS_WIN)
    return std::filesystem::path(p.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(p).toStdString());
#endif
}

QString findIndexFile(const QString &tablePath)
{
    const QFileInfo fi(tablePath);
    const QDir dir = fi.absoluteDir();
    const QString base = fi.completeBaseName();
    for (const QString &suffix : {u"MDX"_s, u"mdx"_s}) {
        const QString candidate = dir.filePath(base + u'.' + suffix);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.size() == base.size() + 4 && name.startsWith(base + u'.') &&
            name.endsWith(u".mdx"_s, Qt::CaseInsensitive))
            return dir.filePath(name);
    }
    return {};
}

// A whole number from a cell value or typed text.
Parsed toInteger(const QVariant &v, qint64 *out)
{
    if (!v.isValid() || v.isNull())
        return Parsed::Empty;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Parsed::Bad;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        *out = v.toLongLong();
        return Parsed::Value;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return Parsed::Bad;
        *out = v.toLongLong();
        return Parsed::Value;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e18)
            return Parsed::Bad;
        *out = qint64(d);
        return Parsed::Value;
    }
    default:
        break;
    }
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return Parsed::Empty;
    bool ok = false;
    *out = text.toLongLong(&ok, 10);
    return ok ? Parsed::Value : Parsed::Bad;
}

Parsed toReal(const QVariant &v, double *out)
{
    if (!v.isValid() || v.isNull())
        return Parsed::Empty;
    if (v.typeId() == QMetaType::Bool)
        return Parsed::Bad;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return Parsed::Empty;
        bool ok = false;
        *out = text.toDouble(&ok);
        return ok && std::isfinite(*out) ? Parsed::Value : Parsed::Bad;
    }
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok && std::isfinite(*out) ? Parsed::Value : Parsed::Bad;
}

// Stored number text: blanks (and the NULs some writers pad with) around it, "*" for a value
// that overflowed the column. Anything but these and a plain number is damage.
Parsed storedNumber(const char *data, int length, QByteArray *text)
{
    QByteArray t(data, length);
    t.replace('\0', ' ');
    t = t.trimmed();
    if (t.isEmpty() || t.startsWith('*'))
        return Parsed::Empty;
    for (char c : t) {
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return Parsed::Bad;
    }
    *text = t;
    return Parsed::Value;
}

QString typeName(char code)
{
    switch (code) {
    case 'C':
        return u"text"_s;
    case 'L':
        return u"logical"_s;
    case 'D':
        return u"date"_s;
    default:
        return u"number"_s;
    }
}

// Forces what was written to the disk; false when it did not get there (a full disk shows
// only here for bytes that sat in a buffer).
bool syncToDisk(QFile &f, QString *why)
{
    if (!f.flush()) {
        if (why)
            *why = f.errorString();
        return false;
    }
#if defined(Q_OS_UNIX)
    if (::fsync(f.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
#elif defined(Q_OS_WIN)
    ::_commit(f.handle());
#endif
    return true;
}

// Which file a path names right now, so that a table replaced on disk (renamed over, deleted
// and made anew) is told from the one that was loaded. 0 where the platform cannot say.
quint64 fileIdentity(const QString &path)
{
#if defined(Q_OS_UNIX)
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return quint64(st.st_ino) ^ (quint64(st.st_dev) << 40);
#else
    Q_UNUSED(path);
    return 0;
#endif
}

QByteArray todayBytes()
{
    const QDate d = QDate::currentDate();
    QByteArray b(3, '\0');
    b[0] = char(std::clamp(d.year() - 1900, 0, 255));
    b[1] = char(d.month());
    b[2] = char(d.day());
    return b;
}

} // namespace dbfformat

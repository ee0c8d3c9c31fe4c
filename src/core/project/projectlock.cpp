#include "core/project/projectlock.h"

#include "core/platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kLockName = u"morla.lock"_s;
const QByteArray kFirstLine = "Morla project lock\n";

QByteArray readSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

// The identifier of this boot of the machine: a process of an earlier boot has ended.
QByteArray bootId()
{
    return readSmallFile(u"/proc/sys/kernel/random/boot_id"_s).trimmed();
}

// When the process pid started, in clock ticks since the boot (the 22nd field of its stat
// line), or empty when it cannot be seen. With it a process id given to another program since
// is told from the holder's.
QByteArray processStart(qint64 pid)
{
    const QByteArray stat = readSmallFile(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    // The program name in parentheses may hold spaces: the fields are counted after it.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 3 (the state) is the first after the name; the start time is field 22.
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

QString userName()
{
    struct passwd pw;
    struct passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    const QString fromEnvironment = qEnvironmentVariable("USER");
    return fromEnvironment.isEmpty() ? QString::number(::geteuid()) : fromEnvironment;
}

QString programName()
{
    const QString comm = QString::fromLocal8Bit(readSmallFile(u"/proc/self/comm"_s).trimmed());
    return comm.isEmpty() ? u"morla"_s : comm;
}

QString hostName()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? u"localhost"_s : host;
}

QByteArray lockContents()
{
    const qint64 pid = ::getpid();
    QByteArray text = kFirstLine;
    auto line = [&text](const char *key, const QByteArray &value) {
        QByteArray clean = value;
        clean.replace('\n', ' ');
        text += key + QByteArray("=") + clean + '\n';
    };
    line("user", userName().toUtf8());
    line("host", hostName().toUtf8());
    line("pid", QByteArray::number(pid));
    line("program", programName().toUtf8());
    line("since", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8());
    line("started", processStart(pid));
    line("boot", bootId());
    return text;
}

struct ParsedLock
{
    LockHolder holder;
    QByteArray started;
    QByteArray boot;
};

ParsedLock parseLock(const QByteArray &bytes, const QString &path)
{
    ParsedLock p;
    p.holder.lockFile = path;
    for (const QByteArray &raw : bytes.split('\n')) {
        const qsizetype eq = raw.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = raw.left(eq).trimmed();
        const QByteArray value = raw.mid(eq + 1).trimmed();
        if (key == "user")
            p.holder.user = QString::fromUtf8(value);
        else if (key == "host")
            p.holder.host = QString::fromUtf8(value);
        else if (key == "pid")
            p.holder.pid = value.toLongLong();
        else if (key == "program")
            p.holder.program = QString::fromUtf8(value);
        else if (key == "since")
            p.holder.since = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
        else if (key == "started")
            p.started = value;
        else if (key == "boot")
            p.boot = value;
    }
    return p;
}

// Whether the process that wrote the lock has ended. Only a process of this host can be seen;
// a lock that names none (a file made by hand, or damaged) is taken for a live one, since
// nothing shows that its writer has gone.
bool isStale(const ParsedLock &p)
{
    if (p.holder.host != hostName() || p.holder.pid <= 0)
        return false;
    if (!p.boot.isEmpty() && !bootId().isEmpty() && p.boot != bootId())
        return true; // written before the machine last started
    if (::kill(pid_t(p.holder.pid), 0) != 0 && errno == ESRCH)
        return true;
    // The process id lives, but perhaps as another program's since.
    const QByteArray now = processStart(p.holder.pid);
    return !p.started.isEmpty() && !now.isEmpty() && now != p.started;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Makes path with contents unless it exists: a whole file linked to the name, or, on a file
// system without links, a file made exclusively and then written. 0, or the error number
// (EEXIST when the name is taken).
int createExclusively(const QString &path, const QByteArray &contents)
{
    // Writes and closes fd: 0, or the error number.
    auto writeAndClose = [&](int fd) {
        int error = 0;
        writeAll(fd, contents, &error);
        ::close(fd);
        return error;
    };
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".new-XXXXXX";
    if (const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); fd >= 0) {
        ::fchmod(fd, 0644);
        if (const int error = writeAndClose(fd)) {
            ::unlink(temporary.constData());
            return error;
        }
        const int r = ::link(temporary.constData(), target.constData());
        const int e = errno;
        ::unlink(temporary.constData());
        if (r == 0)
            return 0;
        if (e == EEXIST)
            return EEXIST;
        if (e != EPERM && e != ENOTSUP && e != EOPNOTSUPP && e != ENOSYS)
            return e;
        // No links on this file system: the exclusive create alone decides.
    }
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    if (const int error = writeAndClose(fd)) {
        ::unlink(target.constData());
        return error;
    }
    return 0;
}

// Moves the stale lock file (bytes as read) out of the way. Another process may have taken it
// over since it was read: what was moved is then put back.
void removeStaleLock(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray aside = target + ".stale-" + QByteArray::number(qint64(::getpid()));
    if (::rename(target.constData(), aside.constData()) != 0)
        return;
    if (readSmallFile(QFile::decodeName(aside)) != bytes)
        ::link(aside.constData(), target.constData()); // a fresh lock: back where it was
    ::unlink(aside.constData());
}

} // namespace

ProjectLock::~ProjectLock()
{
    release();
}

QString ProjectLock::lockFilePath(const QString &folder)
{
    return QDir(folder).filePath(kLockName);
}

ProjectLock::Outcome ProjectLock::acquire(const QString &folder, LockHolder *holder, QString *error)
{
    release();
    const QString path = lockFilePath(folder);
    const QByteArray contents = lockContents();
    // A few rounds: a stale lock moved away may be taken by another process in between.
    for (int round = 0; round < 5; ++round) {
        const int e = createExclusively(path, contents);
        if (e == 0) {
            m_path = path;
            m_contents = contents;
            return Outcome::Taken;
        }
        if (e != EEXIST && !QFile::exists(path)) {
            if (error)
                *error = u"Cannot make the lock file "_s + QDir::toNativeSeparators(path) +
                         u" ("_s + systemError(e) + u")."_s;
            return Outcome::Failed;
        }
        // The name is taken (or the lock file is there though no new one can be made).
        const QByteArray bytes = readSmallFile(path);
        if (bytes.isEmpty() && !QFile::exists(path))
            continue; // released in between
        const ParsedLock found = parseLock(bytes, path);
        if (!isStale(found)) {
            if (holder)
                *holder = found.holder;
            return Outcome::Held;
        }
        removeStaleLock(path, bytes);
    }
    if (error)
        *error = u"Cannot take the lock file "_s + QDir::toNativeSeparators(path) +
                 u": other programs keep taking it."_s;
    return Outcome::Failed;
}

void ProjectLock::release()
{
    if (m_path.isEmpty())
        return;
    // Only the file this object made: one put there by another process stays.
    if (readSmallFile(m_path) == m_contents)
        QFile::remove(m_path);
    m_path.clear();
    m_contents.clear();
}

std::optional<LockHolder> ProjectLock::holderOf(const QString &folder)
{
    const QString path = lockFilePath(folder);
    if (!QFile::exists(path))
        return std::nullopt;
    const ParsedLock found = parseLock(readSmallFile(path), path);
    if (isStale(found))
        return std::nullopt;
    return found.holder;
}

QString ProjectLock::heldMessage(const QString &folder, const LockHolder &h)
{
    const QString user = h.user.isEmpty() ? u"an unknown user"_s : h.user;
    const QString host = h.host.isEmpty() ? u"an unknown computer"_s : h.host;
    QString process = h.pid > 0 ? u"process "_s + QString::number(h.pid) : u"a program"_s;
    if (!h.program.isEmpty())
        process += u", "_s + h.program;
    const QString since = h.since.isValid()
                              ? u" since "_s + h.since.toLocalTime().toString(u"yyyy-MM-dd hh:mm"_s)
                              : QString();
    return u"The project "_s + QDir::toNativeSeparators(folder) + u" is in use by "_s + user +
           u" on "_s + host + u" ("_s + process + u')' + since +
           u"\n\nOnly one program at a time may change a project. If that program is no longer "
           u"running, delete the lock file "_s +
           QDir::toNativeSeparators(h.lockFile) + u" and open the project again."_s;
}

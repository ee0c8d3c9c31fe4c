#include "support/core/fulldisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace morlatest {

namespace {

const char kFiller[] = "zz-filler";

} // namespace

FullDisk::FullDisk(int kilobytes)
{
    if (::geteuid() != 0) {
        m_skipReason = u"a full disk needs a tmpfs of its own, which only root can mount"_s;
        return;
    }
    if (!m_dir.isValid()) {
        m_skipReason = u"no temporary folder for the mount point"_s;
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        m_skipReason = u"cannot mount a tmpfs: "_s + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString FullDisk::path() const
{
    return m_mounted ? m_dir.path() : QString();
}

QString FullDisk::filePath(const QString &name) const
{
    return m_mounted ? m_dir.filePath(name) : QString();
}

bool FullDisk::fill(qint64 leaveBytes)
{
    if (!m_mounted)
        return false;
    // The room to leave is taken first by a file of its own, given back once the rest is full.
    const QString room = m_dir.filePath(u"zz-room"_s);
    if (leaveBytes > 0) {
        // Written, not only sized: a file of holes takes no room.
        QFile f(room);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(leaveBytes, 'r')) != leaveBytes)
            return false;
    }
    const QByteArray filler = QFile::encodeName(m_dir.filePath(QString::fromLatin1(kFiller)));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Big pieces first, then ever smaller ones, down to single bytes.
    const QByteArray block(64 * 1024, 'z');
    for (qsizetype piece = block.size(); piece > 0; piece /= 2) {
        while (::write(fd, block.constData(), size_t(piece)) == piece) {
        }
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    if (leaveBytes > 0)
        QFile::remove(room);
    return full;
}

void FullDisk::makeRoom()
{
    if (m_mounted)
        QFile::remove(m_dir.filePath(QString::fromLatin1(kFiller)));
}

} // namespace morlatest

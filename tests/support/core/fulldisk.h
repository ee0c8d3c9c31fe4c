#pragma once

#include <QString>
#include <QTemporaryDir>

namespace morlatest {

// A small file system of its own (tmpfs) for tests of writes that meet a full disk: files are
// put there while there is room, then fill() takes what room is left, and every write that
// needs more fails as on a full disk. Mounting needs root (as the tests have in CI); elsewhere
// isReady() is false and skipReason() says why.
class FullDisk final
{
public:
    explicit FullDisk(int kilobytes = 1024);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isReady() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    // The mount point; empty when not ready.
    QString path() const;
    QString filePath(const QString &name) const;

    // Takes every byte of room that is left but leaveBytes (whole pages of 4 KB: a small file
    // such as the project's lock file takes one); false when the file system did not fill.
    bool fill(qint64 leaveBytes = 0);
    // Gives the room back.
    void makeRoom();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_skipReason;
};

} // namespace morlatest

// Skips the test when the full disk cannot be had here.
#define MORLA_REQUIRE_FULL_DISK(disk)                                                              \
    do {                                                                                           \
        if (!(disk).isReady())                                                                     \
            QSKIP(qPrintable((disk).skipReason()));                                                \
    } while (false)

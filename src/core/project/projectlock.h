#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Who holds a project's lock, as its lock file says.
struct LockHolder
{
    QString user;
    QString host;
    qint64 pid = 0;
    QString program;  // the holder's program name, e.g. "morla-cli"
    QDateTime since;  // when the lock was taken
    QString lockFile; // the lock file's path
};

// One writer per project. While a process may change a project, the project folder holds the
// lock file "morla.lock" naming the user, the host, the process and the time it was taken. A
// second process finds it there and does not write (it may open the project read-only). A
// lock whose process has ended on this host (a crash) is stale and is taken over; a lock of
// another host is never taken over, as its process cannot be seen from here.
//
// The file is made whole beside the lock and then linked to its name, which fails when the
// name exists: of two processes taking the lock at once, exactly one wins, and no one ever
// reads a lock file written in part.
class ProjectLock final
{
public:
    enum class Outcome {
        Taken,  // this process holds the lock now
        Held,   // another live process holds it (*holder says who)
        Failed, // the lock file cannot be made (*error says why)
    };

    ProjectLock() = default;
    ~ProjectLock();
    ProjectLock(const ProjectLock &) = delete;
    ProjectLock &operator=(const ProjectLock &) = delete;

    // Takes the lock of folder (releasing any other held by this object first). When no lock
    // file can be made (a full disk, a folder that takes no new file) the lock is not taken:
    // Failed, and *error names the lock file and the reason. A program that then went on to
    // write could meet another writer that found no lock either.
    Outcome acquire(const QString &folder, LockHolder *holder, QString *error);
    // Removes the lock file when it is still the one this object made.
    void release();
    bool isHeld() const { return !m_path.isEmpty(); }

    // The live holder of folder's lock, or nothing when no process holds it (no lock file,
    // or a stale one).
    static std::optional<LockHolder> holderOf(const QString &folder);
    // The lock file's path in folder.
    static QString lockFilePath(const QString &folder);
    // What a second writer is told: who holds the project and since when, then (after an
    // empty line) what to do about a lock that outlived its program.
    static QString heldMessage(const QString &folder, const LockHolder &holder);

private:
    QString m_path;
    QByteArray m_contents;
};

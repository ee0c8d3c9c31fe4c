#include "core/project/projectcleanup.h"

#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectlock.h"
#include "core/project/projectpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

// A folder is entered only when it is a real folder: a symbolic link, even to a folder, is not.
bool isRealFolder(const QFileInfo &fi)
{
    return !fi.isSymLink() && fi.isDir();
}

void collectFolder(const QString &folder, ProjectErasePlan &plan, const QString &skip)
{
    plan.directories.append(folder);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase | QDir::DirsLast);
    for (const QFileInfo &fi : entries) {
        const QString name = fi.fileName();
        if (name.startsWith(u'.') || fi.isSymLink())
            continue;
        const QString path = childPath(folder, name);
        if (path == skip)
            continue;
        if (fi.isDir()) {
            collectFolder(path, plan, skip);
        } else if (fi.isFile()) {
            // The owner-write bit itself, not whether this process may write: a read-only
            // file stays even for a user who could write it anyway.
            if (fi.permissions() & QFileDevice::WriteOwner)
                plan.files.append(path);
        }
        // Sockets, pipes and devices are passed over.
    }
}

// True when no folder on the way from the project folder down to path's own folder has become
// a symbolic link since the lists were made: a file is then removed where it was found.
bool stillInsideProject(const QString &projectFolder, const QString &path)
{
    QString at = QFileInfo(path).path();
    while (at.size() >= projectFolder.size() && at.startsWith(projectFolder)) {
        if (!isRealFolder(QFileInfo(at)))
            return false;
        at = QFileInfo(at).path();
    }
    return true;
}

// Why the file at path is not erased, or an empty string when it may be: only a regular file
// that its owner may write goes, and with throughFolders (a text file, which may be anywhere)
// only one reached through no symbolic link. A project folder's own files are checked for
// links on the way down from the folder (stillInsideProject).
QString whyKept(const QString &path, bool throughFolders)
{
    if (!QDir::isAbsolutePath(path))
        return u"its path does not begin at the root folder"_s;
    const QString clean = QDir::cleanPath(path);
    const QFileInfo fi(clean);
    if (fi.isSymLink())
        return u"it is a symbolic link"_s;
    for (QString at = fi.path(); throughFolders;) {
        if (QFileInfo(at).isSymLink())
            return u"it is reached through the symbolic link "_s + QDir::toNativeSeparators(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    if (!fi.exists())
        return u"it does not exist"_s;
    if (!fi.isFile())
        return u"it is not a regular file"_s;
    // The owner-write bit itself, not whether this process may write: a read-only file stays
    // even for a user who could write it anyway.
    if (!(fi.permissions() & QFileDevice::WriteOwner))
        return u"it is read-only"_s;
    if (fi.fileName().startsWith(u'.'))
        return u"it is hidden"_s;
    return {};
}

// Whether the user's trash can be used: its data folder is there (made where it is missing,
// as the desktop's rules ask of a program that writes there) and holds a folder "Trash" or may
// hold one. Where it cannot, QFile::moveToTrash would take a folder "files" beside the current
// folder for the trash.
bool usableHomeTrash()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data) || !QFileInfo(data).isDir())
        return false;
    const QFileInfo trash(data + u"/Trash"_s);
    if (trash.isSymLink())
        return false;
    return trash.exists() ? trash.isDir() : QFileInfo(data).isWritable();
}

bool isBelow(const QString &path, const QString &folder)
{
    return path.startsWith(folder) && path.size() > folder.size() &&
           (folder.endsWith(u'/') || path.at(folder.size()) == u'/');
}

// What erasing goes by: the plan's files and folders as sets, and what has gone so far.
struct EraseState
{
    const ProjectErasePlan &plan;
    QSet<QString> files;
    QSet<QString> folders;
    QStringList goneFolders; // folders that went whole
    QSet<QString> gone;      // files that went one by one
    ProjectEraseOutcome outcome;
    bool homeTrash = usableHomeTrash();

    explicit EraseState(const ProjectErasePlan &p)
        : plan(p), files(p.files.cbegin(), p.files.cend()),
          folders(p.directories.cbegin(), p.directories.cend())
    {}

    bool wentWithAFolder(const QString &path) const
    {
        return std::any_of(goneFolders.cbegin(), goneFolders.cend(),
                           [&path](const QString &f) { return isBelow(path, f); });
    }

    // Whether folder holds nothing but what the plan lists, each still as it was listed
    // (skip, the lock file, aside): it may then go whole.
    bool holdsOnlyListed(const QString &folder, const QString &skip = QString()) const
    {
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &fi : entries) {
            const QString path = childPath(folder, fi.fileName());
            if (path == skip)
                continue;
            if (fi.isSymLink())
                return false;
            if (fi.isDir()) {
                if (!folders.contains(path) || !holdsOnlyListed(path))
                    return false;
            } else if (!files.contains(path) || !whyKept(path, false).isEmpty()) {
                return false;
            }
        }
        return true;
    }

    // Moves path to the trash, or deletes it where there is none. False when it is still there.
    bool discard(const QString &path, bool folder)
    {
        QString inTrash;
        if (homeTrash && QFile::moveToTrash(path, &inTrash)) {
            if (QDir::isAbsolutePath(inTrash))
                return true;
            // A trash that could not be set up is taken by Qt for a folder "files" beside the
            // current folder: what went there comes back, and is deleted below.
            if (!QFile::rename(inTrash, path)) {
                outcome.left.append(path + u" (moved to "_s + QDir(inTrash).absolutePath() + u')');
                return true;
            }
        }
        // Nothing was moved: the trash could not take it, and the file or folder is whole.
        const bool deleted = folder ? QDir(path).removeRecursively() : QFile::remove(path);
        if (deleted)
            outcome.deletedForGood.append(path);
        return deleted;
    }

    // Moves folder to the trash as one, with everything listed in it.
    bool discardFolder(const QString &folder)
    {
        if (!discard(folder, true))
            return false;
        goneFolders.append(folder);
        ++outcome.erased;
        for (const QString &f : plan.files)
            outcome.erased += isBelow(f, folder) ? 1 : 0;
        for (const QString &d : plan.directories)
            outcome.erased += isBelow(d, folder) ? 1 : 0;
        return true;
    }

    void discardFile(const QString &path, bool projectFile)
    {
        const QString clean = QDir::cleanPath(path);
        if (gone.contains(clean) || wentWithAFolder(clean))
            return; // a text file kept in the project folder went with the folder's files
        const bool safe = whyKept(clean, !projectFile).isEmpty() &&
                          (!projectFile || stillInsideProject(plan.projectFolder, clean));
        if (safe && discard(clean, false)) {
            gone.insert(clean);
            ++outcome.erased;
        } else {
            outcome.left.append(path);
        }
    }
};

} // namespace

QStringList ProjectErasePlan::fileLines() const
{
    QStringList lines = files;
    if (withTextFiles) {
        lines.append(QString::fromUtf16(textFilesMarker));
        lines.append(textFiles);
    }
    return lines;
}

ProjectErasePlan planProjectErase(const QString &folder, bool withTextFiles)
{
    ProjectErasePlan plan;
    const ProjectPaths paths = ProjectPaths::forFolder(folder);
    plan.projectFolder = paths.folder;
    plan.withTextFiles = withTextFiles;
    if (isRealFolder(QFileInfo(paths.folder)))
        collectFolder(paths.folder, plan, ProjectLock::lockFilePath(paths.folder));
    else
        plan.directories.append(paths.folder);

    if (withTextFiles) {
        NodeTree tree;
        const NodeFileResult read = readNodeFile(tree, paths.nodeFile());
        if (!read.ok) {
            // A node file read only in part names no file with certainty: none is listed.
            plan.nodeFileMessage = read.message;
            plan.nodeFileCaption = read.caption;
        } else if (const Node *files = tree.filesNode()) {
            for (const auto &c : files->children()) {
                const QFileInfo fi(c->name());
                if (fi.isAbsolute() && !fi.exists() && !fi.isSymLink())
                    continue; // gone already: nothing to erase
                const QString why = whyKept(c->name(), true);
                if (why.isEmpty())
                    plan.textFiles.append(c->name());
                else
                    plan.keptTextFiles.append(c->name() + u": "_s + why);
            }
        }
    }
    return plan;
}

bool lockProjectToErase(ProjectLock &lock, const QString &folder, QString *error, bool *inUse)
{
    *inUse = false;
    LockHolder holder;
    switch (lock.acquire(ProjectPaths::forFolder(folder).folder, &holder, error)) {
    case ProjectLock::Outcome::Taken:
        return true;
    case ProjectLock::Outcome::Held:
        *inUse = true;
        *error = ProjectLock::heldMessage(ProjectPaths::forFolder(folder).folder, holder);
        return false;
    case ProjectLock::Outcome::Failed:
        break;
    }
    return false;
}

ProjectEraseOutcome eraseProject(const ProjectErasePlan &plan, ProjectLock &lock)
{
    EraseState state(plan);
    const QString top = plan.projectFolder;
    const QString lockFile = ProjectLock::lockFilePath(top);
    // The folders' lists expect an existing current folder, and one that goes would not be.
    QDir::setCurrent(QFileInfo(top).path());

    // A project folder that holds nothing but what is listed goes to the trash as one, from
    // where it can be restored whole. The lock goes just before it.
    const bool whole = !plan.directories.isEmpty() && plan.directories.first() == top &&
                       isRealFolder(QFileInfo(top)) && state.holdsOnlyListed(top, lockFile);
    if (whole) {
        lock.release();
        if (state.holdsOnlyListed(top) && state.discardFolder(top)) {
            for (const QString &f : plan.textFiles)
                state.discardFile(f, false);
            return state.outcome;
        }
    }

    // Otherwise each subfolder that holds only what is listed goes as one, the rest file by
    // file.
    for (const QString &d : plan.directories) {
        if (d != top && !state.wentWithAFolder(d) && isRealFolder(QFileInfo(d)) &&
            stillInsideProject(top, d) && state.holdsOnlyListed(d))
            state.discardFolder(d);
    }
    for (const QString &f : plan.files)
        state.discardFile(f, true);
    for (const QString &f : plan.textFiles)
        state.discardFile(f, false);

    lock.release();
    for (auto it = plan.directories.crbegin(); it != plan.directories.crend(); ++it) {
        if (state.wentWithAFolder(*it) || state.goneFolders.contains(*it))
            continue;
        const QString parent = QFileInfo(*it).path();
        // rmdir removes only an empty, real folder; a link put in a folder's place stays.
        if (QDir(parent).rmdir(QFileInfo(*it).fileName()))
            ++state.outcome.erased;
        else
            state.outcome.left.append(*it);
    }
    return state.outcome;
}

bool checkProjectFolderToErase(const QString &folder, QString *error)
{
    const ProjectPaths paths = ProjectPaths::forFolder(folder);
    const QFileInfo fi(paths.folder);
    if (!fi.fileName().contains(u".mpf"_s)) {
        *error = paths.folder + u" contains no project"_s;
        return false;
    }
    if (fi.isSymLink()) {
        *error = paths.folder + u" is a symbolic link, not a project folder"_s;
        return false;
    }
    if (!fi.isDir()) {
        *error = u"Selected project does not exist: "_s + paths.folder;
        return false;
    }
    return true;
}

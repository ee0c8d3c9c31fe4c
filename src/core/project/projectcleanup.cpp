#include "core/project/projectcleanup.h"

#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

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

void collectFolder(const QString &folder, ProjectErasePlan &plan)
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
        if (fi.isDir()) {
            collectFolder(path, plan);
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
        collectFolder(paths.folder, plan);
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
            for (const auto &c : files->children())
                plan.textFiles.append(c->name());
        }
    }
    return plan;
}

ProjectEraseOutcome eraseProject(const ProjectErasePlan &plan)
{
    ProjectEraseOutcome outcome;
    QSet<QString> gone;
    auto removeFile = [&](const QString &path, bool projectFile) {
        const QString clean = QDir::cleanPath(path);
        if (gone.contains(clean))
            return; // a text file kept in the project folder went with the folder's files
        // Only an absolute path names one file wherever the process stands; a text file's path
        // written for another system is left alone.
        const bool safe = QDir::isAbsolutePath(clean) &&
                          (!projectFile || stillInsideProject(plan.projectFolder, clean));
        // Removing a file needs no write permission on the file itself here, so a read-only
        // text file goes without being made writable first, and a link goes without its
        // target being touched.
        if (safe && QFile::remove(clean)) {
            gone.insert(clean);
            ++outcome.erased;
        } else {
            outcome.left.append(path);
        }
    };
    for (const QString &f : plan.files)
        removeFile(f, true);
    for (const QString &f : plan.textFiles)
        removeFile(f, false);

    for (auto it = plan.directories.crbegin(); it != plan.directories.crend(); ++it) {
        const QString parent = QFileInfo(*it).path();
        QDir::setCurrent(parent);
        // rmdir removes only an empty, real folder; a link put in a folder's place stays.
        if (QDir(parent).rmdir(QFileInfo(*it).fileName()))
            ++outcome.erased;
        else
            outcome.left.append(*it);
    }
    return outcome;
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

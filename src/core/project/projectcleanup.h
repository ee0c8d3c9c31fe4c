#pragma once

#include <QString>
#include <QStringList>

class ProjectLock;

// Erasing a project from the disk: what goes (the project folder with its subfolders and the
// files in them, and on request the text files the project uses) and the erasing itself.
//
// Only what the user may plainly throw away is listed: regular files whose owner may write them,
// and real folders. Read-only files, hidden entries (names beginning with "."), special files
// and symbolic links are passed over; a link is neither listed nor entered, so nothing outside
// the project folder is reached through one. A folder that keeps such an entry cannot be
// removed, and the erase then reports it as left. The same holds for the text files, which are
// only the paths the node file names: one that is a link, or is reached through a linked
// folder, is never erased.
//
// What is erased goes to the desktop's trash, from where the user can restore it; only where
// there is no trash is it deleted for good. A folder that goes whole goes to the trash as one.

// The line that separates the project's own files from its text files in the files list.
inline constexpr char16_t textFilesMarker[] = u"****** text files used by project ******";

struct ProjectErasePlan
{
    QString projectFolder;
    // The project folder first, then each subfolder in the order found (a folder before the
    // folders inside it).
    QStringList directories;
    // The files of those folders, in the order found.
    QStringList files;
    bool withTextFiles = false;
    // The paths of the text files the node file names that are erased (only with text files).
    QStringList textFiles;
    // The text files the node file names that are not erased, each as "<path>: <why>" (a link,
    // reached through a linked folder, read-only, hidden, not a regular file).
    QStringList keptTextFiles;
    // With text files, when the node file could not be read: its message and caption. No text
    // file is listed then.
    QString nodeFileMessage;
    QString nodeFileCaption;

    // The files list as it is shown: the files, then (with text files) the marker line and the
    // text files.
    QStringList fileLines() const;
};

// Gathers what erasing the project in folder removes. With withTextFiles the node file is read
// for the text files of the files node. The project's lock file is not listed.
ProjectErasePlan planProjectErase(const QString &folder, bool withTextFiles);

// Takes the lock of the project in folder for erasing it, so that no program changes the
// project while it goes (the erase releases it before the folder goes). False with *error set
// (whom the project is in use by, or why no lock could be made); *inUse says the first.
bool lockProjectToErase(ProjectLock &lock, const QString &folder, QString *error, bool *inUse);

struct ProjectEraseOutcome
{
    int erased = 0;   // files and folders that went
    QStringList left; // files and folders that could not be erased, in the order tried
    // What went for good because there was no trash to move it to (a folder stands for what
    // it held).
    QStringList deletedForGood;
    bool erasedAll() const { return left.isEmpty(); }
};

// Erases the plan: every file, then the folders from the last to the first, so each subfolder
// goes before the folder that holds it and the project folder goes last; a folder whose whole
// contents are listed goes as one. Files and text files are checked again as they go (a link
// or a read-only file put in a listed one's place stays). What cannot be erased stays and the
// rest goes on. lock, held for the project, is released before the project folder goes. Ends
// with the project folder's parent as the process's current folder, as the folder lists expect
// an existing current folder.
ProjectEraseOutcome eraseProject(const ProjectErasePlan &plan, ProjectLock &lock);

// Whether folder may be erased as a project: an existing real folder (not a symbolic link)
// whose name holds ".mpf", as the project chooser offers no other. *error says what is wrong.
bool checkProjectFolderToErase(const QString &folder, QString *error);

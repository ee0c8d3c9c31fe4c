#pragma once

#include <QString>

// The files the upgrade tool works on, and the steps of replacing one of them. The tool
// replaces Morla's program file and help file in the folder it is installed in with newer
// copies from a folder the user shows, keeping each replaced file as a backup beside it with
// an "x" before its extension.
namespace upgrade {

struct InstalledFile
{
    QString name;       // "morla", "morla.hlp"
    QString backupName; // "morlax", "morlax.hlp"
    bool executable;    // the program file must stay runnable
};

InstalledFile programFile();
InstalledFile helpFile();

// What a folder of new files offers: whether any file there looks like one of Morla's (its
// name begins with "morla", in any letter case), and whether the program file and the help
// file themselves are there. Hidden files and folders do not count.
struct FolderOffer
{
    bool anyMorlaFile = false;
    bool program = false;
    bool help = false;
};
FolderOffer offerIn(const QString &folder);

// Whether the two folders are one: their paths compared without regard to letter case or a
// trailing separator, or the same folder reached by another path.
bool sameFolder(const QString &a, const QString &b);

// Replaces file in installFolder by the copy of the same name in sourceFolder: the previous
// backup is deleted, the installed file takes the backup name, and the new copy is put in its
// place. The copy decides the outcome; a failing deletion or renaming is not a failure by
// itself. When the copy fails the backup takes the installed file's name again, so the folder
// is never left without the file it had.
bool replaceFile(const InstalledFile &file, const QString &sourceFolder,
                 const QString &installFolder);

} // namespace upgrade

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes a whole file so that a crash or a full disk leaves either the old file or the new one,
// never a mixture: the bytes go to a temporary file beside the target ("<name>.XXXXXX"), are
// forced to the disk and checked, and only then does the temporary file replace the target by
// rename. A target that is a symbolic link (or anything but a regular file) is refused: a
// project folder received from someone else must not make the program write elsewhere; so is a
// read-only file or one with other names (checkWritableTarget). On
// failure *error (when given) says what went wrong, naming the file, and the old file is as it
// was.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Writes all of bytes to the open file descriptor fd, going on after interruptions and short
// writes. On failure *errorCode is the error number (ENOSPC when nothing more would go).
bool writeAll(int fd, const QByteArray &bytes, int *errorCode);

// Whether path may be written: it does not exist, or it is a regular file, not a symbolic link,
// not read-only (for everyone, or for this user) and of one name (no hard link), and it lies in
// no folder marked read-only. Otherwise *error says why, naming the file.
bool checkWritableTarget(const QString &path, QString *error);

// Marks a folder (not its subfolders' own marks) as one this process must not change: a project
// opened read-only while another program writes it. Every writer that checks its target with
// checkWritableTarget then refuses paths in it and below it, and removeLeftoverTemporaries
// leaves it alone.
void setFolderReadOnly(const QString &folder, bool readOnly);
// Whether path lies in (or is) a folder marked read-only.
bool isInReadOnlyFolder(const QString &path);

// Keeps a copy of a file that was read with a problem, before the first write over it, beside
// it as "<name>.damaged-<yyyyMMdd-hhmmss>". Returns the copy's path, or an empty string with
// *error set when it cannot be made.
QString keepDamagedCopy(const QString &path, QString *error);

// Removes what interrupted writes left in folder: temporary files of the atomic writer
// ("<name>.XXXXXX" beside a project file), an index "_$tbl.MDX" whose rebuild table is gone and
// what taking the project lock left ("morla.lock.new-XXXXXX", "morla.lock.stale-<pid>").
// Only files older than a minute go, so a write still under way elsewhere is left alone.
// Returns the names removed.
QStringList removeLeftoverTemporaries(const QString &folder);

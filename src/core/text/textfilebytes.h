#pragma once

#include <QByteArray>
#include <QString>

// Reading a text file's bytes, and checking a file that is to become a project's text, without
// Qt's GUI classes (the batch front end checks the files it adds with Qt Core alone).

// The bytes of the text file at path: only a regular file (a FIFO would block, a device never
// end), and at most LoadedText::sizeLimit() bytes, also of a file that grows while it is read.
// False with *error naming the file and saying why.
bool readTextFileBytes(const QString &path, QByteArray *bytes, QString *error);

// Whether the file at path can be a project's text, as far as its bytes tell before it is used.
// A Word or OpenDocument document, and every file that only looks like one (a zip archive, a
// compound file of the older Office formats), is read whole now: a damaged, hostile, foreign or
// password-protected one is refused with *message naming the file and saying why. Plain text
// and Rich Text pass; they are read when they are used.
bool checkTextFileContent(const QString &path, QString *message);

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Node;
class NodeTree;

// The node file (<project>.nod): one line per node in pre-order, six fields separated by one
// space: identifier, level, flags, colour (unsigned), state, name (the rest of the line). Lines
// end in CR LF; the file is cp1252, or UTF-8 behind a byte-order mark when a name needs it.
struct NodeFileResult
{
    bool ok = true;
    QString message; // the program's message text (first line), then what exactly is wrong
    QString caption;
    int line = 0; // the 1-based line a read stopped at, 0 when not a line's fault
    // What a read that went through found wrong and how it dealt with it (a line cut short, line
    // ends of CR alone, bytes that are not UTF-8), one message per entry naming file and line.
    QStringList warnings;
};

// The file's text for the tree below top (top included), lines ended by CR LF.
QString nodeFileText(const Node *top);

// The bytes writeNodeFile writes for the tree at path, after what it does first: a name that
// holds a line break is refused (the file could not store it), and a file that was read with a
// problem is kept beside itself. False with *reason (naming the node or the file) when the tree
// cannot be written now.
bool nodeFileBytes(NodeTree &tree, const QString &path, QByteArray *bytes, QString *reason);

// What writeNodeFile says when the file could not be written for reason.
NodeFileResult nodeFileWriteFailure(const QString &reason);

// Writes the whole tree atomically. On success clears the tree's modified mark; on failure the
// previous file stays as it was and the mark stays set, so nothing is lost.
NodeFileResult writeNodeFile(NodeTree &tree, const QString &path);

// Empties the tree and rebuilds it from the file; sets the Trash node and the next free
// identifier (one more than the largest identifier read). A file that cannot be opened, or
// that holds no node at all, fails and leaves the tree empty; a malformed line stops the reading
// there, and the tree keeps what was read before it. A file that could be read, but not as it was
// written (see warnings), marks the tree so that the next write keeps the file beside it as
// "<name>.damaged-<date>" first. Clears the modified mark.
NodeFileResult readNodeFile(NodeTree &tree, const QString &path);

// The same from bytes already read; fileName names the file in messages.
NodeFileResult parseNodeFile(NodeTree &tree, const QByteArray &bytes, const QString &fileName);

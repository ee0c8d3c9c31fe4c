/*
 * Helpers for the text-file nodes, which sit directly under the files node: joining folder and
 * entry names, checking that a path can be stored, listing and adding text nodes, and removing
 * one. A node counts as a text file only when its parent has the files node's identifier and that
 * parent sits directly under the root. Removing a text deletes its catalog, whose name catalogPath
 * derives from the node's name, before the node leaves the tree.
 */
#include "project/textfiles.h"

#include "nodes/nodetree.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The catalog of a text: its path made flat (the last "." and every separator become "_", the
// file name first, then the folder with its first ":" made "_"), with ".cat", in the project
// folder. /home/ann/Texts/interview1.rtf gives interview1_rtf__home_ann_Texts.cat.
QString catalogPath(const QString &projectFolder, const QString &textPath)
{
    QString p = textPath;
    // Only the last dot is replaced, even when it lies in the folder part: /tmp/v1.0/notes gives
    // notes__tmp_v1_0.cat.
    const qsizetype dot = p.lastIndexOf(u'.');
    if (dot >= 0)
        p[dot] = u'_';
    // Taking the later of both separators splits Windows and Unix paths alike; with neither, the
    // name and the folder are both the whole path.
    const qsizetype sep = std::max(p.lastIndexOf(u'/'), p.lastIndexOf(u'\\'));
    const QString name = sep >= 0 ? p.mid(sep + 1) : p;
    QString folder = sep >= 0 ? p.left(sep) : p;
    // Only the first colon, a drive letter's, is replaced here.
    const qsizetype colon = folder.indexOf(u':');
    if (colon >= 0)
        folder[colon] = u'_';
    folder.replace(u'/', u'_');
    folder.replace(u'\\', u'_');
    return textFilePath(projectFolder, name + u'_' + folder + u".cat"_s);
}

} // namespace

QString textFilePath(const QString &folder, const QString &entry)
{
    QString path = folder + u'/' + entry;
    // The root folder already ends in its separator; only the first doubled one is reduced.
    const qsizetype doubled = path.indexOf(u"//"_s);
    if (doubled >= 0)
        path.remove(doubled, 1);
    return path;
}

bool checkTextFilePath(const QString &path, QString *message)
{
    // The length is checked before any character.
    if (path.size() > maxTextPathLength) {
        *message = u"Filename to long: "_s + path;
        return false;
    }
    // The first character that cannot be stored decides the message; line breaks are tested before
    // the code page.
    for (QChar c : path) {
        QString why;
        if (c == u'\n' || c == u'\r')
            why = u"a line break, which the node file cannot store"_s;
        else if (cp1252::fromUnicode(c.unicode()) < 0)
            why = u"the character \""_s + (c.isSurrogate() ? u"\uFFFD"_s : QString(c)) +
                  u"\", which the files table (Windows code page 1252) cannot store"_s;
        if (!why.isEmpty()) {
            *message = u"Filename not usable: "_s + path + u"\n\nIt holds "_s + why + u'.';
            return false;
        }
    }
    return true;
}

bool isTextFileNode(const Node *node)
{
    const Node *parent = node ? node->parent() : nullptr;
    // Requiring the files node to have a parent with no parent of its own places it directly under
    // the root.
    return parent && parent->data.id == filesNodeId && parent->parent() &&
           !parent->parent()->parent();
}

QList<Node *> textFileNodes(const NodeTree &tree)
{
    QList<Node *> out;
    if (const Node *files = tree.filesNode()) {
        for (const auto &c : files->children())
            out.append(c.get());
    }
    return out;
}

void addTextFileNodes(NodeTree &tree, const QStringList &paths)
{
    Node *files = tree.filesNode();
    if (!files)
        return;
    for (const QString &path : paths)
        tree.appendChild(files, path, 0, tree.takeNextNodeId(), 0, filesNodeColor);
}

void removeTextFile(NodeTree &tree, const QString &projectFolder, Node *node)
{
    if (!isTextFileNode(node))
        return;
    // The catalog's name is taken while the node still exists; the result of remove is not
    // checked, so a missing catalog does not stop the node's removal.
    QFile::remove(catalogPath(projectFolder, node->name()));
    tree.removeNode(node);
}

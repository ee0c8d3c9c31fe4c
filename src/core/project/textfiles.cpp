/*
 * Manages the text-file nodes under the tree's files node and removes a text's catalog and counts
 * when the text is taken out. Paths are built with textFilePath and checked with checkTextFilePath
 * before their nodes are added. removeTextFile checks the node, then removeTextCatalog tallies the
 * catalog's codings for each code, deletes the catalog and lowers the counts in each values node's
 * table through VariableTableCounter. Only after that is the node removed.
 */
#include "core/project/textfiles.h"

#include "core/catalog/catalogfilename.h"
#include "core/catalog/cataloglines.h"
#include "core/catalog/variabletablecounter.h"
#include "core/nodes/nodetree.h"
#include "core/platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <limits>

using namespace Qt::StringLiterals;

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
    // The length is counted in UTF-16 units, so a path of exactly 255 passes.
    if (path.size() > maxTextPathLength) {
        *message = u"Filename to long: "_s + path;
        return false;
    }
    for (QChar c : path) {
        QString why;
        // A line break or any character without a cp1252 byte refuses the path. For a lone
        // surrogate half, the message shows U+FFFD instead of the character.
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
    // The parent must carry filesNodeId and sit directly under the root, so a node with that
    // parent id elsewhere does not count; a null node gives false.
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
    // Each path takes a fresh identifier in the order given; duplicate paths are not filtered.
    for (const QString &path : paths)
        tree.appendChild(files, path, 0, tree.takeNextNodeId(), 0, filesNodeColor);
}

QString removeTextCatalog(const NodeTree &tree, const QString &projectFolder,
                          const QString &textPath)
{
    const QString catalog = catalogFileName(projectFolder, textPath);
    // The codings of each code under a values node (the files node counts texts, not codes).
    QHash<Node *, int> codings;
    cataloglines::forEachRecordNodeId(catalog, [&](qint64 id) {
        // Ids up to filesNodeId and ids beyond qint32 are skipped. The others count only when
        // their parent is a values node (positive state with nsValues) other than the files node.
        // Each record adds one, so a code found in three records counts 3.
        if (id <= filesNodeId || id > std::numeric_limits<qint32>::max())
            return;
        Node *n = tree.findNodeById(qint32(id));
        const Node *parent = n ? n->parent() : nullptr;
        if (parent && parent->data.id != filesNodeId && parent->state() > 0 &&
            (parent->state() & nsValues))
            ++codings[n];
    });
    // Codings still stored are still counted.
    if (!QFile::remove(catalog) && QFileInfo::exists(catalog))
        return {};
    // Changes are grouped by parent so that each values node's table gets all its changes in one
    // applyChanges call. Each change lowers a code's count, found by case-sensitive name, by its
    // number of codings.
    QHash<Node *, QList<CodingCounter::Change>> changes;
    for (auto it = codings.cbegin(); it != codings.cend(); ++it)
        changes[it.key()->parent()].append(
            {it.key()->name(), Qt::CaseSensitive, -it.value(), false});
    VariableTableCounter counter(projectFolder);
    QStringList errors;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const QString e = counter.applyChanges(it.key(), it.value());
        if (!e.isEmpty())
            errors << e;
    }
    return errors.join(u'\n');
}

QString removeTextFile(NodeTree &tree, const QString &projectFolder, Node *node)
{
    if (!isTextFileNode(node))
        return {};
    // The catalog is found through the node's name, so it is handled before removeNode destroys
    // the node.
    const QString error = removeTextCatalog(tree, projectFolder, node->name());
    tree.removeNode(node);
    return error;
}

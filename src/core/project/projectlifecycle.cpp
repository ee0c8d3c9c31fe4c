/*
 * Makes new projects and opens existing ones, repairing the node tree on opening. createProjectNow
 * checks the typed name, builds a tree with a files node, writes the files table and the node file
 * in a hidden work folder beside the project, and only then renames that folder to the project's
 * name. loadProjectNow checks the folder, reads the node file into the caller's NodeTree, raises
 * the next node identifier past those the folder's files use, cross-checks the tree against the
 * variable tables and catalogs, and opens the tables last. The NodeTree passed in is the shared
 * state: on most failures it is cleared.
 */
#include "core/project/projectlifecycle.h"

#include "core/catalog/catalogfilename.h"
#include "core/catalog/cataloglines.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/dbase/dbftable.h"
#include "core/platform/office/officereader.h"
#include "core/project/projectname.h"
#include "core/variables/variabletable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Caption of most failures these functions return.
const QString kError = u"Error"_s;

// The name a node gets when it is put back for the codings that the catalogs still hold.
QString lostNodeName(qint32 id)
{
    // For id 57 the name is "Lost node 57".
    return u"Lost node "_s + QString::number(id);
}

} // namespace

// Makes the project folder in place, with no work folder. Anything at the path, even a file, fails
// it; *paths is set only on success.
ProjectResult makeProjectFolder(const QString &parentFolder, const QString &name,
                                ProjectPaths *paths)
{
    const ProjectPaths p = ProjectPaths::forNewProject(parentFolder, name);
    if (QFileInfo::exists(p.folder))
        return ProjectResult::failure(u"Project "_s + name + u" already exist in "_s + p.folder,
                                      kError);
    std::error_code ec;
    const bool made =
        std::filesystem::create_directory(std::filesystem::path(p.folder.toStdU16String()), ec);
    // create_directory returns false with no error code when a folder already stands at the path,
    // here one that appeared after the exists check.
    if (!made || ec) {
        const QString why = ec ? QString::fromLocal8Bit(ec.message())
                               : u"something else was made there at the same time"_s;
        return ProjectResult::failure(
            p.folder + u" not created due to unknown error\n\n"_s + why + u'.', kError);
    }
    *paths = p;
    return {};
}

// Makes one folder named name inside parent; *path is set on success and *error on failure.
bool makeSubfolder(const QString &parent, const QString &name, QString *path, QString *error)
{
    // Exactly one "/" joins the two: "/a/" or "/a" with "b" both give "/a/b".
    const QString target =
        parent.endsWith(u'/') ? QString(parent + name) : QString(parent + u'/' + name);
    QString why;
    if (name.trimmed().isEmpty())
        why = u"a folder needs a name"_s;
    else if (name.contains(u'/') || name == u"."_s || name == u".."_s)
        why = u"a folder name cannot be \".\" or \"..\" or hold \"/\""_s;
    else if (QFileInfo::exists(target))
        why = u"it exists already"_s;
    if (why.isEmpty()) {
        std::error_code ec;
        if (std::filesystem::create_directory(std::filesystem::path(target.toStdU16String()), ec)) {
            *path = target;
            return true;
        }
        // A false result with no error code means a folder appeared at target after the exists
        // check.
        why = ec ? QString::fromLocal8Bit(ec.message()) : u"it exists already"_s;
    }
    *error = u"Directory "_s + target + u" not created: "_s + why + u'.';
    return false;
}

// Replaces whatever tree held. Each path becomes a child of the files node, all with the files
// node's colour.
void buildProjectTree(NodeTree &tree, const QString &name, const QStringList &files)
{
    auto top = std::make_unique<Node>(name, 0, topNodeId, 0, 0);
    auto filesNode = std::make_unique<Node>(u"files"_s, nsValues, filesNodeId, 0, filesNodeColor);
    // Ids go on from the files node: three files get filesNodeId+1 to +3, and next, left at
    // filesNodeId+4, becomes the tree's next free id.
    qint32 next = filesNodeId + 1;
    for (const QString &path : files)
        NodeTree::adopt(filesNode.get(),
                        std::make_unique<Node>(path, 0, next++, 0, filesNodeColor));
    NodeTree::adopt(top.get(), std::move(filesNode));
    tree.reset(std::move(top), nullptr, next);
    // The new tree is not marked as changed: the caller writes it as it is.
    tree.setTreeModified(false);
}

// Only a regular file db1.dbf in the folder makes it a project. fromDialog chooses the message;
// *paths is untouched on failure.
ProjectResult checkProjectFolder(const QString &folder, bool fromDialog, ProjectPaths *paths)
{
    const ProjectPaths p = ProjectPaths::forFolder(folder);
    if (!QFileInfo(p.folder + u"/db1.dbf"_s).isFile())
        return ProjectResult::failure(fromDialog ? u"Selected folder contains no project"_s
                                                 : u"Selected project does not exist"_s,
                                      kError);
    *paths = p;
    return {};
}

// The order of checks matters: name rules, length of the derived name, not inside another project,
// nothing at the target, and only then anything written to disk. *paths is set only when the
// project exists under its name.
ProjectResult createProjectNow(const QString &parentFolder, const QString &typedName,
                               const QStringList &files, NodeTree &tree, ProjectPaths *paths)
{
    const ProjectNameCheck check = checkProjectName(typedName);
    if (!check.ok)
        return ProjectResult::failure(check.message, check.caption);
    const QString name = projectNameFromTyped(typedName);
    // The length is that of the name derived from the typed text. The message points at the first
    // position past the limit, maxProjectNameLength+1.
    if (name.size() > maxProjectNameLength)
        return ProjectResult::failure(u"Position "_s + QString::number(maxProjectNameLength + 1) +
                                          u"\n\nA project name has at most "_s +
                                          QString::number(maxProjectNameLength) + u" characters."_s,
                                      check.caption);
    if (isInsideProjectFolder(parentFolder))
        return ProjectResult::failure(u"Do not store the project inside another project"_s,
                                      u"Directory Error"_s);
    const ProjectPaths p = ProjectPaths::forNewProject(parentFolder, name);
    // exists is false for a link whose target is gone, so isSymLink catches a dangling link that
    // the rename would otherwise meet.
    if (QFileInfo::exists(p.folder) || QFileInfo(p.folder).isSymLink())
        return ProjectResult::failure(u"Project "_s + name + u" already exist in "_s + p.folder,
                                      kError);
    const auto notCreated = [&](const QString &why) {
        return ProjectResult::failure(
            p.folder + u" not created due to unknown error\n\n"_s + why + u'.', kError);
    };
    // The project is made in a folder of its own beside it and takes its name only when it is
    // whole: a disk that fills, or a program killed, on the way leaves no half project under
    // the name, which could then neither be made anew nor opened.
    QTemporaryDir work(ProjectPaths::join(parentFolder, u".morla-new-XXXXXX"_s));
    if (!work.isValid())
        return notCreated(work.errorString());
    // The umask can only be read by setting it, so it is set to 0 and put straight back. The work
    // folder then gets 0777 less the mask, 0755 for a mask of 022, as a folder made directly
    // would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(work.path()).constData(), 0777 & ~mask);
    // made is the project as it is built in the work folder; p stays the final place.
    ProjectPaths made = p;
    made.folder = work.path();
    made.base = ProjectPaths::join(made.folder, name);
    // What is said names the project's own folder, not the one it is made in.
    const auto named = [&](QString message) { return message.replace(work.path(), p.folder); };
    buildProjectTree(tree, name, files);
    QString error;
    if (!createFilesTable(tree.filesNode(), made.folder, &error)) {
        // Clearing leaves the caller no tree for a project that does not exist; the work folder,
        // still set to auto-remove, goes when work is destroyed.
        tree.clear();
        return ProjectResult::failure(named(error), kError);
    }
    const NodeFileResult written = writeNodeFile(tree, made.nodeFile());
    if (!written.ok) {
        tree.clear();
        return ProjectResult::failure(named(written.message), written.caption);
    }
    const QByteArray from = QFile::encodeName(work.path());
    const QByteArray to = QFile::encodeName(p.folder);
    // With RENAME_NOREPLACE the rename fails with EEXIST, and moves nothing, when anything stands
    // at the target.
    int renamed =
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // A file system that cannot rename without replacing: a folder made there meanwhile would
    // be replaced only when empty.
    if (renamed != 0 && errno == EINVAL) {
        // Anything there is reported as EEXIST, as renameat2 would; otherwise a plain rename is
        // tried.
        if (QFileInfo::exists(p.folder))
            errno = EEXIST;
        else
            renamed = ::rename(from.constData(), to.constData());
    }
    if (renamed != 0) {
        // errno is kept before tree.clear(), whose calls may change it.
        const int e = errno;
        tree.clear();
        if (e == EEXIST)
            return ProjectResult::failure(u"Project "_s + name + u" already exist in "_s + p.folder,
                                          kError);
        return notCreated(QString::fromLocal8Bit(std::strerror(e)));
    }
    // The folder now lives under the project's name: auto-remove is turned off so the destructor
    // leaves the old path alone.
    work.setAutoRemove(false);
    // The files table is open where it was made: open it under its own name.
    if (!openVariableTable(tree.filesNode(), p.folder, &error))
        return ProjectResult::failure(error, kError);
    *paths = p;
    return {};
}

// The highest node id the folder's files use, or -1 when none: the number in each db<n>.dbf or
// NodeMemo<n>.rtf name (any case), every id in those tables that have the id field, and the node
// ids in each .cat file.
qint64 highestNodeIdInFiles(const QString &folder)
{
    static const QRegularExpression named(uR"(^(?:db(\d+)\.dbf|NodeMemo(\d+)\.rtf)$)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    qint64 highest = -1;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &fi : entries) {
        const QString name = fi.fileName();
        if (const QRegularExpressionMatch m = named.match(name); m.hasMatch()) {
            // Only one group matches, so joining both gives the number: "NodeMemo40.rtf" gives ""
            // + "40", so 40.
            highest = std::max(highest, QString(m.captured(1) + m.captured(2)).toLongLong());
            if (!m.captured(1).isEmpty()) {
                DbfTable t;
                // A table that cannot be opened or has no id field adds only the number in its
                // name.
                if (t.open(fi.filePath()) && t.fieldIndex(kFieldId) >= 0) {
                    for (int row = 0; row < t.rowCount(); ++row)
                        highest = std::max(highest, t.value(row, kFieldId).toLongLong());
                }
            }
        } else if (name.endsWith(u".cat"_s, Qt::CaseInsensitive)) {
            cataloglines::forEachRecordNodeId(fi.filePath(), [&](qint64 id) {
                if (id <= std::numeric_limits<qint32>::max())
                    highest = std::max(highest, id);
            });
        }
    }
    // Capped one below the qint32 maximum so that highest + 1 still fits a qint32 node id.
    return std::min<qint64>(highest, std::numeric_limits<qint32>::max() - 1);
}

// Acts only when reading the node file reported a problem. Returns the message to show, or empty
// when nothing changed.
QString guardNodeIdentifiers(NodeTree &tree, const QString &folder)
{
    if (!tree.readProblem())
        return {};
    const qint64 highest = highestNodeIdInFiles(folder);
    // With next id 30 and highest 57 the next id becomes 58; with highest 25 nothing changes.
    if (highest < tree.nextNodeId())
        return {};
    tree.setNextNodeId(qint32(highest + 1));
    return u"The node file may have lost nodes that the project's files still use: new nodes "
           u"get identifiers from "_s +
           QString::number(highest + 1) + u" on, so that none takes over their codings."_s;
}

// Runs three passes: variable tables against the nodes under their owner, catalog codings against
// the tree, and a look at each text and its memo folder. Changes it makes mark the tree modified.
QStringList crossCheckProject(NodeTree &tree, const QString &folder)
{
    QStringList messages;
    Node *top = tree.topNode();
    if (!top)
        return messages;
    const QString shownFolder = QDir::toNativeSeparators(folder);
    QList<Node *> valuesNodes;
    top->forEach([&](Node *n) {
        // Values nodes are those with a positive state holding the nsValues bit; the top node is
        // never one.
        if (n != top && n->state() > 0 && (n->state() & nsValues))
            valuesNodes.append(n);
    });
    bool restored = false;
    for (Node *owner : std::as_const(valuesNodes)) {
        const QString path = variableTablePath(folder, owner->data.id);
        DbfTable t;
        if (!t.open(path) || t.fieldIndex(kFieldId) < 0 || t.fieldIndex(kFieldName) < 0)
            continue; // opening the tables says what is wrong with it
        const QString tableName = QFileInfo(path).fileName();
        struct Lost
        {
            qint32 id;
            QString name;
            int row;
        };
        QList<Lost> lost;
        QStringList foreign;
        int matched = 0;
        for (int row = 0; row < t.rowCount(); ++row) {
            bool ok = false;
            const qint64 id = t.value(row, kFieldId).toLongLong(&ok);
            const QString name = t.value(row, kFieldName).toString().trimmed();
            // Rows with an id that does not read as a number, that is filesNodeId or lower, or
            // that does not fit a qint32 are passed over.
            if (!ok || id <= filesNodeId || id > std::numeric_limits<qint32>::max())
                continue;
            const Node *n = tree.findNodeById(qint32(id));
            // A name longer than the column is kept cut short.
            if (!n)
                lost.append({qint32(id), name, row});
            else if (n->parent() != owner || name.isEmpty() || !n->name().startsWith(name))
                foreign << u"\""_s + name + u"\" ("_s + QString::number(id) + u')';
            else
                ++matched;
        }
        // Here every usable row names a node elsewhere and none matches. With five such rows the
        // message names three and adds "and 2 more".
        if (!foreign.isEmpty() && matched == 0) {
            // Rows naming other nodes under this tree's identifiers: the table is another
            // project's (or another node's). Nothing is taken from it.
            messages << u"The variable table "_s + tableName + u" of node \""_s + owner->name() +
                            u"\" does not belong to this project: its rows name "_s +
                            foreign.mid(0, 3).join(u", "_s) +
                            (foreign.size() > 3 ? u" and %1 more"_s.arg(foreign.size() - 3)
                                                : QString()) +
                            u", which are not the node's sub nodes. Put the project's own "_s +
                            tableName + u" back into "_s + shownFolder +
                            u" before changing the project; changing it brings the table in line "
                            u"with the tree and its values are lost."_s;
            continue;
        }
        if (!foreign.isEmpty())
            continue; // rows out of line with the tree: brought in line when it next changes
        // A lost row's node goes back under its owner at its row's index, cut to the end: row 7
        // with four children goes at index 4.
        for (const Lost &l : std::as_const(lost)) {
            const int at = std::min(l.row, owner->childCount());
            tree.insertNode(owner, at,
                            std::make_unique<Node>(l.name, 0, l.id, 0, owner->data.color));
            tree.setTreeModified(true);
            restored = true;
            messages << u"The node file lacked node "_s + QString::number(l.id) + u" \""_s +
                            l.name + u"\", which the variable table "_s + tableName +
                            u" still lists under \""_s + owner->name() +
                            u"\". It has been put back there with its codings."_s;
        }
    }
    // Codings in the texts' catalogs of nodes that the node file lacks: the line of a code node
    // lost from the node file. Reading a catalog drops the codings of unknown nodes, so each such
    // node is put back, at the end of the tree before the Trash, before anything reads them. A
    // code whose line came right after the lost one went under the node before it, which may be
    // a text or the files node: a node there that the catalogs code with is moved out, to the
    // end of the tree too.
    if (Node *files = tree.filesNode()) {
        // Per coded node: how many codings name it and in which catalogs.
        struct Coded
        {
            int codings = 0;
            QStringList catalogs;
        };
        std::map<qint32, Coded> orphans;   // nodes the tree lacks
        std::map<qint32, Coded> misplaced; // codes below the files node
        // Walks up the parents; the files node itself is not below the files node.
        const auto belowFiles = [files](const Node *n) {
            for (const Node *p = n->parent(); p; p = p->parent()) {
                if (p == files)
                    return true;
            }
            return false;
        };
        for (const auto &c : files->children()) {
            const QString catalog = catalogFileName(folder, c->name());
            cataloglines::forEachRecordNodeId(catalog, [&](qint64 id) {
                // Ids of the files node or lower and ids at or past the qint32 maximum are passed
                // over.
                if (id <= filesNodeId || id >= std::numeric_limits<qint32>::max())
                    return;
                const Node *n = tree.findNodeById(qint32(id));
                // A known node outside the files node's subtree is where codes belong.
                if (n && !belowFiles(n))
                    return;
                // An unknown id is an orphan, a known one below the files node is misplaced. A
                // catalog is added only when it differs from the last one added, so each catalog
                // read once is listed once.
                Coded &o = (n ? misplaced : orphans)[qint32(id)];
                ++o.codings;
                const QString name = QFileInfo(catalog).fileName();
                if (o.catalogs.isEmpty() || o.catalogs.constLast() != name)
                    o.catalogs << name;
            });
        }
        // The index just before the Trash when it is a direct child of the top node, else the end:
        // six children with Trash last gives 5.
        const auto endOfTree = [&] {
            const Node *trash = tree.trashNode();
            return top->childCount() - (trash && trash->parent() == top ? 1 : 0);
        };
        // "the catalog <name> still codes with[ it] (n codings)"
        const auto codedWith = [](const Coded &o, const QString &object) -> QString {
            QString where = u"the catalog "_s + o.catalogs.first();
            if (o.catalogs.size() > 1)
                where = QString::number(o.catalogs.size()) + u" catalogs ("_s +
                        o.catalogs.mid(0, 3).join(u", "_s) +
                        (o.catalogs.size() > 3 ? u", ..."_s : QString()) + u')';
            return where + u" still codes with"_s + object + u" ("_s + QString::number(o.codings) +
                   (o.codings == 1 ? u" coding)"_s : u" codings)"_s);
        };
        constexpr int kNamed = 10;
        int told = 0;
        // std::map walks the ids in ascending order.
        for (const auto &[id, o] : misplaced) {
            // The highest of the coded nodes in its line of parents goes, with its sub nodes.
            Node *n = tree.findNodeById(id);
            // Climbs while the parent is misplaced too, stopping at a child of the files node.
            while (n->parent() != files && misplaced.count(n->parent()->data.id))
                n = n->parent();
            if (!belowFiles(n))
                continue; // moved with a node above it
            // The codings told are those of the node that moves, which may be above id.
            const Coded &moved = misplaced.at(n->data.id);
            tree.moveNode(n, top, endOfTree());
            tree.setTreeModified(true);
            // The count is shared with the orphans: with 13 in all, ten get their own message and
            // the last line says "3 more".
            if (++told > kNamed)
                continue;
            messages << u"Node "_s + QString::number(n->data.id) + u" \""_s + n->name() +
                            u"\" stood under the files node, where only texts belong, yet "_s +
                            codedWith(moved, u" it"_s) +
                            u": the node file has lost the line of the code it belongs under. "
                            u"It has been moved to the end of the tree with its sub nodes and "
                            u"its codings: put it back in its place."_s;
        }
        // Each orphan gets a new node with the placeholder name and colour 0, at the end of the
        // tree before the Trash.
        for (const auto &[id, o] : orphans) {
            tree.insertNode(top, endOfTree(),
                            std::make_unique<Node>(lostNodeName(id), 0, id, 0, 0));
            tree.setTreeModified(true);
            restored = true;
            if (++told > kNamed)
                continue;
            messages << u"The node file lacked node "_s + QString::number(id) + u", which "_s +
                            codedWith(o, QString()) + u". It has been put back as \""_s +
                            lostNodeName(id) +
                            u"\" at the end of the tree with its codings: give it its name and "
                            u"place in the tree, or delete it."_s;
        }
        if (told > kNamed)
            messages << QString::number(told - kNamed) +
                            u" more nodes that the catalogs still code with were put back or "
                            u"moved the same way."_s;
    }
    // Put-back nodes carry old ids, so the next id is raised past every id the files use. Moving
    // nodes adds no id.
    if (restored) {
        const qint64 highest = highestNodeIdInFiles(folder);
        if (highest >= tree.nextNodeId())
            tree.setNextNodeId(qint32(highest + 1));
    }
    if (const Node *files = tree.filesNode()) {
        for (const auto &c : files->children()) {
            // The text itself, when it is there: only its first bytes are looked at. A missing
            // text is said by what needs it (a project on a disk not plugged in yet opens).
            const QFileInfo text(c->name());
            // A missing text or memo folder is not said here.
            if (text.isFile()) {
                QFile f(text.filePath());
                if (f.open(QIODevice::ReadOnly)) {
                    // Only the first 8192 bytes are read; a zero byte further on is not seen.
                    const QByteArray head = f.read(8192);
                    // Text in UTF-16 has zero bytes too, behind its byte-order mark, and so do
                    // Word and OpenDocument files (whose loading says what is wrong with one).
                    const bool utf16 = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
                    // A UTF-16 mark or an office package excuses zero bytes; any other zero byte
                    // in the head is reported.
                    if (!utf16 && !OfficeReader::isPackage(head) && head.contains('\0'))
                        messages << u"The text file "_s + QDir::toNativeSeparators(c->name()) +
                                        u" holds no text (it has zero bytes, as a program or "
                                        u"picture does): perhaps another file was saved under "
                                        u"its name. Its codings are kept; put the text back "
                                        u"before coding it or retrieving from it."_s;
                }
            }
            // isDir follows links, so a link to a folder is also reported, as is a file standing
            // in the folder's place.
            const QString memo = ProjectPaths::segmentMemoFolderIn(folder, c->data.id);
            const QFileInfo fi(memo);
            if (fi.exists() && (!fi.isDir() || fi.isSymLink()))
                messages << u"The memo folder "_s + QDir::toNativeSeparators(memo) +
                                u" of the text "_s + c->name() +
                                u" is not a folder: the text's segment memos cannot be read or "
                                u"written. Move the file aside and put the memo folder back."_s;
        }
    }
    // Messages only; the caller decides how they are shown.
    return messages;
}

// Fails only when the folder has no project or the node file cannot be read, and the tree is then
// cleared. Everything found later is a warning, and warnings may be null.
ProjectResult loadProjectNow(const QString &folder, NodeTree &tree, ProjectPaths *paths,
                             QStringList *warnings)
{
    ProjectPaths p;
    if (const ProjectResult found = checkProjectFolder(folder, false, &p); !found.ok)
        return found;
    const NodeFileResult read = readNodeFile(tree, p.nodeFile());
    if (!read.ok) {
        tree.clear();
        return ProjectResult::failure(read.message, read.caption);
    }
    if (warnings)
        warnings->append(read.warnings);
    // The guard runs even when warnings is null: it changes the tree's next id.
    if (const QString guarded = guardNodeIdentifiers(tree, p.folder);
        warnings && !guarded.isEmpty())
        warnings->append(guarded);
    // The cross-check runs before any table or catalog is read through the tree, so the nodes it
    // puts back are there when they are.
    const QStringList found = crossCheckProject(tree, p.folder);
    if (warnings)
        warnings->append(found);
    // The tables are opened against the repaired tree; their recovered, error and warning lines go
    // to warnings.
    const TableLoadResult tables = openVariableTables(tree, p.folder);
    if (warnings) {
        if (!tables.recovered.isEmpty())
            warnings->append(tables.recovered);
        warnings->append(tables.errors);
        warnings->append(tables.warnings);
    }
    *paths = p;
    return {};
}

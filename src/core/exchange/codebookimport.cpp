#include "core/exchange/codebookimport.h"

#include "core/exchange/exchangeids.h"
#include "core/exchange/exchangememo.h"
#include "core/exchange/exchangemodel.h"
#include "core/exchange/qdereader.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/project/projectpaths.h"
#include "core/project/textfiles.h"
#include "core/text/loadedtext.h"

#include <QFileInfo>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Added
{
    Node *node = nullptr;
    const exchange::Code *code = nullptr;
};

} // namespace

CodebookImportResult importCodebook(NodeTree &tree, const ProjectPaths &paths, Node *under,
                                    const QString &codebookPath)
{
    CodebookImportResult r;
    if (!under || under->data.id == filesNodeId || isTextFileNode(under) || isInTrash(under) ||
        under == tree.trashNode()) {
        r.message = u"Codes can be added below the top node or a code, not below \"%1\"."_s.arg(
            under ? under->name() : QString());
        return r;
    }
    QByteArray bytes;
    QString why;
    if (!LoadedText::readFile(codebookPath, &bytes, &why)) {
        r.message = why;
        return r;
    }
    exchange::Project book;
    if (!exchange::readCodebookXml(bytes, &book, &why)) {
        r.message = codebookPath + u": "_s + why;
        return r;
    }
    if (book.topCodes.isEmpty()) {
        r.message = codebookPath + u": the codebook holds no codes."_s;
        return r;
    }
    // Walked with its own stack: a code and the node it goes below.
    std::vector<std::pair<int, Node *>> open;
    for (auto it = book.topCodes.crbegin(); it != book.topCodes.crend(); ++it)
        open.emplace_back(*it, under);
    QList<Added> added;
    QStringList tooDeep;
    while (!open.empty()) {
        const auto [index, parent] = open.back();
        open.pop_back();
        const exchange::Code &c = book.codes[index];
        const QString name = exchange::codeNodeName(c.name);
        Node *node = nullptr;
        for (const auto &child : parent->children()) {
            if (child->name() == name && !isTextFileNode(child.get())) {
                node = child.get();
                break;
            }
        }
        if (node) {
            r.existing << u"The code \"%1\" exists below \"%2\": it was not added again%3."_s.arg(
                name, parent->name(),
                c.children.isEmpty() ? QString() : u" (its sub codes go below it)"_s);
        } else {
            // An exchange file holds codes at most maxCodeDepth levels deep.
            int depth = 1;
            for (const Node *n = parent; n && n != tree.topNode(); n = n->parent())
                ++depth;
            if (depth > exchange::maxCodeDepth) {
                tooDeep << name;
                continue;
            }
            quint32 color = 0;
            if (!c.color.isEmpty() && !exchange::nodeColorOf(c.color, &color))
                r.notes << u"The colour \"%1\" of the code \"%2\" is no colour; the code is "
                           u"black."_s.arg(c.color, name);
            node = tree.appendChild(parent, name, 0, tree.takeNextNodeId(), 0, color);
            added.append(Added{node, &c});
            ++r.codes;
        }
        for (auto it = c.children.crbegin(); it != c.children.crend(); ++it)
            open.emplace_back(*it, node);
    }
    if (!tooDeep.isEmpty())
        r.notCarried << u"The codes \"%1\" with what lies below them: they would lie deeper than "
                        u"%2 levels"_s.arg(tooDeep.join(u"\", \""_s))
                            .arg(exchange::maxCodeDepth);
    for (const exchange::Set &s : std::as_const(book.sets))
        r.notCarried << u"The set \"%1\" of %2 codes (a project marks sets in the variable "
                        u"tables of projects, not of codebooks)"_s.arg(s.name)
                            .arg(s.codes.size());

    ExchangeIds ids;
    QStringList warnings;
    const QString idsPath = ExchangeIds::pathFor(paths);
    ids.read(idsPath, &warnings);
    r.notes << warnings;
    bool anyGuid = false;
    for (const Added &a : std::as_const(added)) {
        if (exchange::isValidGuid(a.code->guid)) {
            ids.set(ExchangeIds::Kind::Code, ExchangeIds::nodeKey(a.node->data.id), a.code->guid);
            anyGuid = true;
        }
        const QByteArray memo =
            exchange::composeMemo(!a.code->codable, a.code->description, {}, {});
        if (memo.isEmpty())
            continue;
        if (!writeFileAtomically(ProjectPaths::nodeMemoIn(paths.folder, a.node->data.id), memo,
                                 &why)) {
            r.notCarried << u"The description of the code \"%1\": %2"_s.arg(a.node->name(), why);
            continue;
        }
        tree.setFlags(a.node, a.node->data.flags | nfMemo);
    }
    // The new codes are the tree's change: whoever holds the tree writes the node file for it.
    if (!added.isEmpty())
        tree.setTreeModified(true);
    if (anyGuid) {
        ids.prune(tree);
        if (!ids.write(idsPath, &why))
            r.notes << u"The codes' identifiers were not kept (%1); an export gives them new "
                       u"ones."_s.arg(why);
    }
    r.ok = true;
    return r;
}

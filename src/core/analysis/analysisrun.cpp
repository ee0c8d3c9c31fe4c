/*
 * Helpers shared by analysis runs: opening a file's catalog without creating one, walking the node
 * tree in pre-order, listing a variable's value nodes, cutting a file name from a path, syncing a
 * node's variable table into the session, and resetting a run's overlap chain.
 */
#include "core/analysis/analysisrun.h"

#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectsession.h"
#include "core/retrieval/retrievalchain.h"
#include "core/variables/variabletable.h"

using namespace Qt::StringLiterals;

std::unique_ptr<Catalog> AnalysisRun::openCatalog(Node *file, QString *error,
                                                  QStringList *warnings) const
{
    setStatus(u"    "_s + file->name());
    CatalogContext context;
    context.tree = &session.tree;
    context.projectFolder = session.projectFolder;
    context.createMissing = false;
    Catalog::OpenResult r = Catalog::openCatalog(context, file, -1, false);
    if (warnings)
        *warnings << r.warnings;
    // Any message counts as failure, even when a catalog came back. The error pointer must then be
    // valid, while warnings may be null.
    if (!r.catalog || !r.message.isEmpty()) {
        // A catalog read only in part would give wrong counts.
        *error = r.caption.isEmpty() ? r.message : r.caption + u": "_s + r.message;
        return nullptr;
    }
    return std::move(r.catalog);
}

bool hasVariableTable(const Node *node)
{
    // state() > 0 rules out negative states before the nsValues bit is tested.
    return node && node->state() > 0 && (node->state() & nsValues) && variableTable(node);
}

// Pre-order successor: the first child if there is one, else the next sibling of the nearest node,
// itself or an ancestor, that has one. Returns null after the tree's last node.
const Node *nextInTreeOrder(const Node *node)
{
    if (node->hasChildren())
        return node->child(0);
    for (const Node *n = node; n->parent(); n = n->parent()) {
        const Node *p = n->parent();
        if (n->row() + 1 < p->childCount())
            return p->child(n->row() + 1);
    }
    return nullptr;
}

std::vector<Node *> valueNodes(const Node *v0)
{
    std::vector<Node *> values;
    if (!v0->hasChildren())
        return values;
    const int level = v0->child(0)->level();
    // The walk stops at the first node whose level differs from the first child's level, or at the
    // end of the tree.
    for (const Node *v = v0->child(0); v && v->level() == level; v = nextInTreeOrder(v))
        values.push_back(const_cast<Node *>(v));
    return values;
}

QString fileNameOf(const QString &path)
{
    // With no separator, cut is -1 and the whole path is kept. For "a/b\c.txt", the backslash is
    // last and "c.txt" is returned.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

bool prepareVariableTable(ProjectSession &session, Node *node, QString *error)
{
    error->clear();
    if (!hasVariableTable(node))
        return false;
    const SyncResult r = syncVariableTable(session.tree, node, session.projectFolder);
    // The session's current variable node is cleared when the sync dropped the table. The function
    // returns true only if the node still has a table after a successful sync.
    session.currentVarNode = r.dropped ? nullptr : node;
    if (!r.ok()) {
        *error = r.error;
        return false;
    }
    return hasVariableTable(node);
}

void leaveOverlapChain(AnalysisRun &run, Node *value, Node *node)
{
    // The chain is rebuilt from empty: the value marked opOverlap, then the node marked opEnd.
    run.overlapChain.clear();
    appendNode(run.overlapChain, value, false, opOverlap);
    appendNode(run.overlapChain, node, false, opEnd);
}

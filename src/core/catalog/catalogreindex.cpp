#include "core/catalog/catalogreindex.h"

#include "core/catalog/catalog.h"
#include "core/catalog/variabletablecounter.h"
#include "core/nodes/nodetree.h"
#include "core/platform/progress.h"
#include "core/project/projectsession.h"

#include <QHash>

using namespace Qt::StringLiterals;

ReindexResult reindexCatalogs(ProjectSession &state, ProgressReporter *progress)
{
    ReindexResult result;
    auto report = [&result](const QString &caption, const QString &message) {
        if (result.messages.isEmpty())
            result.caption = caption;
        result.messages << message;
    };
    auto failed = [&](const QString &caption, const QString &message) {
        report(caption, message);
        result.failures << message;
    };
    Node *files = state.tree.filesNode();
    if (!state.hasProject() || !files) {
        state.reindexPending = false;
        return result;
    }
    const int count = files->childCount();
    result.total = count;
    if (progress) {
        progress->setFilesMaximum(count);
        progress->setFilesPosition(1);
        progress->showProgress(u"Reindexing catalogs"_s);
    }
    VariableTableCounter counter(state.projectFolder);
    CatalogContext context;
    context.tree = &state.tree;
    context.projectFolder = state.projectFolder;
    context.counter = &counter;
    context.progress = progress;
    // The counts are written in batches: each follows its catalog once that is stored, and a
    // batch holds few enough that an interrupted reindex leaves few behind.
    constexpr int kCountsPerWrite = 256;
    counter.beginBatch();
    auto flushCounts = [&] {
        for (const QString &e : counter.flush())
            report(Catalog::errorCaption(), e);
    };
    // The codings of every node, counted over all catalogs for the values nodes' tables.
    QHash<const Node *, int> codings;
    bool allRead = true;
    const auto tally = [&codings](const Catalog &cat) {
        for (const Segment *s = cat.mainSegment()->nextByBegin(); s; s = s->nextByBegin())
            ++codings[s->node()];
    };
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress->refresh();
        Node *file = files->child(i);
        // The count follows the catalog once it is stored, never before.
        Catalog::OpenResult opened = Catalog::openCatalog(context, file, -1, false);
        if (!opened.message.isEmpty()) {
            if (opened.catalog)
                report(opened.caption, opened.message);
            else
                failed(opened.caption, opened.message);
        }
        for (const QString &w : std::as_const(opened.warnings))
            report(Catalog::errorCaption(), w);
        if (opened.catalog)
            tally(*opened.catalog);
        else
            allRead = false;
        // A catalog made afresh has been written already.
        if (opened.catalog) {
            QString error;
            const int stored = opened.created ? 0 : opened.catalog->writeCatalog(&error);
            if (stored < 0) {
                failed(Catalog::writeFailedCaption(), error);
            } else {
                ++result.catalogs;
                const QString e =
                    opened.created ? QString() : counter.setCount(files, file->name(), stored);
                if (!e.isEmpty())
                    report(Catalog::errorCaption(), e);
            }
        }
        if ((i + 1) % kCountsPerWrite == 0)
            flushCounts();
        if (progress)
            progress->setFilesPosition(i + 2);
    }
    // Each code under a values node other than the files node counts its codings in that node's
    // table. They are counted anew only from every catalog: one that could not be read would
    // make its codings count for nothing.
    if (allRead) {
        state.tree.topNode()->forEach([&](Node *n) {
            if (n == files || n->state() <= 0 || !(n->state() & nsValues))
                return;
            for (const auto &child : n->children())
                counter.setCount(n, child->name(), codings.value(child.get()));
        });
    } else {
        report(Catalog::errorCaption(),
               u"The coding counts (\"NumCod\") of the values nodes' tables were not counted "
               u"anew, as not every catalog could be read."_s);
    }
    flushCounts();
    if (progress)
        progress->hideProgress();
    state.reindexPending = false;
    return result;
}

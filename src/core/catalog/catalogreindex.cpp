#include "core/catalog/catalogreindex.h"

#include "core/project/projectsession.h"
#include "core/catalog/catalog.h"
#include "core/catalog/variabletablecounter.h"
#include "core/platform/progress.h"

using namespace Qt::StringLiterals;

ReindexResult reindexCatalogs(ProjectSession &state, ProgressReporter *progress)
{
    ReindexResult result;
    auto report = [&result](const QString &caption, const QString &message) {
        if (result.messages.isEmpty())
            result.caption = caption;
        result.messages << message;
    };
    Node *files = state.tree.filesNode();
    if (!state.hasProject() || !files) {
        state.reindexPending = false;
        return result;
    }
    const int count = files->childCount();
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
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress->refresh();
        Catalog::OpenResult opened =
            Catalog::openCatalog(context, files->child(i), -1, true);
        if (!opened.message.isEmpty())
            report(opened.caption, opened.message);
        for (const QString &w : std::as_const(opened.warnings))
            report(Catalog::errorCaption(), w);
        // A catalog made afresh has been written already.
        if (opened.catalog) {
            QString error;
            if (!opened.created && opened.catalog->writeCatalog(&error) < 0)
                report(Catalog::writeFailedCaption(), error);
            else
                ++result.catalogs;
        }
        if (progress)
            progress->setFilesPosition(i + 2);
    }
    if (progress)
        progress->hideProgress();
    state.reindexPending = false;
    return result;
}

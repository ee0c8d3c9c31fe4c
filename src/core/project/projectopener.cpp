#include "core/project/projectopener.h"

#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectsession.h"
#include "core/variables/variabletable.h"

QStringList ProjectOpenReport::warnings() const
{
    QStringList all = readWarnings;
    if (!identifiersRaised.isEmpty())
        all.append(identifiersRaised);
    all.append(findings);
    if (!recoveredTable.isEmpty())
        all.append(recoveredTable);
    all.append(tableErrors);
    all.append(tableWarnings);
    return all;
}

ProjectOpenReport ProjectOpener::read(const QString &folder, NodeTree &tree, bool fromDialog)
{
    ProjectOpenReport r;
    if (const ProjectResult found = checkProjectFolder(folder, fromDialog, &r.paths); !found.ok) {
        r.message = found.message;
        r.caption = found.caption;
        return r;
    }
    const NodeFileResult read = readNodeFile(tree, r.paths.nodeFile());
    if (!read.ok) {
        // Nothing else is looked at or brought in line: a part of the tree would lead the
        // cross-check and the tables' recovery astray, in a project that does not open.
        tree.clear();
        r.message = read.message;
        r.caption = read.caption;
        return r;
    }
    r.readWarnings = read.warnings;
    r.identifiersRaised = guardNodeIdentifiers(tree, r.paths.folder);
    tree.setTreeModified(false);
    r.findings = crossCheckProject(tree, r.paths.folder);
    r.putBack = tree.treeModified();
    const TableLoadResult tables = openVariableTables(tree, r.paths.folder);
    r.recoveredTable = tables.recovered;
    r.tableErrors = tables.errors;
    r.tableWarnings = tables.warnings;
    r.currentTable = tables.current;
    // Nodes put back from the tables and catalogs are still to be written.
    tree.setTreeModified(r.putBack);
    r.ok = true;
    return r;
}

ProjectOpenReport ProjectOpener::open(ProjectSession &session, const QString &folder,
                                      const Options &options)
{
    ProjectOpenReport r;
    const auto fail = [&session, &r] {
        session.clearProject();
        session.tree.clear();
        r.ok = false;
        return r;
    };
    if (const ProjectResult found = checkProjectFolder(folder, options.fromDialog, &r.paths);
        !found.ok) {
        r.message = found.message;
        r.caption = found.caption;
        return fail();
    }
    session.setProject(r.paths);
    // The lock comes first: what is read afterwards is what no other writer changes meanwhile.
    r.lock = session.lock.acquire(r.paths.folder, &r.holder, &r.lockError);
    if (r.lock != ProjectLock::Outcome::Taken) {
        if (!options.lockRefused || !options.lockRefused(r)) {
            r.lockRefused = true;
            return fail();
        }
        r.readOnly = true;
    }
    session.setReadOnly(r.readOnly);
    ProjectOpenReport read = ProjectOpener::read(r.paths.folder, session.tree, options.fromDialog);
    read.lock = r.lock;
    read.holder = r.holder;
    read.lockError = r.lockError;
    read.readOnly = r.readOnly;
    r = std::move(read);
    if (!r.ok)
        return fail();
    session.currentVarNode = r.currentTable;
    // Only a project that opened becomes the last project.
    session.lastProject = r.paths.folder;
    return r;
}

ProjectResult ProjectOpener::create(ProjectSession &session, const QString &parentFolder,
                                    const QString &typedName, const QStringList &files,
                                    NewProjectFolder folder)
{
    ProjectPaths p;
    const ProjectResult made =
        createProjectNow(parentFolder, typedName, files, session.tree, &p, folder);
    if (!made.ok) {
        session.clearProject();
        session.tree.clear();
        return made;
    }
    session.setProject(p);
    session.setReadOnly(false);
    // A new folder: no one else knows it yet, and from now on no one else writes it.
    session.lock.acquire(p.folder, nullptr, nullptr);
    session.currentVarNode = session.tree.filesNode();
    session.lastProject = p.folder;
    return made;
}

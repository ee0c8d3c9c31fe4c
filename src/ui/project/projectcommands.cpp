#include "ui/project/projectcommands.h"

#include "core/project/projectlifecycle.h"
#include "core/project/projectname.h"
#include "core/project/projectopener.h"
#include "core/project/textfiles.h"
#include "core/variables/variabletable.h"
#include "ui/project/newprojectdialog.h"
#include "ui/project/removetextfilesdialog.h"
#include "ui/project/textfilechooser.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QAction>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Closes the open project as "&Close" does, so that its unsaved tree and pending reindex reach
// the disk before another project replaces it. False when the node file could not be written:
// the project then stays open (closeProject has said why) and nothing else happens.
bool closeOpenProject(Workbench &w)
{
    if (!w.state().hasProject())
        return true;
    w.closeProject();
    if (w.state().hasProject())
        return false;
    w.setCommandState(false);
    return true;
}

} // namespace

void installProjectCommands(Workbench &w)
{
    w.setCommand(ActionId::New, [&w] {
        if (closeOpenProject(w) && createProject(w))
            w.setCommandState(true);
    });
    w.setCommand(ActionId::Open, [&w] {
        if (closeOpenProject(w) && w.openProject(QString()))
            w.setCommandState(true);
    });
    w.setCommand(ActionId::NamesAdd, [&w] { addTextFiles(w); });
    w.setCommand(ActionId::NamesRemove, [&w] { removeTextFiles(w); });
    w.setCommand(ActionId::FixedLineLength, [&w] { toggleFixedLines(w); });
}

bool createProject(Workbench &w)
{
    ProjectSession &s = w.state();
    Interaction &ui = w.interaction();
    auto fail = [&] {
        s.clearProject();
        w.treeView()->setCurrentIndex(QModelIndex());
        s.tree.clear();
        w.updateTitle();
        return false;
    };

    NewProjectDialog define(ui, w.defaultTextFont(), w.widget());
    if (ui.exec(define) != QDialog::Accepted)
        return fail();
    const QString name = projectNameFromTyped(define.typedName());
    ProjectPaths p;
    if (const ProjectResult made = makeProjectFolder(define.folder(), name, &p); !made.ok) {
        ui.inform(made.message, made.caption, w.widget());
        return fail();
    }
    // The chooser's caption names the project.
    s.setProject(p);

    QStringList files;
    if (!chooseFiles(w, {}, &files))
        return fail();

    // The project is made whole beside its folder and then takes the folder's place.
    const ProjectResult created = ProjectOpener::create(s, define.folder(), define.typedName(),
                                                        files, NewProjectFolder::Fill);
    if (!created.ok) {
        ui.inform(created.message, created.caption, w.widget());
        return fail();
    }
    w.selectNode(s.tree.topNode());
    // The files table, made after the top node was selected, is the current table.
    s.currentVarNode = s.tree.filesNode();
    w.updateTitle();
    return true;
}

bool chooseFiles(Workbench &w, const QStringList &initial, QStringList *chosen)
{
    TextFileChooser chooser(w.interaction(), w.state().projectName, w.defaultTextFont(),
                            w.widget());
    chooser.setChosen(initial);
    if (w.interaction().exec(chooser) != QDialog::Accepted)
        return false;
    *chosen = chooser.chosen();
    return true;
}

void addTextFiles(Workbench &w)
{
    ProjectSession &s = w.state();
    Node *files = s.tree.filesNode();
    if (!files)
        return;
    w.selectNode(files);
    QStringList known;
    for (const auto &c : files->children())
        known.append(c->name());
    QStringList chosen;
    if (chooseFiles(w, known, &chosen))
        addTextFileNodes(s.tree, chosen.mid(known.size()));
    s.tree.setTreeModified(true);

    // The files table gets a row for each new file.
    const SyncResult r = syncVariableTable(s.tree, files, s.projectFolder);
    s.currentVarNode = variableTable(files) ? files : nullptr;
    if (!r.ok())
        w.interaction().inform(r.error, u"Error"_s, w.widget());
}

void removeTextFiles(Workbench &w)
{
    ProjectSession &s = w.state();
    Node *files = s.tree.filesNode();
    if (!files)
        return;
    w.selectNode(files);
    QList<QPair<QString, qint32>> entries;
    for (const auto &c : files->children())
        entries.append({c->name(), c->data.id});
    RemoveTextFilesDialog dialog(
        entries,
        [&s](qint32 id) {
            if (Node *n = s.tree.findNodeById(id))
                removeTextFile(s.tree, s.projectFolder, n);
        },
        w.defaultTextFont(), w.widget());
    w.interaction().exec(dialog);
    s.tree.setTreeModified(true);
}

void toggleFixedLines(Workbench &w)
{
    QAction *item = w.action(ActionId::FixedLineLength);
    Node *n = w.selectedNode();
    if (!isTextFileNode(n)) {
        // The item checks itself when chosen; undo that, nothing else changes.
        item->setChecked(!item->isChecked());
        return;
    }
    const qint32 flags = n->data.flags ^ nfFixedLines;
    w.state().tree.setFlags(n, flags);
    item->setChecked(flags & nfFixedLines);
    w.state().tree.setTreeModified(true);
}

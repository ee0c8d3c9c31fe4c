#include "ui/project/cleanupcommands.h"

#include "core/project/projectcleanup.h"
#include "core/project/projectlock.h"
#include "ui/project/eraseprojectdialog.h"
#include "ui/project/openprojectdialog.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

using namespace Qt::StringLiterals;

void installCleanupCommands(Workbench &w)
{
    // One erase dialog for the run, so that it keeps the size the user gives it.
    auto *dialog = new EraseProjectDialog(w.widget());
    w.setCommand(ActionId::CleanupExcl, [&w, dialog] { cleanUpProject(w, *dialog, false); });
    w.setCommand(ActionId::CleanupIncl, [&w, dialog] { cleanUpProject(w, *dialog, true); });
}

void cleanUpProject(Workbench &w, EraseProjectDialog &dialog, bool includeTextFiles)
{
    Interaction &ui = w.interaction();
    OpenProjectDialog chooser(w.defaultTextFont(), w.widget());
    chooser.setWindowTitle(u"Clean-up -> Erase files from disk"_s);
    if (ui.exec(chooser) != QDialog::Accepted)
        return;

    // A project another program has open is not erased under it.
    if (const auto holder = ProjectLock::holderOf(chooser.chosenFolder())) {
        ui.inform(ProjectLock::heldMessage(chooser.chosenFolder(), *holder), u"Error"_s,
                  w.widget());
        return;
    }
    const ProjectErasePlan plan = planProjectErase(chooser.chosenFolder(), includeTextFiles);
    // Without its node file the project is still erased, only its text files are not listed.
    if (!plan.nodeFileMessage.isEmpty())
        ui.inform(plan.nodeFileMessage, plan.nodeFileCaption, w.widget());
    dialog.showPlan(plan);
    if (ui.exec(dialog) != QDialog::Accepted)
        return;
    // Whatever could not be erased only keeps the message away: the lists showed it all.
    if (eraseProject(plan).erasedAll())
        ui.message(u"Directory and files erased"_s, u"Information"_s,
                   Interaction::Icon::Information, Interaction::Ok, w.widget());
}

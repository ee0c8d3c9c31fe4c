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

    // A project another program has open is not erased under it, and while it is erased no
    // program may open it.
    ProjectLock lock;
    QString error;
    bool inUse = false;
    if (!lockProjectToErase(lock, chooser.chosenFolder(), &error, &inUse)) {
        ui.inform(error, u"Error"_s, w.widget());
        return;
    }
    const ProjectErasePlan plan = planProjectErase(chooser.chosenFolder(), includeTextFiles);
    // Without its node file the project is still erased, only its text files are not listed.
    if (!plan.nodeFileMessage.isEmpty())
        ui.inform(plan.nodeFileMessage, plan.nodeFileCaption, w.widget());
    dialog.showPlan(plan);
    if (ui.exec(dialog) != QDialog::Accepted)
        return;
    // The interviews themselves are asked about once more, by their number; those that are
    // not erased are named.
    if (!plan.textFiles.isEmpty()) {
        if (!ui.askYesNo(eraseTextFilesQuestion(plan), u"Confirmation"_s, w.widget()))
            return;
    } else if (!plan.keptTextFiles.isEmpty()) {
        ui.inform(u"None of the project's text files is erased:\n"_s +
                      plan.keptTextFiles.join(u'\n'),
                  u"Information"_s, w.widget());
    }
    const ProjectEraseOutcome outcome = eraseProject(plan, lock);
    // The project is gone: the Project menu no longer offers it.
    w.setCommandState(w.state().projectOpen);
    if (!outcome.deletedForGood.isEmpty())
        ui.inform(u"There was no trash to move these to; they were deleted for good:\n"_s +
                      outcome.deletedForGood.join(u'\n'),
                  u"Information"_s, w.widget());
    // Whatever could not be erased only keeps the message away: the lists showed it all.
    if (outcome.erasedAll())
        ui.message(u"Directory and files erased"_s, u"Information"_s,
                   Interaction::Icon::Information, Interaction::Ok, w.widget());
}

QString eraseTextFilesQuestion(const ProjectErasePlan &plan)
{
    const qsizetype n = plan.textFiles.size();
    QString text = (n == 1 ? u"Erase the text file the project uses too?"_s
                           : u"Erase the %1 text files the project uses too?"_s.arg(n)) +
                   u" They are the original texts, and they are moved to the trash, from where "
                   u"they can be restored."_s;
    if (!plan.keptTextFiles.isEmpty())
        text += u"\n\nThese are not erased:\n"_s + plan.keptTextFiles.join(u'\n');
    return text;
}

#include "ui/shell/upgradecommand.h"

#include "ui/shell/helpwindow.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QAction>
#include <QProcess>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The help viewer belongs to the main window, which makes it on first use; "Contents" makes it
// when it is not there yet, and the topic then replaces the contents before anything is drawn.
void showUpgradeHelp(Workbench &w)
{
    auto *help = w.widget()->findChild<HelpWindow *>();
    if (!help) {
        if (QAction *contents = w.action(u"HelpContents"_s))
            contents->trigger();
        help = w.widget()->findChild<HelpWindow *>();
    }
    if (help)
        help->showTopic(u"IDH_Upgrade"_s);
}

} // namespace

void installUpgradeCommand(Workbench &w)
{
    w.setCommand(u"Upgrade"_s, [&w] { startUpgrade(w); });
}

void startUpgrade(Workbench &w)
{
    showUpgradeHelp(w);
    Interaction &ui = w.interaction();
    if (ui.message(u"Ready to proceed?"_s, u"Upgrading"_s, Interaction::Icon::Question,
                   Interaction::Ok | Interaction::Cancel, w.widget()) != Interaction::Ok)
        return;
    // The tool gets no arguments and starts in the program's current folder, where its folder
    // list begins.
    if (!QProcess::startDetached(w.state().programFolder + u"upgrademorla"_s, {})) {
        ui.inform(u"Programfile UpgradeMorla.exe not found"_s, u"Error"_s, w.widget());
        return;
    }
    w.widget()->close();
}

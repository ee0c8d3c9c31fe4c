#include "ui/shell/upgradecommand.h"

#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QAction>
#include <QProcess>
#include <QWidget>

using namespace Qt::StringLiterals;

void installUpgradeCommand(Workbench &w)
{
    w.setCommand(ActionId::Upgrade, [&w] { startUpgrade(w); });
}

void startUpgrade(Workbench &w)
{
    w.showHelpTopic(u"IDH_Upgrade"_s);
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

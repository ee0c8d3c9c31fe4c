#pragma once

class Workbench;

// Options > "Upgrade", offered while no project is open: starts the upgrade tool and ends the
// program, so that the tool can replace the program file.
void installUpgradeCommand(Workbench &w);

// Shows the help on the upgrade tool and asks "Ready to proceed?"; on OK starts upgrademorla
// from the program's folder without waiting for it and closes the main window through its
// close query. "Programfile UpgradeMorla.exe not found" when the tool cannot be started; the
// program then goes on.
void startUpgrade(Workbench &w);

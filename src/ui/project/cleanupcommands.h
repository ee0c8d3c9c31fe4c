#pragma once

class EraseProjectDialog;
class Workbench;

// Project > "Clean-&up": "project excl. text files" and "project incl. text files", offered
// while no project is open. Each erases a project folder that the user chooses, the second one
// with the text files the project uses.
void installCleanupCommands(Workbench &w);

// Lets the user choose a project folder, shows everything that erasing it removes in dialog
// and, on "&Erase all", erases it all; "Directory and files erased" only when everything went.
// Cancelling either dialog erases nothing. No open project is touched: the node file is read
// into a tree of its own.
void cleanUpProject(Workbench &w, EraseProjectDialog &dialog, bool includeTextFiles);

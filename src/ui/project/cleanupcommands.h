#pragma once

#include <QString>

class EraseProjectDialog;
struct ProjectErasePlan;
class Workbench;

// Project > "Clean-&up": "project excl. text files" and "project incl. text files", offered
// while no project is open. Each erases a project folder that the user chooses, the second one
// with the text files the project uses.
void installCleanupCommands(Workbench &w);

// Lets the user choose a project folder, takes its lock, shows everything that erasing it
// removes in dialog and, on "&Erase all" (and, for text files, a second yes that names how
// many), moves it all to the trash; "Directory and files erased" only when everything went.
// Cancelling any of them erases nothing. No open project is touched: the node file is read into
// a tree of its own.
void cleanUpProject(Workbench &w, EraseProjectDialog &dialog, bool includeTextFiles);

// The second question before text files are erased: how many, where they go, and which of the
// project's text files stay.
QString eraseTextFilesQuestion(const ProjectErasePlan &plan);

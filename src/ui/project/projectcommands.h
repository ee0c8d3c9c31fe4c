#pragma once

#include <QStringList>

class Workbench;

// The project commands of the main window: "&New" and "&Open" (each first closing a project
// that is open, as "&Close" does), Edit > File > Names > "Add" and "Remove", and "Fixed line
// length".
void installProjectCommands(Workbench &w);

// "&New": the dialogs "Define new project" and "Locate and select files", then the project
// folder, its tree, the files table and the node file. True when the project is made and open;
// otherwise no project is open (a folder made before the file chooser was left stays on disk).
bool createProject(Workbench &w);

// The file chooser over the main window, with initial as the files already in the project.
// True when it ended with "&Done"; *chosen is then the whole chosen list.
bool chooseFiles(Workbench &w, const QStringList &initial, QStringList *chosen);

// Edit > File > Names > "Add" and "Remove", Edit > File > "Fixed line length".
void addTextFiles(Workbench &w);
void removeTextFiles(Workbench &w);
void toggleFixedLines(Workbench &w);

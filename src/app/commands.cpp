#include "app/commands.h"

#include "app/mainwindow.h"
#include "coding/codingwindow.h"
#include "coding/editorwindow.h"
#include "nodes/nodememo.h"
#include "nodes/treecommands.h"
#include "project/projectcommands.h"
#include "variables/variablecommands.h"

void installCommands(TFMain &w)
{
    // One line per subsystem, in the order the program makes its windows.
    installProjectCommands(w);
    installTreeCommands(w);
    installEditorCommands(w);
    installNodeMemoCommands(w);
    installVariableCommands(w);
    installCodingCommands(w);
}

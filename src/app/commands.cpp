#include "app/commands.h"

#include "app/mainwindow.h"
#include "nodes/treecommands.h"

void installCommands(TFMain &w)
{
    // One line per subsystem, in the order the program makes its windows.
    installTreeCommands(w);
}

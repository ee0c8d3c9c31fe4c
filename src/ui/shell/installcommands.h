#pragma once

class Workbench;

// Gives each subsystem its say in the main window: it makes the windows it needs and sets the
// menu commands it carries out (Workbench::setCommand) and the picks it handles.
void installCommands(Workbench &w);

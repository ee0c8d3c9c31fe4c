#pragma once

class MainWindow;

// Gives each subsystem its say in the main window: it makes the windows it needs and sets the
// menu commands it carries out (MainWindow::setCommand) and the picks it handles.
void installCommands(MainWindow &w);

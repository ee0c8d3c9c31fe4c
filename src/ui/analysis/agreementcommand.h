#pragma once

class Workbench;

// Calculate > "Compare coders...": the dialog, the comparison of the open project with another
// coder's copy of it, the report appended to the editor, and its figures copied as a table or
// saved as CSV.
void compareCodersCommand(Workbench &w);

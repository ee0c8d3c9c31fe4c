#pragma once

class Workbench;

// Sets the commands of the "&Analyze" menu ("Table output", "SPSS syntax file output",
// "SPSS - files accumulated", "STATA do file output") and "Calculate" > "Coincidence" with its
// dialog and node picks.
void installAnalysisCommands(Workbench &w);

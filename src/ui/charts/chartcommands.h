#pragma once

class CodingWindow;
class Workbench;

// Sets the chart commands of the "Calculate" menu: "Code relations matrix", "Code frequencies
// by variable" and "Code line of a text", each opening its window (made at its first use) on
// the node selected in the tree. The code line opens texts in coding.
void installChartCommands(Workbench &w, CodingWindow *coding);

#pragma once

#include <QString>
#include <QStringList>

class EditorWindow;

// Where the analysis reports go: appended to the editor, which is then named for the report.

// Names the editor's text as a report in the project folder under fileName, or the first free
// name beside it (see EditorWindow::nameReport).
void nameReport(EditorWindow *editor, const QString &projectFolder, const QString &fileName);

// Appends lines after what the editor holds, in Courier New 10, black, with the caret at the
// end. The text that was there keeps its own look.
void appendReport(EditorWindow *editor, const QStringList &lines);

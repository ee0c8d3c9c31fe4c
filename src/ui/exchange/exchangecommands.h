#pragma once

#include <QString>
#include <QStringList>

class Workbench;

// Project > Export > "Exchange project (.qdpx)" and "Codebook (.qdc)", and Project > Import:
// the open project written for other analysis programs, and a new project made from what one
// of them wrote.
void installExchangeCommands(Workbench &w);

// The export of the open project (saved first) to a file the user chooses; codebook: the code
// tree alone. Refused while a text is being coded, whose codings are not saved yet.
void exportProject(Workbench &w, bool codebook);

// Closes an open project, asks for the archive and for the new project's folder and name, makes
// the project and opens it; says what could not be carried over. True when it is open.
bool importProject(Workbench &w);

// The report shown after an import or export: counts, then the lines given under a heading, at
// most maxLines of them (the rest counted).
QString exchangeReport(const QString &first, const QString &heading, const QStringList &lines,
                       int maxLines = 25);

#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class Workbench;

// What Morla is asked to open when it starts, from its command line:
//   morla [PROJECT-FOLDER]   opens the project in that folder
//   morla --demo             makes the demo project when it is not there, and opens it
//   morla --first-run        does what --demo does when no project was opened before (the start
//                            script passes it), otherwise nothing
struct StartRequest
{
    enum class Open { Nothing, Project, Demo, DemoOnFirstRun };
    Open open = Open::Nothing;
    QString projectFolder;
};

// Answers --help and --version before the application with windows is made, which needs a
// display: they print on stdout and the program exits. --help-all, which lists the window
// system's options too, is left to that application, set to Qt's platform that needs no
// display. Any other command line returns, as does one the options do not read whole (it may
// hold the window system's own options, which that application takes out).
void answerWithoutDisplay(int argc, char **argv);

// Reads the command line (arguments as QCoreApplication::arguments() gives them, the program
// first). --help and --version print and exit, as does a command line that cannot be used
// (unknown option, more than one folder, a folder together with --demo), with its reason.
StartRequest readStartRequest(const QStringList &arguments);

// Why folder cannot be opened as a project, as the user gave it on the command line, or empty:
// it does not exist, is not a folder, or holds no project (no files table db1.dbf).
QString projectFolderProblem(const QString &folder);

// Opens what the request asks for in the main window, which is shown. A project folder that
// cannot be opened is said in a message (and on stderr) and the window starts without a
// project. For the demo: a demo folder that is there is opened as it is, whatever the user
// changed in it; one whose project cannot be opened is offered to be made anew (the old one is
// kept beside it); a missing one is made. demoFolder is where the demo lives. Returns whether a
// project was opened.
bool openAtStart(Workbench &w, const StartRequest &request, const QString &demoFolder);

// Morla's icon in the sizes the desktop uses (48, 128 and 256 pixels), for every window.
QIcon programIcon();

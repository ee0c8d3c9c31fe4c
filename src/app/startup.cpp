/*
 * Turns Morla's command line into a StartRequest and carries it out once the main window is shown.
 * StartOptions holds the one parser and its options. It is built anew both by
 * answerWithoutDisplay, which runs before the windowed application and only answers --help and
 * --version, and by readStartRequest, which refuses unusable combinations. openAtStart then checks
 * a given project folder, or for the demo asks demoProjectStatus whether to open, remake or make
 * it. The problems found here are written to stderr and shown to the user through report.
 */
#include "app/startup.h"

#include "core/demo/demoproject.h"
#include "core/platform/programtitle.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectsession.h"
#include "ui/shell/interaction.h"
#include "ui/shell/workbench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Prints the reason and the full help on stderr, then ends the process with status 2. It never
// returns, so callers need nothing after it.
[[noreturn]] void refuseCommandLine(const QCommandLineParser &parser, const QString &why)
{
    std::fputs(qPrintable(u"morla: "_s + why + u"\n\n"_s + parser.helpText()), stderr);
    std::exit(2);
}

// Says why something could not be opened: on stderr for a start from a terminal, and in a
// message box for the user who started it from the desktop's menu.
void report(Workbench &w, const QString &text)
{
    std::fputs(qPrintable(u"morla: "_s + text + u'\n'), stderr);
    w.interaction().inform(text, programTitle(), w.widget());
}

bool openFolder(Workbench &w, const QString &folder)
{
    // A failed open returns false without a message from here. The command state is switched on
    // only after a project is open.
    if (!w.openProject(folder))
        return false;
    w.setCommandState(true);
    return true;
}

bool openDemo(Workbench &w, const QString &demoFolder)
{
    const DemoLayout layout = DemoLayout::in(demoFolder);
    QString why;
    // Usable opens the existing project as it is. Damaged asks first and sets the old folder aside
    // before going on to make a new one. Missing goes straight to making one.
    switch (demoProjectStatus(layout.folder, &why)) {
    case DemoStatus::Usable:
        return openFolder(w, layout.project.folder);
    case DemoStatus::Damaged: {
        const QString question =
            u"The demo project in %1 cannot be opened:\n%2\n\nMake the demo project anew? The "
            u"folder as it is now is kept beside it."_s.arg(QDir::toNativeSeparators(layout.folder),
                                                            why);
        // Declining leaves the damaged folder as it is and starts without a project.
        if (!w.interaction().askYesNo(question, programTitle(), w.widget()))
            return false;
        QString keptAs;
        QString error;
        if (!setDemoFolderAside(layout.folder, &keptAs, &error)) {
            report(w, error + u" The demo project was not made anew."_s);
            return false;
        }
        // Leaves the switch to make a fresh demo project in the folder the old one was set aside
        // from.
        break;
    }
    case DemoStatus::Missing:
        break;
    }
    ProjectPaths paths;
    // The folder opened afterwards is the one createDemoProject reports in paths, not
    // layout.project.folder.
    const ProjectResult made = createDemoProject(layout.folder, &paths);
    if (!made.ok) {
        report(w, made.message);
        return false;
    }
    return openFolder(w, paths.folder);
}

// The demo folder as the help shows it: under the home folder as "~/...", so that the help (and
// the manual page made from it) names no user.
QString shownFolder(const QString &folder)
{
    const QString home = QDir::homePath();
    // With home /home/u, the folder /home/u/.local/share/x is shown as ~/.local/share/x, because
    // mid keeps the leading slash. A home of / is never shortened.
    if (folder.startsWith(home + u'/') && home != u"/"_s)
        return u"~"_s + QDir::toNativeSeparators(folder.mid(home.size()));
    return QDir::toNativeSeparators(folder);
}

// Morla's command line, for reading it and for its help.
struct StartOptions
{
    QCommandLineParser parser;
    QCommandLineOption demo{
        u"demo"_s,
        u"Open the demo project, a small sample project in the user's data folder (%1); it "
        u"is made when it is not there. One that is there is opened as it is."_s.arg(
            shownFolder(defaultDemoFolder()))};
    QCommandLineOption firstRun{
        u"first-run"_s,
        u"Open the demo project when no project was opened before; otherwise start as usual."_s};

    // Both entry points build this same parser, so the help printed early and the parse used later
    // list the same options.
    StartOptions()
    {
        parser.setApplicationDescription(
            u"Morla: qualitative analysis of text documents. Without arguments it starts with no "
            u"project open."_s);
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(demo);
        parser.addOption(firstRun);
        parser.addPositionalArgument(u"PROJECT-FOLDER"_s,
                                     u"The project folder to open (NAME.mpf)."_s,
                                     u"[PROJECT-FOLDER]"_s);
    }
};

} // namespace

void answerWithoutDisplay(int argc, char **argv)
{
    // The list is rebuilt from argv with the local 8-bit codec, because no QCoreApplication exists
    // yet to give arguments().
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    StartOptions options;
    // A command line this parser does not read whole (the window system's own options, a
    // mistake) is left to the application, which takes out the window system's options first.
    if (!options.parser.parse(arguments))
        return;
    if (options.parser.isSet(u"help-all"_s)) {
        // It lists the window system's options too, which only its application knows: that
        // application runs on Qt's platform that needs no display.
        qputenv("QT_QPA_PLATFORM", "minimal");
        return;
    }
    if (options.parser.isSet(u"help"_s) || options.parser.isSet(u"version"_s)) {
        // A QCoreApplication, which needs no display, is made so that readStartRequest can read
        // its arguments().
        const QCoreApplication app(argc, argv);
        readStartRequest(QCoreApplication::arguments()); // prints and exits
    }
}

StartRequest readStartRequest(const QStringList &arguments)
{
    StartOptions options;
    QCommandLineParser &parser = options.parser;
    const QCommandLineOption &demo = options.demo;
    const QCommandLineOption &firstRun = options.firstRun;
    // process() exits on its own for --help, --version and any unknown option, so what follows
    // sees a parsed command line.
    parser.process(arguments);

    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1)
        refuseCommandLine(parser, u"one project folder at a time, not %1"_s.arg(folders.size()));
    // Counts the demo flags given. For example, --demo with a folder gives demos 1 and a non-empty
    // folder list, which is refused; --demo with --first-run gives demos 2, which is refused too.
    const int demos = int(parser.isSet(demo)) + int(parser.isSet(firstRun));
    if (demos > 1 || (demos == 1 && !folders.isEmpty()))
        refuseCommandLine(parser, u"--demo, --first-run and a project folder exclude each other"_s);

    StartRequest r;
    // The order sets precedence, but the checks above already leave at most one of the three set.
    if (!folders.isEmpty()) {
        r.open = StartRequest::Open::Project;
        r.projectFolder = folders.first();
    } else if (parser.isSet(demo)) {
        r.open = StartRequest::Open::Demo;
    } else if (parser.isSet(firstRun)) {
        r.open = StartRequest::Open::DemoOnFirstRun;
    }
    return r;
}

QString projectFolderProblem(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QFileInfo fi(folder);
    // The checks go from the plainest problem to the deepest, so the message names the first one
    // that applies.
    if (!fi.exists())
        return u"The folder %1 does not exist."_s.arg(shown);
    if (!fi.isDir())
        return u"%1 is not a folder; give the folder of a project (NAME.mpf)."_s.arg(shown);
    ProjectPaths paths;
    // Only whether the check succeeds is used; the paths it fills are dropped.
    if (!checkProjectFolder(folder, false, &paths).ok)
        return u"The folder %1 holds no project: a project folder has the files table "
               u"db1.dbf."_s.arg(shown);
    return {};
}

bool openAtStart(Workbench &w, const StartRequest &request, const QString &demoFolder)
{
    switch (request.open) {
    case StartRequest::Open::Nothing:
        return false;
    case StartRequest::Open::Project:
        if (const QString problem = projectFolderProblem(request.projectFolder);
            !problem.isEmpty()) {
            report(w, problem);
            return false;
        }
        // A relative folder is resolved against the current directory only after it passed the
        // checks, which saw it as given.
        return openFolder(w, QDir(request.projectFolder).absolutePath());
    case StartRequest::Open::DemoOnFirstRun:
        // A remembered last project means this is not a first run, so nothing is opened.
        if (!w.state().lastProject.isEmpty())
            return false;
        return openDemo(w, demoFolder);
    case StartRequest::Open::Demo:
        return openDemo(w, demoFolder);
    }
    // Reached only for a value outside the four named ones.
    return false;
}

QIcon programIcon()
{
    QIcon icon;
    // Each size is added with its own file, so the icon can offer a picture close to each size
    // asked for.
    for (const int size : {48, 128, 256})
        icon.addFile(u":/icons/%1x%1/apps/morla.png"_s.arg(size), QSize(size, size));
    return icon;
}

/*
 * Starts the windowed program. It names the program for the settings and the desktop, and answers
 * --help and --version before a display is needed. It then reads the command line, builds the main
 * window over its interaction and settings, shows it, opens what was asked for and runs the event
 * loop.
 */
#include "app/startup.h"
#include "core/demo/demoproject.h"
#include "core/platform/memorytuning.h"
#include "core/platform/settings.h"
#include "core/text/loadedtext.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/qtinteraction.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    keepFreedMemoryForReuse();
    QApplication::setOrganizationName(u"Vorne"_s);
    QApplication::setApplicationName(u"Morla"_s);
    QApplication::setApplicationVersion(QStringLiteral(MORLA_VERSION));
    // This must come before QApplication exists, because it may print and exit or switch the
    // platform for --help-all.
    answerWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    // The desktop entry's name, so that the window is shown under its menu entry and icon.
    QGuiApplication::setDesktopFileName(u"morla"_s);
    QApplication::setWindowIcon(programIcon());

    const StartRequest request = readStartRequest(QApplication::arguments());

    QtInteraction ui;
    SettingsStore settings;
    LoadedText::setSizeLimit(settings.maxTextBytes());
    MainWindow main(ui, settings);
    ui.setMessageWindow(main.messageWindow());
    main.show();
    openAtStart(main, request, defaultDemoFolder());
    return app.exec();
}

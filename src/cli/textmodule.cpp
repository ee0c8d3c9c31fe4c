// The text module: the subcommands that load texts or lay documents out, with Qt's GUI classes.
// morla-cli loads it only for them and calls morlaCliTextMain with its own arguments, before it
// has made an application object of its own.
#include "cli/cli.h"
#include "core/platform/settings.h"
#include "core/text/loadedtext.h"

#include <QGuiApplication>

extern "C" __attribute__((visibility("default"))) int morlaCliTextMain(int argc, char **argv)
{
    // Loading Rich Text and laying out reports needs Qt's GUI classes, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    cli::nameApplication();
    LoadedText::setSizeLimit(SettingsStore().maxTextBytes());
    return cli::runApplication();
}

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
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Vorne"_s);
    QApplication::setApplicationName(u"Morla"_s);

    QtInteraction ui;
    SettingsStore settings;
    LoadedText::setSizeLimit(settings.maxTextBytes());
    MainWindow main(ui, settings);
    ui.setMessageWindow(main.messageWindow());
    main.show();
    return app.exec();
}

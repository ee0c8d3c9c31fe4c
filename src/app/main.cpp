#include "app/mainwindow.h"
#include "app/qtinteraction.h"
#include "platform/settings.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Vorne"_s);
    QApplication::setApplicationName(u"Morla"_s);

    QtInteraction ui;
    SettingsStore settings;
    TFMain main(ui, settings);
    ui.setMessageWindow(main.messageWindow());
    main.show();
    return app.exec();
}

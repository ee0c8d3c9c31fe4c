#include "upgrade/upgradewindow.h"

#include <QApplication>

using namespace Qt::StringLiterals;

// upgrademorla: replaces Morla's program and help file, in the folder this program is
// installed in, with newer copies from a folder the user shows.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Upgrade"_s);
    UpgradeWindow window(QApplication::applicationDirPath());
    window.show();
    return app.exec();
}

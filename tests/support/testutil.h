#pragma once

#include <QByteArray>
#include <QString>

class QAction;
class QWidget;

namespace morlatest {

// The folder of committed fixtures (tests/data).
QString dataPath(const QString &relative);
QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

// The action with this objectName below root; fails the test when there is none.
QAction *action(QWidget *root, const char *objectName);
// Triggers the named action (as a click on its menu item would).
void trigger(QWidget *root, const char *objectName);

} // namespace morlatest

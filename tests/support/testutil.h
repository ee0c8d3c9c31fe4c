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

// Makes a project folder that opens: the node file as given, and a variable table for every
// values node of it (rows for its children). False when any part cannot be written.
bool makeProjectFolder(const QString &folder, const QByteArray &nodeFile);

// The action with this objectName below root; fails the test when there is none.
QAction *action(QWidget *root, const char *objectName);
// Triggers the named action (as a click on its menu item would).
void trigger(QWidget *root, const char *objectName);

} // namespace morlatest

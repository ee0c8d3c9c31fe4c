#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QAction;
class QObject;

namespace morlatest {

// The folder of committed fixtures (tests/data).
QString dataPath(const QString &relative);
QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

// Makes a project folder that opens: the node file as given, and a variable table for every
// values node of it (rows for its children). False when any part cannot be written.
bool makeProjectFolder(const QString &folder, const QByteArray &nodeFile);

// What a program run to its end printed and returned (the batch front end, in tests).
struct ProgramRun
{
    int status = -1; // the exit status; -1 when it crashed or did not finish in a minute
    QByteArray rawOut;
    QByteArray rawErr;
    QString out; // the same, as UTF-8 text
    QString err;
};
ProgramRun runProgram(const QString &program, const QStringList &args);

// A text file that erasing a project must keep, made in folder as kind says: "Texts/a.rtf"
// holding "a", and named by the path returned: that file made read-only ("read-only"), a link
// "link.rtf" to it ("link"), "Linked/a.rtf" through a link "Linked" to its folder ("linked
// folder"), or the file renamed ".a.rtf" ("hidden"). Empty when it cannot be made.
QString makeProtectedText(const QString &folder, const QString &kind);

// While it lives, the home folder is folder, so that the desktop's trash of files there is in
// it too (Trash/ below the generic data folder, which test mode puts in the home folder): what a
// test moves to the trash never reaches the user's own.
class TrashInFolder
{
public:
    explicit TrashInFolder(const QString &folder);
    ~TrashInFolder();
    TrashInFolder(const TrashInFolder &) = delete;
    TrashInFolder &operator=(const TrashInFolder &) = delete;
    // Where the trash keeps what was moved into it.
    QString filesFolder() const;

private:
    QByteArray m_home;
};

// The action with this objectName below root; fails the test when there is none.
QAction *action(QObject *root, const char *objectName);
// Triggers the named action (as a click on its menu item would).
void trigger(QObject *root, const char *objectName);

} // namespace morlatest

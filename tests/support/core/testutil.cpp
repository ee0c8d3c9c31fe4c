/*
 * Test helpers that work on disk: whole-file reads and writes, fixture paths below the folder
 * named by MORLA_TEST_DATA, protected text files and project folders built for a test, a program
 * run to its end, and actions found or triggered by object name. makeProjectFolder writes the node
 * file first, then parses it again only to learn which nodes need a variable table. TrashInFolder
 * swaps HOME for its lifetime, so the generic data folder and the trash below it follow the given
 * folder. A missing action, or a variable table that cannot be made, also fails the running test
 * through QTest::qFail.
 */
#include "support/core/testutil.h"

#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/variables/variabletable.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <QAction>
#include <QFile>
#include <QTest>

namespace morlatest {

QString dataPath(const QString &relative)
{
    // An unset variable gives an empty prefix, so "a.docx" becomes "/a.docx".
    return qEnvironmentVariable("MORLA_TEST_DATA") + u'/' + relative;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure, though the bytes already written stay in the file.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString makeProtectedText(const QString &folder, const QString &kind)
{
    const QString texts = folder + QStringLiteral("/Texts");
    const QString real = texts + QStringLiteral("/a.rtf");
    // Every kind starts from Texts/a.rtf holding "a"; a kind not matched below ends in the rename
    // to ".a.rtf".
    if (!QDir().mkpath(texts) || !writeAll(real, "a"))
        return {};
    if (kind == QStringLiteral("read-only"))
        return QFile::setPermissions(real, QFile::ReadOwner | QFile::ReadGroup) ? real : QString();
    if (kind == QStringLiteral("link")) {
        const QString link = folder + QStringLiteral("/link.rtf");
        // link.rtf lies in folder beside Texts and points at Texts/a.rtf.
        return QFile::link(real, link) ? link : QString();
    }
    // The returned path reaches a.rtf through the link Linked, not through Texts.
    if (kind == QStringLiteral("linked folder"))
        return QFile::link(texts, folder + QStringLiteral("/Linked"))
                   ? folder + QStringLiteral("/Linked/a.rtf")
                   : QString();
    const QString hidden = texts + QStringLiteral("/.a.rtf");
    return QFile::rename(real, hidden) ? hidden : QString();
}

// The old HOME is kept so the destructor puts it back; every trash operation must happen while
// this object lives.
TrashInFolder::TrashInFolder(const QString &folder) : m_home(qgetenv("HOME"))
{
    qputenv("HOME", QFile::encodeName(folder));
}

TrashInFolder::~TrashInFolder()
{
    qputenv("HOME", m_home);
}

QString TrashInFolder::filesFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash/files");
}

bool makeProjectFolder(const QString &folder, const QByteArray &nodeFile)
{
    // The name is the folder's name up to its first dot: "Alpha.mpf" gives "Alpha" and the node
    // file "Alpha.nod".
    const QString name = QDir(folder).dirName().section(u'.', 0, 0);
    if (!QDir().mkpath(folder) || !writeAll(folder + u'/' + name + u".nod", nodeFile))
        return false;
    NodeTree tree;
    // A node file that does not parse returns false without failing the test.
    if (!parseNodeFile(tree, nodeFile, name).ok)
        return false;
    for (Node *n : tree.nodesInOrder()) {
        // state() > 0 leaves out negative states before the nsValues bit is tested; the files node
        // gets 0 as third argument, every other values node 1.
        if (n->state() > 0 && (n->state() & nsValues)) {
            QString error;
            if (!createVariableTableFor(n, folder, n->data.id == filesNodeId ? 0 : 1, &error)) {
                QTest::qFail(qPrintable(error), __FILE__, __LINE__);
                return false;
            }
        }
    }
    return true;
}

ProgramRun runProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    ProgramRun r;
    // After a minute the process is killed and reaped, and the result keeps status -1 with empty
    // outputs.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash also gives -1, so it cannot be told from a timeout by status alone.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.rawOut = p.readAllStandardOutput();
    r.rawErr = p.readAllStandardError();
    r.out = QString::fromUtf8(r.rawOut);
    r.err = QString::fromUtf8(r.rawErr);
    return r;
}

QAction *action(QObject *root, const char *objectName)
{
    auto *a = root->findChild<QAction *>(QString::fromLatin1(objectName));
    if (!a)
        QTest::qFail(QByteArray(QByteArray("no action named ") + objectName).constData(), __FILE__,
                     __LINE__);
    return a;
}

void trigger(QObject *root, const char *objectName)
{
    // When action() found nothing it has already failed the test, and nothing is triggered.
    if (QAction *a = action(root, objectName))
        a->trigger();
}

} // namespace morlatest

/*
 * The same file helpers as the core's, with the action lookup rooted at a widget: an action is
 * found by object name anywhere below root, and a missing one fails the running test while null is
 * returned.
 */
#include "support/testutil.h"

#include <QAction>
#include <QFile>
#include <QTest>
#include <QWidget>

namespace morlatest {

QString dataPath(const QString &relative)
{
    return qEnvironmentVariable("MORLA_TEST_DATA") + u'/' + relative;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QAction *action(QWidget *root, const char *objectName)
{
    auto *a = root->findChild<QAction *>(QString::fromLatin1(objectName));
    if (!a)
        QTest::qFail(QByteArray(QByteArray("no action named ") + objectName).constData(), __FILE__,
                     __LINE__);
    return a;
}

void trigger(QWidget *root, const char *objectName)
{
    // A null action has already failed the test inside action(), so nothing is triggered.
    if (QAction *a = action(root, objectName))
        a->trigger();
}

} // namespace morlatest

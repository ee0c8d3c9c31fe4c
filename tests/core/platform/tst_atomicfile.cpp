#include "core/platform/atomicfile.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAtomicFile final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void write_replacesWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.nod"_s);
        QVERIFY(morlatest::writeAll(path, "old content that is longer"));
        QString error;
        QVERIFY(writeFileAtomically(path, "new", &error));
        QCOMPARE(morlatest::readAll(path), QByteArray("new"));
        // nothing left beside it
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"a.nod"_s});
    }

    void write_unwritableFolder_failsAndKeepsOldFile()
    {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.nod"_s);
        QVERIFY(morlatest::writeAll(path, "old"));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        QVERIFY(!writeFileAtomically(path, "new", &error));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(error.contains(u"a.nod"_s));
        QCOMPARE(morlatest::readAll(path), QByteArray("old"));
    }

    void write_missingFolder_failsNamingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"gone/sub/a.nod"_s);
        QString error;
        QVERIFY(!writeFileAtomically(path, "x", &error));
        QVERIFY2(error.contains(u"a.nod"_s), qPrintable(error));
    }
};

MORLA_TEST(TestAtomicFile)
#include "tst_atomicfile.moc"

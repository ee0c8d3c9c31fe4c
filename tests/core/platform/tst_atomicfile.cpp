#include "core/platform/atomicfile.h"
#include "support/core/fulldisk.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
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

    void write_fullDisk_failsNamingFileAndKeepsOld()
    {
        morlatest::FullDisk disk;
        MORLA_REQUIRE_FULL_DISK(disk);
        const QString path = disk.filePath(u"Alpha.nod"_s);
        QVERIFY(morlatest::writeAll(path, "0 0 0 0 0 Alpha\r\n"));
        QVERIFY(disk.fill());
        QString error;
        QVERIFY(!writeFileAtomically(path, QByteArray(3000, 'x'), &error));
        QVERIFY2(error.contains(u"Alpha.nod"_s), qPrintable(error));
        QCOMPARE(morlatest::readAll(path), QByteArray("0 0 0 0 0 Alpha\r\n"));
        // No temporary file is left to take the room.
        disk.makeRoom();
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{u"Alpha.nod"_s});
        QVERIFY(writeFileAtomically(path, "new", &error));
        QCOMPARE(morlatest::readAll(path), QByteArray("new"));
    }

    void write_throughLink_refusedNamingIt()
    {
        QTemporaryDir dir;
        const QString outside = dir.filePath(u"letter.txt"_s);
        QVERIFY(morlatest::writeAll(outside, "the user's own file"));
        const QString link = dir.filePath(u"Alpha.nod"_s);
        QVERIFY(QFile::link(outside, link));
        QString error;
        QVERIFY(!writeFileAtomically(link, "0 0 0 0 0 Alpha\r\n", &error));
        QVERIFY2(error.contains(u"Alpha.nod"_s) && error.contains(u"symbolic link"_s),
                 qPrintable(error));
        QCOMPARE(morlatest::readAll(outside), QByteArray("the user's own file"));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    void write_keepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db1.dbf"_s);
        QVERIFY(morlatest::writeAll(path, "old"));
        const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                          QFile::ReadOther | QFile::ReadUser | QFile::WriteUser;
        QVERIFY(QFile::setPermissions(path, mode));
        QVERIFY(writeFileAtomically(path, "new"));
        QCOMPARE(QFile::permissions(path), mode);
    }

    void keepDamagedCopy_besideWithSameBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Alpha.nod"_s);
        QVERIFY(morlatest::writeAll(path, "0 0 0 0 0 Al"));
        QString error;
        const QString copy = keepDamagedCopy(path, &error);
        QVERIFY2(!copy.isEmpty(), qPrintable(error));
        QVERIFY2(QFileInfo(copy).fileName().startsWith(u"Alpha.nod.damaged-"_s), qPrintable(copy));
        QCOMPARE(morlatest::readAll(copy), QByteArray("0 0 0 0 0 Al"));
        // A second copy in the same second does not replace the first.
        QVERIFY(morlatest::writeAll(path, "second"));
        const QString again = keepDamagedCopy(path, &error);
        QVERIFY(!again.isEmpty() && again != copy);
        QCOMPARE(morlatest::readAll(copy), QByteArray("0 0 0 0 0 Al"));
    }

    void removeLeftoverTemporaries_onlyOldLeftovers()
    {
        QTemporaryDir dir;
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        auto make = [&](const QString &name, bool isOld) {
            const QString path = dir.filePath(name);
            QVERIFY(morlatest::writeAll(path, "x"));
            if (isOld) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
            }
        };
        make(u"first_txt_home.cat.Ab12Cd"_s, true);   // an interrupted catalog write
        make(u"Alpha.nod.x1Y2z3"_s, true);            // an interrupted node file write
        make(u"_$tbl.MDX"_s, true);                   // an index whose rebuild table is gone
        make(u"second_txt_home.cat.Qw3rTy"_s, false); // a write under way right now
        make(u"first_txt_home.cat"_s, true);
        make(u"notes.txt.abcdef"_s, true); // not a file of ours
        make(u"Alpha.nod.damaged-20260101-101010"_s, true);
        make(u"morla.lock.stale-7259"_s, true); // a lock takeover cut short
        make(u"morla.lock.new-Zx81Qa"_s, true); // a lock never linked into place
        make(u"morla.lock"_s, true);            // the lock itself is no leftover
        const QStringList removed = removeLeftoverTemporaries(dir.path());
        QCOMPARE(
            QSet<QString>(removed.begin(), removed.end()),
            (QSet<QString>{u"first_txt_home.cat.Ab12Cd"_s, u"Alpha.nod.x1Y2z3"_s, u"_$tbl.MDX"_s,
                           u"morla.lock.stale-7259"_s, u"morla.lock.new-Zx81Qa"_s}));
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, (QStringList{u"Alpha.nod.damaged-20260101-101010"_s, u"first_txt_home.cat"_s,
                                    u"morla.lock"_s, u"notes.txt.abcdef"_s,
                                    u"second_txt_home.cat.Qw3rTy"_s}));
    }
};

MORLA_TEST(TestAtomicFile)
#include "tst_atomicfile.moc"

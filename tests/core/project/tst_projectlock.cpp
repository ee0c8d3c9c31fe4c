// The project lock: one writer per project folder, stale locks of ended processes taken over,
// and a read-only project whose folder no writer changes.
#include "core/platform/atomicfile.h"
#include "core/platform/dbase/dbftable.h"
#include "core/project/projectlock.h"
#include "core/project/projectsession.h"
#include "core/variables/variabletable.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray startTicks(qint64 pid)
{
    const QByteArray stat = morlatest::readAll(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

QByteArray lockText(const QString &host, qint64 pid, const QByteArray &started,
                    const QByteArray &boot)
{
    QByteArray t = "Morla project lock\nuser=bob\nhost=" + host.toUtf8() +
                   "\npid=" + QByteArray::number(pid) +
                   "\nprogram=morla\nsince=2026-03-01T09:15:00Z\n";
    if (!started.isEmpty())
        t += "started=" + started + '\n';
    if (!boot.isEmpty())
        t += "boot=" + boot + '\n';
    return t;
}

QByteArray thisBoot()
{
    return morlatest::readAll(u"/proc/sys/kernel/random/boot_id"_s).trimmed();
}

} // namespace

class TestProjectLock final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondOpener_refusedNamingTheHolder_untilReleased()
    {
        QTemporaryDir dir;
        ProjectLock first;
        ProjectLock second;
        LockHolder holder;
        QString error;
        QCOMPARE(first.acquire(dir.path(), &holder, &error), ProjectLock::Outcome::Taken);
        QVERIFY(QFile::exists(ProjectLock::lockFilePath(dir.path())));
        QCOMPARE(second.acquire(dir.path(), &holder, &error), ProjectLock::Outcome::Held);
        QVERIFY(!second.isHeld());
        QCOMPARE(holder.pid, qint64(::getpid()));
        QCOMPARE(holder.host, QSysInfo::machineHostName());
        QVERIFY(!holder.user.isEmpty());
        QVERIFY(holder.since.isValid());
        QVERIFY(qAbs(holder.since.secsTo(QDateTime::currentDateTimeUtc())) < 600);
        const QString message = ProjectLock::heldMessage(dir.path(), holder);
        QVERIFY2(message.contains(holder.user) && message.contains(holder.host) &&
                     message.contains(QString::number(::getpid())) &&
                     message.contains(u"morla.lock"_s),
                 qPrintable(message));
        QVERIFY(ProjectLock::holderOf(dir.path()).has_value());

        first.release();
        QVERIFY(!QFile::exists(ProjectLock::lockFilePath(dir.path())));
        QVERIFY(!ProjectLock::holderOf(dir.path()).has_value());
        QCOMPARE(second.acquire(dir.path(), &holder, &error), ProjectLock::Outcome::Taken);
    }

    void foundLock_takenOverOnlyWhenItsProcessEnded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("process ended") << u"dead"_s << true;
        QTest::newRow("process id now another program's") << u"reused"_s << true;
        QTest::newRow("written before the machine started") << u"otherBoot"_s << true;
        QTest::newRow("live process") << u"live"_s << false;
        QTest::newRow("live process, no start time") << u"liveBare"_s << false;
        QTest::newRow("another host") << u"otherHost"_s << false;
        QTest::newRow("names no process") << u"garbage"_s << false;
    }
    void foundLock_takenOverOnlyWhenItsProcessEnded()
    {
        QFETCH(QString, kind);
        QFETCH(bool, takenOver);
        QTemporaryDir dir;
        const QString host = QSysInfo::machineHostName();
        QProcess sleeper;
        sleeper.start(u"sleep"_s, {u"60"_s});
        QVERIFY(sleeper.waitForStarted());
        const qint64 live = sleeper.processId();
        QByteArray text;
        if (kind == u"dead"_s) {
            // A child that finished and was waited for: no process has its id now.
            QProcess ended;
            ended.start(u"true"_s, {});
            QVERIFY(ended.waitForStarted());
            const qint64 gone = ended.processId();
            QVERIFY(ended.waitForFinished());
            text = lockText(host, gone, "1", {});
        } else if (kind == u"reused"_s) {
            text = lockText(host, live, startTicks(live) + "7", {});
        } else if (kind == u"otherBoot"_s) {
            text = lockText(host, live, startTicks(live), "00000000-1111-2222-3333-444444444444");
        } else if (kind == u"live"_s) {
            text = lockText(host, live, startTicks(live), thisBoot());
        } else if (kind == u"liveBare"_s) {
            text = lockText(host, live, {}, {});
        } else if (kind == u"otherHost"_s) {
            text = lockText(u"fileserver-7"_s, 1, {}, {});
        } else {
            text = "this is no lock file\n";
        }
        const QString path = ProjectLock::lockFilePath(dir.path());
        morlatest::writeAll(path, text);

        ProjectLock lock;
        LockHolder holder;
        QString error;
        const ProjectLock::Outcome got = lock.acquire(dir.path(), &holder, &error);
        sleeper.kill();
        sleeper.waitForFinished();
        if (takenOver) {
            QCOMPARE(got, ProjectLock::Outcome::Taken);
            const QByteArray ours = "pid=" + QByteArray::number(qint64(::getpid())) + '\n';
            QVERIFY(morlatest::readAll(path).contains(ours));
            // Nothing is left beside it.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{u"morla.lock"_s});
        } else {
            QCOMPARE(got, ProjectLock::Outcome::Held);
            QCOMPARE(morlatest::readAll(path), text);
            if (kind == u"otherHost"_s)
                QCOMPARE(holder.host, u"fileserver-7"_s);
            else if (kind != u"garbage"_s)
                QCOMPARE(holder.pid, live);
            QVERIFY(ProjectLock::heldMessage(dir.path(), holder).contains(u"bob"_s) ||
                    kind == u"garbage"_s);
        }
    }

    void release_leavesAnotherProcesssLock()
    {
        QTemporaryDir dir;
        ProjectLock lock;
        QCOMPARE(lock.acquire(dir.path(), nullptr, nullptr), ProjectLock::Outcome::Taken);
        // Someone broke the lock by hand and another program took the project.
        const QString path = ProjectLock::lockFilePath(dir.path());
        const QByteArray theirs = lockText(u"fileserver-7"_s, 42, {}, {});
        morlatest::writeAll(path, theirs);
        lock.release();
        QCOMPARE(morlatest::readAll(path), theirs);
    }

    void folderThatTakesNoFile_failsSayingWhy()
    {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(dir.path()).isWritable() || ::geteuid() == 0)
            QSKIP("the folder stays writable for this user");
        ProjectLock lock;
        QString error;
        QCOMPARE(lock.acquire(dir.path(), nullptr, &error), ProjectLock::Outcome::Failed);
        QVERIFY(error.contains(u"morla.lock"_s));
    }

    // A session open read-only writes nothing in its folder, by any writer, and says so;
    // files elsewhere (an export) and the folder after the session closes are written.
    void readOnlySession_refusesEveryWriteInTheFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QDir().mkpath(folder + u"/memos"_s);
        QString error;
        QVERIFY(createVariableTable(folder + u"/db1.dbf"_s, &error));
        DbfTable table;
        QVERIFY(table.open(folder + u"/db1.dbf"_s));
        const QByteArray tableBefore = morlatest::readAll(folder + u"/db1.dbf"_s);

        ProjectSession s;
        s.setProject(ProjectPaths::forFolder(folder));
        s.setReadOnly(true);
        QVERIFY(s.readOnly());
        for (const QString &name : {u"Alpha.nod"_s, u"memos/NodeMemo3.rtf"_s, u"a.cat"_s}) {
            QVERIFY(!writeFileAtomically(folder + u'/' + name, "x", &error));
            QVERIFY2(error.contains(name.section(u'/', -1)) && error.contains(u"read-only"_s),
                     qPrintable(error));
            QVERIFY(!QFile::exists(folder + u'/' + name));
        }
        QVERIFY(!table.appendRow({{kFieldName, u"x"_s}}));
        QVERIFY(table.errorString().contains(u"read-only"_s));
        QCOMPARE(morlatest::readAll(folder + u"/db1.dbf"_s), tableBefore);
        QVERIFY(!DbfTable::rename(folder + u"/db1.dbf"_s, folder + u"/db2.dbf"_s, &error));
        QVERIFY(QFile::exists(folder + u"/db1.dbf"_s));
        QVERIFY(!DbfTable::remove(folder + u"/db1.dbf"_s, &error));
        QVERIFY(QFile::exists(folder + u"/db1.dbf"_s));
        QVERIFY(removeLeftoverTemporaries(folder).isEmpty());
        QVERIFY(writeFileAtomically(dir.filePath(u"export.sps"_s), "x", &error));

        s.clearProject();
        QVERIFY(!s.readOnly());
        QVERIFY(writeFileAtomically(folder + u"/Alpha.nod"_s, "x", &error));
    }
};

MORLA_TEST(TestProjectLock)
#include "tst_projectlock.moc"

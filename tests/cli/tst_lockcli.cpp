// morla-cli and the project lock: a subcommand that changes the project is refused while another
// program holds it (exit status 3, naming the holder, nothing changed); one that only reads
// works; a lock whose program has ended is taken over.
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

morlatest::ProgramRun morlaCli(const QStringList &args)
{
    return morlatest::runProgram(QStringLiteral(MORLA_CLI), args);
}

// Field 22 of /proc/<pid>/stat, the process start time in clock ticks. The split begins after the
// last ')' because the command name before it may itself contain spaces or brackets, and skipping
// ") " makes index 0 field 3, so index 19 is field 22. When the file is missing or too short, the
// result is empty.
QByteArray startTicks(qint64 pid)
{
    const QByteArray stat = morlatest::readAll(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

// Alpha.mpf with one text coded once with Anger (3).
struct Project
{
    QTemporaryDir dir;
    QString folder;
    QString text;

    // Node 3 is the side node Anger, and the coding covers "We talked", positions 0 to 9. A
    // failure only warns, so the tests then fail on their own checks.
    Project()
    {
        text = dir.filePath(u"interview.txt"_s);
        morlatest::writeAll(text, "We talked about work and about money.\n");
        folder = dir.filePath(u"Alpha.mpf"_s);
        bool ok = morlaCli({u"new"_s, dir.path(), u"Alpha"_s, text}).status == 0 &&
                  morlaCli({u"add-node"_s, folder, u"1"_s, u"Anger"_s, u"--side"_s}).status == 0 &&
                  morlaCli({u"code"_s, folder, text, u"0"_s, u"9"_s, u"3"_s}).status == 0;
        if (!ok)
            qWarning("the sample project could not be made");
    }
    QString lockFile() const { return folder + u"/morla.lock"_s; }
    // Every file in the project folder, hidden ones included, with its content; this compares the
    // whole project before and after a run, lock file included.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            out.insert(name, morlatest::readAll(folder + u'/' + name));
        return out;
    }
    // Makes the lock file name pid of this host as its holder.
    void lockBy(qint64 pid, const QByteArray &started) const
    {
        // The host is this machine, and started carries the start ticks as startTicks reads them,
        // so the lock names a process that can be checked here.
        morlatest::writeAll(lockFile(), "Morla project lock\nuser=bob\nhost=" +
                                            QSysInfo::machineHostName().toUtf8() +
                                            "\npid=" + QByteArray::number(pid) +
                                            "\nprogram=morla\nsince=2026-03-01T09:15:00Z\n"
                                            "started=" +
                                            started + '\n');
    }
};

} // namespace

class TestLockCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows marked true change the project and must be refused; the others only read, and must
    // succeed and print something.
    void heldLock_writersRefused_readersWork_data()
    {
        QTest::addColumn<QStringList>("args"); // after the folder; TEXT stands for the text
        QTest::addColumn<bool>("writes");
        QTest::newRow("add-node") << QStringList{u"add-node"_s, u"3"_s, u"Rage"_s} << true;
        QTest::newRow("rename") << QStringList{u"rename"_s, u"3"_s, u"Rage"_s} << true;
        QTest::newRow("code") << QStringList{u"code"_s, u"TEXT"_s, u"10"_s, u"14"_s, u"3"_s}
                              << true;
        QTest::newRow("uncode") << QStringList{u"uncode"_s, u"TEXT"_s, u"1"_s} << true;
        QTest::newRow("values-create") << QStringList{u"values-create"_s, u"0"_s} << true;
        QTest::newRow("set-value")
            << QStringList{u"set-value"_s, u"1"_s, u"TEXT"_s, u"SeqNum"_s, u"4"_s} << true;
        QTest::newRow("select") << QStringList{u"select"_s, u"1"_s} << true;
        QTest::newRow("reindex") << QStringList{u"reindex"_s} << true;
        // Erase counts as a change, so it is refused as well.
        QTest::newRow("erase") << QStringList{u"erase"_s, u"--yes"_s} << true;
        QTest::newRow("print-tree") << QStringList{u"print-tree"_s} << false;
        QTest::newRow("catalog") << QStringList{u"catalog"_s, u"TEXT"_s} << false;
        QTest::newRow("retrieve") << QStringList{u"retrieve"_s, u"3"_s} << false;
        QTest::newRow("table-output") << QStringList{u"table-output"_s, u"1"_s} << false;
        QTest::newRow("coincidence") << QStringList{u"coincidence"_s, u"3"_s, u"3"_s} << false;
        QTest::newRow("matrix") << QStringList{u"matrix"_s, u"0"_s} << false;
    }
    void heldLock_writersRefused_readersWork()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, writes);
        Project p;
        // A sleeping child process serves as the live holder; its pid and start ticks go into the
        // lock file.
        QProcess holder;
        holder.start(u"sleep"_s, {u"60"_s});
        QVERIFY(holder.waitForStarted());
        p.lockBy(holder.processId(), startTicks(holder.processId()));
        const auto before = p.files();

        args.replaceInStrings(u"TEXT"_s, p.text);
        // The folder always comes right after the subcommand.
        args.insert(1, p.folder);
        const morlatest::ProgramRun r = morlaCli(args);
        // The holder is stopped only after the run, so the lock named a running process
        // throughout.
        holder.kill();
        holder.waitForFinished();
        if (writes) {
            QCOMPARE(r.status, 3);
            // The message names the user, the host, the holder's pid and the lock file.
            QVERIFY2(r.err.contains(u"in use by bob on "_s + QSysInfo::machineHostName()) &&
                         r.err.contains(QString::number(holder.processId())) &&
                         r.err.contains(u"morla.lock"_s),
                     qPrintable(r.err));
        } else {
            QVERIFY2(r.status == 0, qPrintable(r.err));
            QVERIFY(!r.out.isEmpty());
        }
        // Readers leave the folder as it was too, so they neither take nor remove the lock file.
        QCOMPARE(p.files(), before);
    }

    void staleLock_takenOverAndReleased()
    {
        Project p;
        QProcess ended;
        // true exits at once, so its pid names a process that has already ended when the lock is
        // written.
        ended.start(u"true"_s, {});
        QVERIFY(ended.waitForStarted());
        const qint64 gone = ended.processId();
        QVERIFY(ended.waitForFinished());
        p.lockBy(gone, "1");
        const morlatest::ProgramRun r =
            morlaCli({u"add-node"_s, p.folder, u"3"_s, u"Rage"_s, u"--side"_s});
        // The stale lock is taken over and the change succeeds; afterwards the lock file is gone
        // and the new node is in the node file.
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(p.lockFile()));
        QVERIFY(morlatest::readAll(p.folder + u"/Alpha.nod"_s).contains("Rage"));
    }
};

MORLA_TEST(TestLockCli)
#include "tst_lockcli.moc"

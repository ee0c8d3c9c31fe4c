/*
 * Runs the command-line program's erase subcommand as a child process and checks what it lists,
 * what it moves to the trash and what it refuses to touch. eraseCli makes the temporary folder
 * both the working directory and the home folder, so relative project names resolve there and the
 * trash lands inside it. makeProject builds a small project folder with a node file, a table and a
 * memo, whose node file names one text file. Each test builds a fresh project, runs erase, then
 * compares the exit status, stdout and stderr exactly and checks which files are left. Exit status
 * 0 means all was erased, 1 means something stayed or the call was refused, and 3 means another
 * holder has the project lock.
 */
#include "core/project/projectlock.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The status stays -1 when the program does not finish in time, so every comparison against 0, 1
// or 3 fails instead of passing on a hung run.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Runs erase in workDir, which is also the home folder: what goes to the trash goes to
// <workDir>/.local/share/Trash, never to the user's own.
Run eraseCli(const QStringList &args, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    // The child gets a copy of the current environment with only HOME and XDG_DATA_HOME changed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, workDir);
    // With XDG_DATA_HOME unset, the freedesktop trash location falls back to
    // $HOME/.local/share/Trash, which is the temporary folder; a value inherited from the caller
    // would send files to a real trash.
    env.remove(u"XDG_DATA_HOME"_s);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORLA_CLI), QStringList{u"erase"_s} + args);
    Run r;
    // After 60 seconds the run gives up and returns status -1 with empty output.
    if (!p.waitForFinished(60000))
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Alpha.mpf in root with a memo folder, its node file naming text.
QString makeProject(const QString &root, const QString &text)
{
    // The project folder is always root/Alpha.mpf; mkpath creates it and its memo2 subfolder in
    // one call.
    const QString p = root + u"/Alpha.mpf"_s;
    QDir().mkpath(p + u"/memo2"_s);
    // Node lines end in CRLF; the text path, UTF-8 encoded, ends the third line, and that is the
    // file --with-texts later lists.
    morlatest::writeAll(p + u"/Alpha.nod"_s, "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 0 "
                                             "8421376 0 " +
                                                 text.toUtf8() + "\r\n");
    morlatest::writeAll(p + u"/db1.dbf"_s, "t");
    morlatest::writeAll(p + u"/memo2/mem00001.rtf"_s, "m");
    // An existing text is left alone, so a read-only file or a link made by makeProtectedText
    // keeps its content and kind.
    if (!QFileInfo::exists(text))
        morlatest::writeAll(text, "text");
    return p;
}

} // namespace

class TestEraseCli final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void erase_listsThenErasesWithYes_data()
    {
        QTest::addColumn<bool>("withTexts");
        QTest::newRow("project only") << false;
        QTest::newRow("with text files") << true;
    }
    void erase_listsThenErasesWithYes()
    {
        QFETCH(bool, withTexts);
        QTemporaryDir dir;
        const QString text = dir.filePath(u"a.rtf"_s);
        const QString p = makeProject(dir.path(), text);
        // The listing puts directories first (the project, then memo2) and the files in the order
        // below; with --with-texts a heading and the text path follow.
        QString expected = u"Directories\n"_s + p + u'\n' + p + u"/memo2\nFiles\n"_s + p +
                           u"/Alpha.nod\n"_s + p + u"/db1.dbf\n"_s + p + u"/memo2/mem00001.rtf\n"_s;
        if (withTexts)
            expected += u"****** text files used by project ******\n"_s + text + u'\n';
        // The relative name resolves against the working directory that eraseCli sets.
        QStringList args{u"Alpha.mpf"_s};
        if (withTexts)
            args << u"--with-texts"_s;

        // Without --yes nothing goes, as when the dialog is cancelled.
        Run r = eraseCli(args, dir.path());
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, expected);
        QVERIFY(QFile::exists(p + u"/memo2/mem00001.rtf"_s));

        // The << appends --yes to args itself, and the second run then erases what the first one
        // only listed.
        r = eraseCli(args << u"--yes"_s, dir.path());
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, expected + u"Directory and files erased\n"_s);
        // The whole project folder is gone, and the text goes only when --with-texts was given.
        QVERIFY(!QFile::exists(p));
        QCOMPARE(QFile::exists(text), !withTexts);
        // All of it can be restored from the trash, the project folder whole.
        const QString trash = dir.filePath(u".local/share/Trash/files"_s);
        // The project arrives in the trash as one folder, keeping memo2 and its memo inside it.
        QCOMPARE(morlatest::readAll(trash + u"/Alpha.mpf/memo2/mem00001.rtf"_s), QByteArray("m"));
        QCOMPARE(QFile::exists(trash + u"/a.rtf"_s), withTexts);
    }

    // A text file that is read-only, a link, or reached through a linked folder is never
    // erased, and erase says which stayed and why.
    void erase_withTexts_keepsProtectedTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only") << u"read-only"_s << u"it is read-only"_s;
        QTest::newRow("link") << u"link"_s << u"it is a symbolic link"_s;
        QTest::newRow("linked folder")
            << u"linked folder"_s << u"it is reached through the symbolic link "_s;
    }
    void erase_withTexts_keepsProtectedTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        // makeProtectedText returns an empty path when it cannot build the case, which is checked
        // before the project is made.
        const QString named = morlatest::makeProtectedText(dir.path(), kind);
        QVERIFY(!named.isEmpty());
        const QString p = makeProject(dir.path(), named);
        const Run r = eraseCli({p, u"--with-texts"_s, u"--yes"_s}, dir.path());
        QCOMPARE(r.status, 1); // something stayed
        QVERIFY2(r.err.startsWith(u"morla-cli: not erased: "_s + named + u": "_s + why),
                 qPrintable(r.err));
        // A text that stays is left out of the erased listing and reported only on stderr.
        QVERIFY(!r.out.contains(named));
        QVERIFY(!QFile::exists(p));
        // The file behind the protected path keeps its content, whichever way it was protected.
        QCOMPARE(morlatest::readAll(dir.filePath(u"Texts/a.rtf"_s)), QByteArray("a"));
        QVERIFY(QFileInfo(named).exists());
    }

    // While erase runs it holds the project's lock; a project another program holds is not
    // erased, listed or not.
    void erase_projectInUse_refusedWithStatus3()
    {
        QTemporaryDir dir;
        const QString p = makeProject(dir.path(), dir.filePath(u"a.rtf"_s));
        // The lock is taken in this process; other and holder live until the test ends, so both
        // runs meet a held lock.
        ProjectLock other;
        LockHolder holder;
        QString error;
        QCOMPARE(other.acquire(p, &holder, &error), ProjectLock::Outcome::Taken);
        // Both without and with --yes, erase gives status 3 and prints no listing at all.
        for (const QStringList &args : {QStringList{p}, QStringList{p, u"--yes"_s}}) {
            const Run r = eraseCli(args, dir.path());
            QCOMPARE(r.status, 3);
            QVERIFY2(r.err.contains(u"is in use by"_s) && r.err.contains(u"Nothing was erased."_s),
                     qPrintable(r.err));
            QCOMPARE(r.out, QString());
        }
        QVERIFY(QFile::exists(p + u"/memo2/mem00001.rtf"_s));
    }

    void erase_readOnlyFile_leftAndNoSuccess()
    {
        QTemporaryDir dir;
        const QString p = makeProject(dir.path(), dir.filePath(u"a.rtf"_s));
        // Only the memo file loses its write permission; the folders around it stay writable.
        QVERIFY(QFile::setPermissions(p + u"/memo2/mem00001.rtf"_s, QFile::ReadOwner));
        const Run r = eraseCli({u"--yes"_s, p}, dir.path());
        QCOMPARE(r.status, 1);
        QVERIFY(!r.out.contains(u"mem00001"_s));
        QVERIFY(!r.out.contains(u"Directory and files erased"_s));
        // The errors run innermost first: memo2 stays because it still holds the memo, and the
        // project folder stays because it still holds memo2.
        QCOMPARE(r.err, u"morla-cli: not erased: "_s + p +
                            u"/memo2 (still holds mem00001.rtf)\nmorla-cli: not erased: "_s + p +
                            u" (still holds memo2)\n"_s);
        QVERIFY(QFile::exists(p + u"/memo2/mem00001.rtf"_s));
        // The rest of the project is still erased, such as the node file.
        QVERIFY(!QFile::exists(p + u"/Alpha.nod"_s));
    }

    void erase_refused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // A plain folder is refused even with --yes.
        QTest::newRow("not a project folder")
            << QStringList{u"Texts"_s, u"--yes"_s} << u"contains no project"_s;
        QTest::newRow("missing") << QStringList{u"Gone.mpf"_s} << u"does not exist"_s;
        // An unknown option and a second folder both produce the usage line.
        QTest::newRow("unknown option")
            << QStringList{u"Alpha.mpf"_s, u"--all"_s} << u"usage: morla-cli erase"_s;
        QTest::newRow("two folders")
            << QStringList{u"Alpha.mpf"_s, u"Texts"_s} << u"usage: morla-cli erase"_s;
    }
    void erase_refused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        makeProject(dir.path(), dir.filePath(u"a.rtf"_s));
        // Texts is a real folder with no project, used by the "not a project folder" and "two
        // folders" rows.
        QDir().mkpath(dir.filePath(u"Texts"_s));
        morlatest::writeAll(dir.filePath(u"Texts/keep.rtf"_s), "k");
        const Run r = eraseCli(args, dir.path());
        // Every refusal exits with 1 and prints nothing on stdout, and both the unrelated folder
        // and the project stay whole.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QVERIFY(QFile::exists(dir.filePath(u"Texts/keep.rtf"_s)));
        QVERIFY(QFile::exists(dir.filePath(u"Alpha.mpf/Alpha.nod"_s)));
    }
};

MORLA_TEST(TestEraseCli)
#include "tst_erasecli.moc"

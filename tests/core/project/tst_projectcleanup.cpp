#include "core/project/projectcleanup.h"
#include "core/project/projectlock.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A project folder Alpha.mpf in root with its node file naming the given text files.
QString makeProject(const QString &root, const QStringList &textFiles = {})
{
    const QString folder = root + u"/Alpha.mpf"_s;
    QDir().mkpath(folder);
    QByteArray nod = "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n";
    int id = 2;
    for (const QString &t : textFiles)
        nod += QByteArray::number(id++) + " 2 0 8421376 0 " + t.toUtf8() + "\r\n";
    morlatest::writeAll(folder + u"/Alpha.nod"_s, nod);
    morlatest::writeAll(folder + u"/db1.dbf"_s, "table");
    return folder;
}

bool exists(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// Erases as the front ends do: the project's lock taken before the plan is made.
ProjectEraseOutcome erase(const ProjectErasePlan &plan)
{
    ProjectLock lock;
    QString error;
    bool inUse = false;
    if (!lockProjectToErase(lock, plan.projectFolder, &error, &inUse))
        qWarning("no lock: %s", qPrintable(error));
    return eraseProject(plan, lock);
}

} // namespace

class TestProjectCleanup final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void plan_nestedMemoFolders_innermostRemovedFirst()
    {
        QTemporaryDir dir;
        const morlatest::TrashInFolder trash(dir.path());
        const QString p = makeProject(dir.path());
        QDir().mkpath(p + u"/memo2/inner"_s);
        morlatest::writeAll(p + u"/memo2/mem00001.rtf"_s, "m");
        morlatest::writeAll(p + u"/memo2/inner/deep.rtf"_s, "d");
        morlatest::writeAll(p + u"/NodeMemo5.rtf"_s, "n");

        const ProjectErasePlan plan = planProjectErase(p, false);
        QCOMPARE(plan.directories, QStringList({p, p + u"/memo2"_s, p + u"/memo2/inner"_s}));
        QCOMPARE(plan.files,
                 QStringList({p + u"/Alpha.nod"_s, p + u"/db1.dbf"_s, p + u"/NodeMemo5.rtf"_s,
                              p + u"/memo2/mem00001.rtf"_s, p + u"/memo2/inner/deep.rtf"_s}));
        QCOMPARE(plan.fileLines(), plan.files);

        const ProjectEraseOutcome out = erase(plan);
        QVERIFY2(out.erasedAll(), qPrintable(out.left.join(u", "_s)));
        QCOMPARE(out.erased, 8);
        QVERIFY(!exists(p));
        // The current folder is left where the project folder was, not inside it.
        QCOMPARE(QDir::currentPath(), dir.path());
    }

    // What the lists pass over stays, and keeps its folder (so the project folder) in place.
    void plan_passedOverEntry_staysAndFolderIsLeft_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only file") << u"read-only"_s;
        QTest::newRow("hidden file") << u"hidden file"_s;
        QTest::newRow("hidden folder") << u"hidden folder"_s;
        QTest::newRow("named pipe") << u"pipe"_s;
        QTest::newRow("link to a file elsewhere") << u"file link"_s;
        QTest::newRow("link to a folder elsewhere") << u"folder link"_s;
    }
    void plan_passedOverEntry_staysAndFolderIsLeft()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const morlatest::TrashInFolder trash(dir.path());
        const QString p = makeProject(dir.path());
        // Something outside the project that no erase may reach.
        const QString outside = dir.filePath(u"Elsewhere"_s);
        QDir().mkpath(outside);
        morlatest::writeAll(outside + u"/keep.rtf"_s, "keep");

        QDir().mkpath(p + u"/memo3"_s);
        const QString entry = p + u"/memo3/entry"_s;
        if (kind == u"read-only"_s) {
            morlatest::writeAll(entry, "r");
            QVERIFY(QFile::setPermissions(entry, QFile::ReadOwner | QFile::ReadGroup));
        } else if (kind == u"hidden file"_s) {
            morlatest::writeAll(p + u"/memo3/.entry"_s, "h");
        } else if (kind == u"hidden folder"_s) {
            QDir().mkpath(p + u"/memo3/.entry"_s);
            morlatest::writeAll(p + u"/memo3/.entry/inside.rtf"_s, "h");
        } else if (kind == u"pipe"_s) {
            QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0644), 0);
        } else if (kind == u"file link"_s) {
            QVERIFY(QFile::link(outside + u"/keep.rtf"_s, entry));
        } else {
            QVERIFY(QFile::link(outside, entry));
        }

        const ProjectErasePlan plan = planProjectErase(p, false);
        QCOMPARE(plan.directories, QStringList({p, p + u"/memo3"_s}));
        QCOMPARE(plan.files, QStringList({p + u"/Alpha.nod"_s, p + u"/db1.dbf"_s}));

        const ProjectEraseOutcome out = erase(plan);
        QCOMPARE(out.left, QStringList({p + u"/memo3"_s, p}));
        QVERIFY(!exists(p + u"/Alpha.nod"_s));
        QVERIFY(
            QDir(p + u"/memo3"_s)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .size() == 1);
        QCOMPARE(morlatest::readAll(outside + u"/keep.rtf"_s), QByteArray("keep"));
    }

    // A subfolder that turns into a link between showing the lists and erasing: the files
    // listed under it are not looked for through the link.
    void erase_subfolderReplacedByLink_targetUntouched()
    {
        QTemporaryDir dir;
        const morlatest::TrashInFolder trash(dir.path());
        const QString p = makeProject(dir.path());
        QDir().mkpath(p + u"/memo2"_s);
        morlatest::writeAll(p + u"/memo2/mem00001.rtf"_s, "m");
        const ProjectErasePlan plan = planProjectErase(p, false);
        QVERIFY(plan.files.contains(p + u"/memo2/mem00001.rtf"_s));

        const QString outside = dir.filePath(u"Elsewhere"_s);
        QVERIFY(QDir().rename(p + u"/memo2"_s, outside));
        QVERIFY(QFile::link(outside, p + u"/memo2"_s));
        const ProjectEraseOutcome out = erase(plan);
        QVERIFY(out.left.contains(p + u"/memo2/mem00001.rtf"_s));
        QCOMPARE(morlatest::readAll(outside + u"/mem00001.rtf"_s), QByteArray("m"));
        QVERIFY(exists(p + u"/memo2"_s));
    }

    void withTextFiles_erasesExactlyThePathsNamed()
    {
        QTemporaryDir dir;
        const morlatest::TrashInFolder trash(dir.path());
        const QString texts = dir.filePath(u"Texts"_s);
        QDir().mkpath(texts);
        morlatest::writeAll(texts + u"/a.rtf"_s, "a");
        morlatest::writeAll(texts + u"/b.txt"_s, "b");
        morlatest::writeAll(texts + u"/other.rtf"_s, "o");
        const QString p = makeProject(dir.path(), {texts + u"/a.rtf"_s, texts + u"/b.txt"_s});

        const ProjectErasePlan plan = planProjectErase(p, true);
        QVERIFY(plan.nodeFileMessage.isEmpty());
        QCOMPARE(plan.fileLines(), QStringList({p + u"/Alpha.nod"_s, p + u"/db1.dbf"_s,
                                                u"****** text files used by project ******"_s,
                                                texts + u"/a.rtf"_s, texts + u"/b.txt"_s}));
        QVERIFY(plan.keptTextFiles.isEmpty());
        const ProjectEraseOutcome out = erase(plan);
        QVERIFY2(out.erasedAll(), qPrintable(out.left.join(u", "_s)));
        QCOMPARE(QDir(texts).entryList(QDir::Files | QDir::System), QStringList{u"other.rtf"_s});
        // Everything went to the trash, the project folder as one.
        QVERIFY(out.deletedForGood.isEmpty());
        QCOMPARE(QDir(trash.filesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({u"a.rtf"_s, u"Alpha.mpf"_s, u"b.txt"_s}));
        QCOMPARE(morlatest::readAll(trash.filesFolder() + u"/a.rtf"_s), QByteArray("a"));
        QCOMPARE(QDir(trash.filesFolder() + u"/Alpha.mpf"_s)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({u"Alpha.nod"_s, u"db1.dbf"_s}));
    }

    // A text file that is a link, lies behind a linked folder or is read-only is never erased
    // (nor what a link points to); the plan says which and why.
    void withTextFiles_linksAndReadOnlyTexts_neverErased_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only") << u"read-only"_s << u"it is read-only"_s;
        QTest::newRow("link") << u"link"_s << u"it is a symbolic link"_s;
        QTest::newRow("linked folder")
            << u"linked folder"_s << u"it is reached through the symbolic link "_s;
        QTest::newRow("hidden") << u"hidden"_s << u"it is hidden"_s;
    }
    void withTextFiles_linksAndReadOnlyTexts_neverErased()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const morlatest::TrashInFolder trash(dir.path());
        const QString named = morlatest::makeProtectedText(dir.path(), kind);
        QVERIFY(!named.isEmpty());
        const QString texts = dir.filePath(u"Texts"_s);
        morlatest::writeAll(texts + u"/b.rtf"_s, "b");
        const QString p = makeProject(dir.path(), {named, texts + u"/b.rtf"_s});

        const ProjectErasePlan plan = planProjectErase(p, true);
        QCOMPARE(plan.textFiles, QStringList{texts + u"/b.rtf"_s});
        QCOMPARE(plan.keptTextFiles.size(), 1);
        QVERIFY2(plan.keptTextFiles.first().startsWith(named + u": "_s + why),
                 qPrintable(plan.keptTextFiles.first()));
        const ProjectEraseOutcome out = erase(plan);
        QVERIFY2(out.erasedAll(), qPrintable(out.left.join(u", "_s)));
        QVERIFY(!exists(p));
        QVERIFY(!exists(texts + u"/b.rtf"_s));
        QVERIFY(exists(named));
        QCOMPARE(QFileInfo(named).isSymLink(), kind == u"link"_s);
        QCOMPARE(morlatest::readAll(named), QByteArray("a"));
    }

    void withTextFiles_unusablePaths_areKept_data()
    {
        QTest::addColumn<QString>("nodeFileLine");
        QTest::addColumn<QString>("why"); // empty: nothing kept
        // A text file kept inside the project folder goes once, with the folder's files.
        QTest::newRow("inside the project") << u"PROJECT/inner.rtf"_s << QString();
        QTest::newRow("relative path")
            << u"inner.rtf"_s << u"its path does not begin at the root folder"_s;
        QTest::newRow("path of another system")
            << u"C:\\Texts\\inner.rtf"_s << u"its path does not begin at the root folder"_s;
        // A file that is gone already is nothing to erase.
        QTest::newRow("missing file") << u"/nonexistent/inner.rtf"_s << QString();
    }
    void withTextFiles_unusablePaths_areKept()
    {
        QFETCH(QString, nodeFileLine);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const morlatest::TrashInFolder trash(dir.path());
        const QString p = dir.filePath(u"Alpha.mpf"_s);
        makeProject(dir.path(), {nodeFileLine.replace(u"PROJECT"_s, p)});
        morlatest::writeAll(p + u"/inner.rtf"_s, "i");
        // The current folder holds a file of that name: a relative path must not reach it.
        QDir::setCurrent(dir.path());
        morlatest::writeAll(dir.filePath(u"inner.rtf"_s), "keep");

        const ProjectErasePlan plan = planProjectErase(p, true);
        QCOMPARE(plan.keptTextFiles,
                 why.isEmpty() ? QStringList() : QStringList{nodeFileLine + u": "_s + why});
        const ProjectEraseOutcome out = erase(plan);
        QVERIFY2(out.erasedAll(), qPrintable(out.left.join(u", "_s)));
        QVERIFY(!exists(p));
        QCOMPARE(morlatest::readAll(dir.filePath(u"inner.rtf"_s)), QByteArray("keep"));
    }

    // While the project is erased no program may take it: the erase holds its lock from the
    // plan on, and the lock file is neither listed nor left behind.
    void erase_holdsTheProjectLock()
    {
        QTemporaryDir dir;
        const morlatest::TrashInFolder trash(dir.path());
        const QString p = makeProject(dir.path());
        QDir().mkpath(p + u"/memo2"_s);
        morlatest::writeAll(p + u"/memo2/.hidden"_s, "stays, and so does the folder");
        ProjectLock lock;
        QString error;
        bool inUse = true;
        QVERIFY(lockProjectToErase(lock, p, &error, &inUse));
        QVERIFY(!inUse);
        const ProjectErasePlan plan = planProjectErase(p, false);
        QCOMPARE(plan.files, QStringList({p + u"/Alpha.nod"_s, p + u"/db1.dbf"_s}));
        // A writer that comes now finds the project taken.
        ProjectLock writer;
        LockHolder holder;
        QCOMPARE(writer.acquire(p, &holder, &error), ProjectLock::Outcome::Held);
        ProjectLock second;
        QVERIFY(!lockProjectToErase(second, p, &error, &inUse));
        QVERIFY(inUse);
        QVERIFY2(error.contains(u"is in use by"_s), qPrintable(error));

        const ProjectEraseOutcome out = eraseProject(plan, lock);
        QCOMPARE(out.left, QStringList({p + u"/memo2"_s, p}));
        QCOMPARE(QDir(p).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"memo2"_s});
        QVERIFY(!lock.isHeld());
    }

    // Where there is no trash, what is erased is deleted, and the outcome says so.
    void erase_withoutATrash_deletesAndSaysSo()
    {
        QTemporaryDir dir;
        // A home folder that is a file: no trash can be made in it.
        const QString home = dir.filePath(u"home"_s);
        QVERIFY(morlatest::writeAll(home, "not a folder"));
        const morlatest::TrashInFolder trash(home);
        const QString p = makeProject(dir.path());
        const ProjectEraseOutcome out = erase(planProjectErase(p, false));
        QVERIFY(out.erasedAll());
        QCOMPARE(out.deletedForGood, QStringList{p});
        QVERIFY(!exists(p));
    }

    void withTextFiles_missingNodeFile_messageAndNoTexts()
    {
        QTemporaryDir dir;
        const morlatest::TrashInFolder trash(dir.path());
        const QString p = makeProject(dir.path(), {dir.filePath(u"t.rtf"_s)});
        QFile::remove(p + u"/Alpha.nod"_s);
        const ProjectErasePlan plan = planProjectErase(p, true);
        QCOMPARE(plan.nodeFileMessage.section(u'\n', 0, 0), u"Node file error"_s);
        QCOMPARE(plan.nodeFileCaption, u"!"_s);
        QCOMPARE(plan.fileLines(),
                 QStringList({p + u"/db1.dbf"_s, u"****** text files used by project ******"_s}));
        QVERIFY(erase(plan).erasedAll());
    }

    void checkFolder_onlyRealProjectFolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("project folder") << u"Alpha.mpf"_s << QString();
        QTest::newRow("no .mpf") << u"Texts"_s << u"contains no project"_s;
        QTest::newRow("missing") << u"Gone.mpf"_s << u"Selected project does not exist"_s;
        QTest::newRow("link") << u"Link.mpf"_s << u"symbolic link"_s;
    }
    void checkFolder_onlyRealProjectFolders()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QTemporaryDir dir;
        makeProject(dir.path());
        QDir().mkpath(dir.filePath(u"Texts"_s));
        QFile::link(dir.filePath(u"Alpha.mpf"_s), dir.filePath(u"Link.mpf"_s));
        QString why;
        QCOMPARE(checkProjectFolderToErase(dir.filePath(name), &why), error.isEmpty());
        QVERIFY2(why.contains(error), qPrintable(why));
    }
};

MORLA_TEST(TestProjectCleanup)
#include "tst_projectcleanup.moc"

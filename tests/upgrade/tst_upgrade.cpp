/*
 * Tests the upgrade tool's window against real folders. Each test builds a temporary install
 * folder and a folder of new files through Fixture, opens the window, points its folder list at a
 * folder and clicks the upgrade button. The window offers check boxes according to which exactly
 * named files the shown folder holds. Its reports are gathered through the message sink and
 * compared as "caption: text". The cases are refusals that keep the window open, repeated upgrades
 * keeping one backup per file, a help-only upgrade, a failed copy that puts the backup back, and a
 * folder comparison that follows links.
 */
#include "ui/project/folderlist.h"
#include "upgrade/upgradefiles.h"
#include "upgrade/upgradewindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure as well as a failed open, so a test never proceeds on a
    // half-written file.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A marker in place of empty bytes, so a missing file cannot match an expected empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A temporary install folder and a folder of new files beside it, and the tool's window on
// them with its messages logged.
struct Fixture
{
    QTemporaryDir dir;
    // Both folders live inside the temporary folder and go away with it when the Fixture is
    // destroyed.
    QString install = dir.filePath(u"install"_s);
    QString fresh = dir.filePath(u"new"_s);
    QStringList messages; // "caption: text"
    std::unique_ptr<UpgradeWindow> window;

    Fixture()
    {
        QDir().mkpath(install);
        QDir().mkpath(fresh);
    }
    UpgradeWindow &open(const QString &installFolder = QString())
    {
        // An empty argument means the fixture's own install folder; a test passes another spelling
        // of the same place. Assigning a new window destroys the one from an earlier call.
        window = std::make_unique<UpgradeWindow>(installFolder.isEmpty() ? install : installFolder);
        // The lambda captures this, so messages are only collected while the Fixture lives; the
        // format matches the expected strings, e.g. "Error: Do not copy files to itself".
        window->setMessageSink([this](const QString &text, const QString &caption) {
            messages.append(caption + u": "_s + text);
        });
        // Shown so that later isVisible checks tell whether an upgrade closed the window.
        window->show();
        return *window;
    }
    void show(const QString &folder) { window->folderList()->setFolder(folder); }
    void upgrade() { QTest::mouseClick(window->upgradeButton(), Qt::LeftButton); }
};

} // namespace

class TestUpgrade final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void folderShown_offersWhatIsThere_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("program");
        QTest::addColumn<bool>("help");
        QTest::newRow("program and help")
            << QStringList{u"morla"_s, u"morla.hlp"_s, u"x.txt"_s} << true << true << true;
        QTest::newRow("help alone") << QStringList{u"morla.hlp"_s} << true << false << true;
        QTest::newRow("another morla file") << QStringList{u"morla2"_s} << true << false << false;
        QTest::newRow("letter case") << QStringList{u"MORLA"_s} << true << false << false;
        QTest::newRow("no morla file") << QStringList{u"readme"_s} << false << false << false;
        QTest::newRow("hidden") << QStringList{u".morla"_s} << false << false << false;
        QTest::newRow("folder of that name") << QStringList{u"morla/"_s} << false << false << false;
    }
    void folderShown_offersWhatIsThere()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, group);
        QFETCH(bool, program);
        QFETCH(bool, help);
        Fixture f;
        for (const QString &name : files) {
            // A trailing slash makes a folder instead of a file, so "morla/" checks that a folder
            // of that name is not offered as the program.
            if (name.endsWith(u'/'))
                QVERIFY(QDir().mkpath(f.fresh + u'/' + name));
            else
                QVERIFY(writeFile(f.fresh + u'/' + name, "x"));
        }
        UpgradeWindow &w = f.open();
        // A folder with everything first, so each row also shows that a move clears the boxes.
        writeFile(f.dir.filePath(u"morla"_s), "x");
        writeFile(f.dir.filePath(u"morla.hlp"_s), "x");
        f.show(f.dir.path());
        // Starting from both boxes checked lets each row show that moving to another folder
        // unchecks what is no longer there.
        QVERIFY(w.programBox()->isChecked() && w.helpBox()->isChecked());

        f.show(f.fresh);
        // Per the data, "morla2" and "MORLA" show the group with neither box checked, while a
        // hidden ".morla", "readme" or a folder hide it.
        QCOMPARE(w.upgradeGroup()->isVisible(), group);
        QCOMPARE(w.programBox()->isChecked(), program);
        QCOMPARE(w.helpBox()->isChecked(), help);
    }

    void upgrade_refusals_windowStays_data()
    {
        QTest::addColumn<QString>("installAs"); // the install folder as the tool knows it
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing checked") << u"install"_s << false << u"Upgrade?: Nothing to do"_s;
        QTest::newRow("same folder")
            << u"install"_s << true << u"Error: Do not copy files to itself"_s;
        // The tool knows the install folder as "INSTALL/" yet must still refuse copying into the
        // shown "install" folder.
        QTest::newRow("other letter case, trailing separator")
            << u"INSTALL/"_s << true << u"Error: Do not copy files to itself"_s;
    }
    void upgrade_refusals_windowStays()
    {
        QFETCH(QString, installAs);
        QFETCH(bool, check);
        QFETCH(QString, message);
        Fixture f;
        writeFile(f.install + u"/morla"_s, "old");
        UpgradeWindow &w = f.open(f.dir.filePath(installAs));
        f.show(f.install);
        w.programBox()->setChecked(check);
        // Help is unchecked so the program box alone decides between the two refusals.
        w.helpBox()->setChecked(false);
        f.upgrade();
        QCOMPARE(f.messages, QStringList{message});
        QVERIFY(w.isVisible());
        // A refusal must leave the installed program as it was and make no backup.
        QCOMPARE(readFile(f.install + u"/morla"_s), QByteArray("old"));
        QVERIFY(!QFile::exists(f.install + u"/morlax"_s));
    }

    void upgrade_twice_backupReplaced()
    {
        Fixture f;
        writeFile(f.install + u"/morla"_s, "v1");
        writeFile(f.install + u"/morla.hlp"_s, "h1");
        writeFile(f.install + u"/upgrademorla"_s, "tool");
        // Worked trace: round "2" moves v1 to morlax and installs v2; round "3" moves v2 to
        // morlax, replacing v1, and installs v3, so only the latest backup remains.
        for (const QByteArray v : {"2", "3"}) {
            writeFile(f.fresh + u"/morla"_s, "v" + v);
            writeFile(f.fresh + u"/morla.hlp"_s, "h" + v);
            // A program file that arrives without execute bits must still run once installed.
            QFile::setPermissions(f.fresh + u"/morla"_s,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
            f.messages.clear();
            // Reopened every round because a successful upgrade hides the window.
            UpgradeWindow &w = f.open();
            f.show(f.fresh);
            QVERIFY(w.programBox()->isChecked() && w.helpBox()->isChecked());
            f.upgrade();
            QCOMPARE(f.messages, QStringList({u"Upgrade Morla program: Done"_s,
                                              u"Upgrade Morla help file: Done"_s}));
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(readFile(f.install + u"/morla"_s), QByteArray("v3"));
        QCOMPARE(readFile(f.install + u"/morlax"_s), QByteArray("v2"));
        QCOMPARE(readFile(f.install + u"/morla.hlp"_s), QByteArray("h3"));
        QCOMPARE(readFile(f.install + u"/morlax.hlp"_s), QByteArray("h2"));
        // The installed program gains an execute bit even though its source had none.
        QVERIFY(QFile::permissions(f.install + u"/morla"_s) & (QFile::ExeOwner | QFile::ExeOther));
        // The listing proves no temporary or extra backup files remain and the tool's own file is
        // left alone.
        QCOMPARE(QDir(f.install).entryList(QDir::Files | QDir::Hidden),
                 QStringList({u"morla"_s, u"morla.hlp"_s, u"morlax"_s, u"morlax.hlp"_s,
                              u"upgrademorla"_s}));
    }

    void upgrade_helpAlone_programUntouched()
    {
        Fixture f;
        writeFile(f.install + u"/morla"_s, "v1");
        writeFile(f.install + u"/morla.hlp"_s, "h1");
        writeFile(f.fresh + u"/morla"_s, "v2");
        writeFile(f.fresh + u"/morla.hlp"_s, "h2");
        UpgradeWindow &w = f.open();
        f.show(f.fresh);
        w.programBox()->setChecked(false);
        f.upgrade();
        QCOMPARE(f.messages, QStringList{u"Upgrade Morla help file: Done"_s});
        QCOMPARE(readFile(f.install + u"/morla"_s), QByteArray("v1"));
        QCOMPARE(readFile(f.install + u"/morla.hlp"_s), QByteArray("h2"));
        // With the program box unchecked no program backup is made.
        QVERIFY(!QFile::exists(f.install + u"/morlax"_s));
    }

    // The program box checked by hand for a folder without the program file: the copy fails,
    // the installed program gets its name back, and the help file is not touched.
    void upgrade_copyFails_backupPutBack()
    {
        Fixture f;
        writeFile(f.install + u"/morla"_s, "v1");
        writeFile(f.install + u"/morlax"_s, "v0");
        writeFile(f.install + u"/morla.hlp"_s, "h1");
        writeFile(f.fresh + u"/morla.hlp"_s, "h2");
        UpgradeWindow &w = f.open();
        f.show(f.fresh);
        // The box starts unchecked because the new folder lacks the program file.
        QVERIFY(!w.programBox()->isChecked() && w.helpBox()->isChecked());
        w.programBox()->setChecked(true);
        f.upgrade();
        // Once the program copy fails, the help file is reported as not upgraded too.
        QCOMPARE(f.messages, QStringList({u"Morla program: Not upgraded"_s,
                                          u"Morla help file: Not upgraded"_s}));
        QVERIFY(!w.isVisible());
        QCOMPARE(readFile(f.install + u"/morla"_s), QByteArray("v1"));
        QCOMPARE(readFile(f.install + u"/morla.hlp"_s), QByteArray("h1"));
        QVERIFY(!QFile::exists(f.install + u"/morlax.hlp"_s));
        // The older backup "v0" does not survive: only the restored program and the old help file
        // remain.
        QCOMPARE(QDir(f.install).entryList(QDir::Files | QDir::Hidden),
                 QStringList({u"morla"_s, u"morla.hlp"_s}));
    }

    void sameFolder_linkToInstallFolder()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(u"install"_s));
        // The alias is a link to the install folder, so the two paths differ as text.
        QVERIFY(QFile::link(dir.filePath(u"install"_s), dir.filePath(u"alias"_s)));
        // The link and a path with a trailing separator must compare as the same folder.
        QVERIFY(upgrade::sameFolder(dir.filePath(u"alias"_s), dir.filePath(u"install/"_s)));
        // A name that merely starts with the same text, and does not exist, is not the same
        // folder.
        QVERIFY(!upgrade::sameFolder(dir.filePath(u"install2"_s), dir.filePath(u"install"_s)));
    }
};

// Creates the application object the widgets need, then runs every private slot as a test.
QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"

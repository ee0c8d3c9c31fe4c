#include "app/startup.h"
#include "core/commands/actionids.h"
#include "core/demo/demoproject.h"
#include "core/nodes/nodetree.h"
#include "core/platform/settings.h"
#include "core/project/projectlifecycle.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/shell/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> w;

    explicit Fixture(const QString &lastProject = QString())
    {
        settings = std::make_unique<SettingsStore>(dir.filePath(u"settings.ini"_s));
        StoredSettings s;
        s.lastProject = lastProject;
        settings->write(s);
        w = std::make_unique<MainWindow>(ui, *settings);
    }
    QString demoFolder() const { return dir.filePath(u"data/Morla/Demo project"_s); }
    bool start(StartRequest::Open open, const QString &folder = QString())
    {
        StartRequest r;
        r.open = open;
        r.projectFolder = folder;
        return openAtStart(*w, r, demoFolder());
    }
    bool projectOpen() const
    {
        return w->state().hasProject() && w->action(ActionId::Close)->isEnabled();
    }
};

} // namespace

class TestStartup final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("open");
        QTest::addColumn<QString>("folder");
        using O = StartRequest::Open;
        QTest::newRow("nothing") << QStringList{} << int(O::Nothing) << QString();
        QTest::newRow("folder") << QStringList{u"/p/A.mpf"_s} << int(O::Project) << u"/p/A.mpf"_s;
        QTest::newRow("demo") << QStringList{u"--demo"_s} << int(O::Demo) << QString();
        QTest::newRow("first run")
            << QStringList{u"--first-run"_s} << int(O::DemoOnFirstRun) << QString();
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, open);
        QFETCH(QString, folder);
        const StartRequest r = readStartRequest(QStringList{u"morla"_s} + arguments);
        QCOMPARE(int(r.open), open);
        QCOMPARE(r.projectFolder, folder);
    }

    // A folder on the command line that cannot be opened is said, naming it and why; the
    // window starts without a project.
    void projectFolderThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("entry"); // made in the fixture's folder: "", "file", "dir"
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QString() << u"does not exist"_s;
        QTest::newRow("a file") << u"file"_s << u"is not a folder"_s;
        QTest::newRow("no project") << u"dir"_s << u"holds no project"_s;
    }
    void projectFolderThatCannotBeOpened()
    {
        QFETCH(QString, entry);
        QFETCH(QString, says);
        Fixture f;
        const QString path = f.dir.filePath(u"Beta.mpf"_s);
        if (entry == u"file"_s)
            QVERIFY(morlatest::writeAll(path, "x"));
        else if (entry == u"dir"_s)
            QVERIFY(QDir().mkpath(path));
        f.ui.answerButton(Interaction::Ok);
        QVERIFY(!f.start(StartRequest::Open::Project, path));
        QVERIFY2(f.ui.lastText().contains(says), qPrintable(f.ui.lastText()));
        QVERIFY(f.ui.lastText().contains(path));
        QVERIFY(!f.projectOpen());
    }

    void projectFolderOpens()
    {
        Fixture f;
        ProjectPaths made;
        QVERIFY(createDemoProject(f.dir.filePath(u"elsewhere"_s), &made).ok);
        // Given relative to the working folder, as from a terminal.
        const QString before = QDir::currentPath();
        QDir::setCurrent(f.dir.filePath(u"elsewhere"_s));
        const bool opened = f.start(StartRequest::Open::Project, u"Community_gardens.mpf"_s);
        QDir::setCurrent(before);
        QVERIFY(opened);
        QVERIFY(f.projectOpen());
        QCOMPARE(f.w->state().projectFolder, made.folder);
        QVERIFY(f.ui.log().isEmpty());
    }

    // The demo is made once; after that it opens as the user left it.
    void demoIsMadeOnceThenOpenedAsItIs()
    {
        Fixture f;
        QVERIFY(f.start(StartRequest::Open::Demo));
        QVERIFY(f.projectOpen());
        QCOMPARE(f.w->state().projectName, u"Community_gardens"_s);
        QVERIFY(f.w->state().tree.findNodeById(2));
        f.w->closeProject();

        const DemoLayout layout = DemoLayout::in(f.demoFolder());
        const QString mine = layout.textFolder + u"/my notes.txt"_s;
        QVERIFY(morlatest::writeAll(mine, "mine"));
        const QByteArray nodeFile = morlatest::readAll(layout.project.nodeFile());
        Fixture again;
        QVERIFY(openAtStart(*again.w, {StartRequest::Open::Demo, {}}, f.demoFolder()));
        QVERIFY(again.projectOpen());
        QCOMPARE(morlatest::readAll(mine), QByteArray("mine"));
        QCOMPARE(morlatest::readAll(layout.project.nodeFile()), nodeFile);
        QVERIFY(again.ui.log().isEmpty());
    }

    // A demo that cannot be opened is made anew only when the user says so, and the old one
    // is kept beside it.
    void damagedDemoIsOfferedToBeMadeAnew()
    {
        Fixture f;
        ProjectPaths made;
        QVERIFY(createDemoProject(f.demoFolder(), &made).ok);
        QVERIFY(QFile::remove(made.folder + u"/db1.dbf"_s));

        f.ui.answerButton(Interaction::No);
        QVERIFY(!f.start(StartRequest::Open::Demo));
        QVERIFY(f.ui.lastText().contains(u"cannot be opened"_s));
        QVERIFY(!f.projectOpen());
        QCOMPARE(demoProjectStatus(f.demoFolder()), DemoStatus::Damaged);

        f.ui.answerButton(Interaction::Yes);
        QVERIFY(f.start(StartRequest::Open::Demo));
        QVERIFY(f.projectOpen());
        const QStringList kept = QDir(f.dir.filePath(u"data/Morla"_s))
                                     .entryList({u"Demo project (damaged *"_s}, QDir::Dirs);
        QCOMPARE(kept.size(), 1);
    }

    // The icon's pictures are built into the program, in every size the desktop asks for.
    void programIconHasItsSizes()
    {
        const QIcon icon = programIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{48, 48}, {128, 128}, {256, 256}}));
        for (const QSize &size : icon.availableSizes())
            QCOMPARE(icon.pixmap(size).size(), size);
    }

    // The start script's first run: the demo only when no project was opened before.
    void firstRunOpensTheDemoOnlyTheFirstTime()
    {
        Fixture used(u"/somewhere/Old.mpf"_s);
        QVERIFY(!used.start(StartRequest::Open::DemoOnFirstRun));
        QVERIFY(!QFileInfo::exists(used.demoFolder()));
        QVERIFY(used.ui.log().isEmpty());

        Fixture fresh;
        QVERIFY(fresh.start(StartRequest::Open::DemoOnFirstRun));
        QVERIFY(fresh.projectOpen());
        QCOMPARE(fresh.w->state().lastProject, DemoLayout::in(fresh.demoFolder()).project.folder);
    }
};

MORLA_TEST(TestStartup)
#include "tst_startup.moc"

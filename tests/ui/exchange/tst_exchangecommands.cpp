/*
 * Checks the main window's export and import commands against a real project on disk. Each test
 * builds a Fixture, which writes a one-text project with one coding. It then drives the window
 * through ScriptedInteraction: the file names and button presses a command will ask for are queued
 * first, the command is triggered by name, and the texts the window showed are read back. Export
 * writes the archive and the codebook. Import either makes and opens a new project or, for a bad
 * archive, says why and leaves no project file or texts folder behind.
 */
#include "core/catalog/catalog.h"
#include "core/exchange/projectexport.h"
#include "core/exchange/zipfile.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/settings.h"
#include "core/project/projectlifecycle.h"
#include "core/project/textfiles.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/shell/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The main window, and the project Alpha (one text, the code "Work" coding its first word) in a
// temporary folder.
struct Fixture
{
    // Holds the text, the project, the archives and the settings file, and is removed with the
    // fixture.
    QTemporaryDir dir;
    // Stays empty when the project could not be made, so each test checks it before relying on it.
    QString project;
    ScriptedInteraction ui;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> w;

    Fixture()
    {
        const QString text = dir.filePath(u"a.txt"_s);
        morlatest::writeAll(text, "Hello world\r\nsecond line");
        NodeTree tree;
        ProjectPaths p;
        // The code, its coding and the node file are only added once the project exists; otherwise
        // project stays empty.
        if (createProjectNow(dir.path(), u"Alpha"_s, {text}, tree, &p).ok) {
            Node *work =
                tree.appendChild(tree.topNode(), u"Work"_s, 0, tree.takeNextNodeId(), 0, 0);
            CatalogContext context;
            context.tree = &tree;
            context.projectFolder = p.folder;
            auto opened = Catalog::openCatalog(context, textFileNodes(tree).first(), 24, false);
            // Characters 0 to 5 of "Hello world" are "Hello", the first word, and they are coded
            // with Work.
            opened.catalog->addSegment(0, 5, work);
            // Both the catalog and the node file must be on disk, or opening the project would not
            // see the code and its coding.
            opened.catalog->writeCatalog();
            writeNodeFile(tree, p.nodeFile());
            project = p.folder;
        }
        // Settings live in the temporary folder, so the test never reads or changes the user's own
        // settings.
        settings = std::make_unique<SettingsStore>(dir.filePath(u"settings.ini"_s));
        w = std::make_unique<MainWindow>(ui, *settings);
    }
};

} // namespace

class TestExchangeCommands final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void export_writesArchiveAndReports()
    {
        Fixture f;
        QVERIFY(!f.project.isEmpty());
        // With no project open, Export is disabled.
        QVERIFY(!morlatest::action(f.w.get(), "Export")->isEnabled());
        QVERIFY(f.w->openProject(f.project));
        f.w->setCommandState(true);
        QVERIFY(morlatest::action(f.w.get(), "Export")->isEnabled());

        const QString file = f.dir.filePath(u"out"_s); // the extension is added
        // The answers are used in order: first the save-file name, then the Ok of the report.
        f.ui.answerFile(file);
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "ExportQdpx");
        // On failure, every text the window showed is printed to help find the cause.
        QVERIFY2(QFileInfo::exists(file + u".qdpx"_s), qPrintable(f.ui.texts().join(u'\n')));
        // One code (Work), one text (a.txt) and one coding, as the fixture made them.
        QVERIFY2(f.ui.lastText().contains(u"1 codes, 1 texts, 1 codings"_s),
                 qPrintable(f.ui.lastText()));

        f.ui.answerFile(f.dir.filePath(u"book.qdc"_s));
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "ExportQdc");
        QVERIFY(QFileInfo::exists(f.dir.filePath(u"book.qdc"_s)));
        // Every queued answer was taken, so each command asked exactly what was expected.
        QCOMPARE(f.ui.pendingAnswers(), 0);
    }

    // Import closes the open project, makes the new one under the chosen name and opens it.
    void import_makesAndOpensProject()
    {
        Fixture f;
        const QString archive = f.dir.filePath(u"alpha.qdpx"_s);
        // The archive is made directly rather than through the window, so only the import command
        // is tested here.
        QVERIFY(exportProjectArchive(f.project, archive).ok);
        QVERIFY(f.w->openProject(f.project));
        f.w->setCommandState(true);
        // The folder the new project goes into must exist before import asks for it.
        QDir().mkpath(f.dir.filePath(u"back"_s));

        // Answers in the order import asks: the archive to read, the new project's file, then the
        // Ok of the report.
        f.ui.answerFile(archive);
        f.ui.answerFile(f.dir.filePath(u"back/Beta.mpf"_s));
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "Import");
        QVERIFY2(f.ui.lastText().startsWith(u"The project "_s + f.dir.filePath(u"back/Beta.mpf"_s)),
                 qPrintable(f.ui.lastText()));
        // The project takes its name from the chosen file, without the .mpf extension.
        QCOMPARE(f.w->state().projectName, u"Beta"_s);
        // The code Work came across from the archive.
        QVERIFY(findChildByName(f.w->state().tree.topNode(), u"Work"_s));
        QVERIFY(morlatest::action(f.w.get(), "Export")->isEnabled());
    }

    // An archive that cannot be read, or none of whose texts can be carried over, is named in
    // an error; no project is made or opened.
    void import_badArchive_saysSoAndOpensNothing_data()
    {
        QTest::addColumn<bool>("withoutTexts"); // the fixture's archive without its texts
        QTest::addColumn<QString>("message");
        QTest::newRow("no zip archive") << false << u"no zip archive"_s;
        QTest::newRow("no text carried")
            << true
            << u"None of the archive's 1 texts could be carried over:\nThe text \"a.txt\""_s;
    }
    void import_badArchive_saysSoAndOpensNothing()
    {
        QFETCH(bool, withoutTexts);
        QFETCH(QString, message);
        Fixture f;
        const QString archive = f.dir.filePath(u"bad.qdpx"_s);
        // Both rows start from this plain file; in the second it is replaced by a real archive.
        morlatest::writeAll(archive, "not a zip");
        if (withoutTexts) {
            // A valid archive is exported over the plain file, and only its project.qde is copied
            // into a new zip, so the archive names a text it no longer carries.
            QVERIFY(exportProjectArchive(f.project, archive).ok);
            ZipReader in;
            QVERIFY(in.open(morlatest::readAll(archive)));
            QByteArray qde;
            QVERIFY(in.read(u"project.qde"_s, &qde));
            ZipWriter out;
            out.add(u"project.qde"_s, qde);
            morlatest::writeAll(archive, out.finish());
        }
        f.ui.answerFile(archive);
        f.ui.answerFile(f.dir.filePath(u"Beta.mpf"_s));
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "Import");
        // The message names the cause and says that nothing was made.
        QVERIFY2(f.ui.lastText().contains(message), qPrintable(f.ui.lastText()));
        QVERIFY(f.ui.lastText().contains(u"Nothing was made."_s));
        // No project is open afterwards, and neither the project file nor its texts folder was
        // left on disk.
        QVERIFY(!f.w->state().hasProject());
        QVERIFY(!QFileInfo::exists(f.dir.filePath(u"Beta.mpf"_s)));
        QVERIFY(!QFileInfo::exists(f.dir.filePath(u"Beta_texts"_s)));
    }
};

MORLA_TEST(TestExchangeCommands)
#include "tst_exchangecommands.moc"
